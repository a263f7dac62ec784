#include "platform/vcl/graphics.h"

#include <algorithm>
#include <utility>

#include "platform/win/gdi.h"

std::vector<std::uint8_t> ReadPictureFile(const AnsiString& file_name) {
  // No picture file of the game comes near this; a larger one is not read into memory.
  constexpr std::size_t kLargestPictureFile = std::size_t{256} << 20;
  const HFILE file = _lopen(file_name.c_str(), OF_READ);
  if (file == HFILE_ERROR) throw EFOpenError("Cannot open file \"" + file_name + "\".");
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const UINT got = _lread(file, chunk, sizeof chunk);
    if (got == static_cast<UINT>(HFILE_ERROR) || bytes.size() + got > kLargestPictureFile) {
      _lclose(file);
      throw EFOpenError("Cannot read file \"" + file_name + "\".");
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  _lclose(file);
  return bytes;
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  canvas_.reset();
  win::DeleteDeviceContext(dc_);
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == image_.width && height == image_.height) return;
  if (static_cast<std::int64_t>(width) * height > host::kMaxImagePixels) {
    throw EInvalidGraphic("Bitmap too large.");
  }
  host::Image resized(width, height, 0xFFFFFF);
  const int keep_w = std::min(width, image_.width);
  const int keep_h = std::min(height, image_.height);
  for (int y = 0; keep_w > 0 && y < keep_h; ++y) {
    std::copy_n(image_.pixels.data() + static_cast<std::size_t>(y) * image_.width, keep_w,
                resized.pixels.data() + static_cast<std::size_t>(y) * width);
  }
  // The device context stays bound to image_, so the pixels move into it rather than replace it.
  image_.width = resized.width;
  image_.height = resized.height;
  image_.pixels = std::move(resized.pixels);
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) {
    dc_ = win::CreateDeviceContext(&image_);
    canvas_ = std::make_unique<TCanvas>();
    canvas_->SetHandle(dc_);
  }
  return canvas_.get();
}

void TBitmap::LoadFromFile(const AnsiString& file_name) {
  const std::vector<std::uint8_t> bytes = ReadPictureFile(file_name);
  std::string reason;
  std::optional<host::Image> decoded = host::DecodeBmp(bytes, &reason);
  if (!decoded)
    throw EInvalidGraphic("Bitmap image is not valid: " + file_name + " (" + reason + ")");
  image_.width = decoded->width;
  image_.height = decoded->height;
  image_.pixels = std::move(decoded->pixels);
}

void TBitmap::Assign(const TGraphic* source) {
  if (source == this) return;
  if (source == nullptr) {
    SetSize(0, 0);
    return;
  }
  const host::Image& picture = source->Picture();
  image_.width = picture.width;
  image_.height = picture.height;
  image_.pixels = picture.pixels;
}
