// Any bytes as a BMP file: decoding fails cleanly or gives a picture of consistent size.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/host/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = host::DecodeBmp(std::span<const std::uint8_t>(data, size));
  if (image &&
      (image->Empty() || image->pixels.size() != static_cast<std::size_t>(image->width) *
                                                     static_cast<std::size_t>(image->height))) {
    std::abort();
  }
  return 0;
}
