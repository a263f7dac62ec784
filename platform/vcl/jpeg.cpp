/*
 * Loads a JPEG in two steps, file bytes then pixels, and replaces the held picture only once both
 * succeed.
 */
#include "platform/vcl/jpeg.h"

#include <string>
#include <utility>

void TJPEGImage::LoadFromFile(const AnsiString& file_name) {
  const std::vector<std::uint8_t> bytes = ReadPictureFile(file_name, kLargestJpegFile);
  std::string reason;
  std::optional<host::Image> decoded = host::DecodeJpeg(bytes, &reason);
  if (!decoded) throw EJPEG("JPEG error: " + file_name + " (" + reason + ")");
  image_ = std::move(*decoded);
}
