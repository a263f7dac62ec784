#pragma once
// Pictures as the platform layer keeps them, and the decoders of the two picture formats the game
// reads (BMP and JPEG). Decoding is the machine's business, so it lives beside the host.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

// A picture in 32-bit XRGB: one std::uint32_t per pixel holding 0x00RRGGBB, rows from the top,
// no padding between rows. An image with width or height 0 is empty.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Image() = default;
  Image(int w, int h, std::uint32_t fill = 0)
      : width(w),
        height(h),
        pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Pictures larger than this are refused by the decoders: no file the game uses comes near it, and a
// damaged header must not make the game allocate gigabytes.
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 25;

// Decodes a whole BMP file held in memory: 1, 4, 8, 16, 24 and 32 bits per pixel, Windows and OS/2
// headers up to V5, bottom-up and top-down rows, RLE4 and RLE8. Returns nothing for a missing,
// truncated or damaged file and then describes the fault in *error when error is given.
std::optional<Image> DecodeBmp(std::span<const std::uint8_t> data, std::string* error = nullptr);

// Decodes a whole baseline or progressive JPEG file held in memory. A damaged or truncated file
// (anything libjpeg would warn about) gives nothing rather than half a picture.
std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> data, std::string* error = nullptr);

// Encodes a picture as a baseline JPEG file with the given quality (1 to 100). Returns an empty
// vector when the picture is empty or the encoder fails. Used by the asset generator and tests.
std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality);

}  // namespace host
