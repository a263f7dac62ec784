#pragma once
// Encoders of uncompressed Windows BMP files (BITMAPFILEHEADER + 40-byte BITMAPINFOHEADER,
// bottom-up rows padded to four bytes), the format the game loads its card pictures from.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/host/image.h"

namespace paare::assets {

// One colour of a 256-colour table; on disk it is stored as blue, green, red, reserved.
struct PaletteEntry {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};
using Palette = std::array<PaletteEntry, 256>;

// An 8-bit picture: one colour table index per pixel, rows from the top, no padding.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;

  IndexedImage() = default;
  IndexedImage(int w, int h)
      : width(w), height(h), indices(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}

  std::uint8_t& At(int x, int y) { return indices[static_cast<std::size_t>(y) * width + x]; }
  std::uint8_t At(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
};

// Size of BITMAPFILEHEADER plus BITMAPINFOHEADER.
constexpr std::uint32_t kBmpHeadersSize = 14 + 40;

// An 8-bit BMP with a full 256-entry colour table (biClrUsed = 256).
std::vector<std::uint8_t> EncodeBmp8(const IndexedImage& image, const Palette& palette);

// A 24-bit BMP of an XRGB picture.
std::vector<std::uint8_t> EncodeBmp24(const host::Image& image);

}  // namespace paare::assets
