#pragma once
// Pictures as the platform layer keeps them, and the decoders of the two picture formats the game
// reads (BMP and JPEG). Decoding is the machine's business, so it lives beside the host.

#include <cstddef>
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

// The largest pictures the game takes, so that the memory it needs stays in proportion to a game
// of 80 x 100 cards on an 800 x 600 screen, whatever lies in its folder: no side longer than
// kMaxImageSide, no picture of more pixels than kMaxImagePixels (the background, about 8
// megapixels), and no BMP picture (the card back and the faces, which the slots share and copy
// while a pair is judged) of more than kMaxBmpPixels (about 4 megapixels). A damaged header can
// therefore never make the game allocate gigabytes either.
constexpr int kMaxImageSide = 8192;
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 23;
constexpr std::int64_t kMaxBmpPixels = std::int64_t{1} << 22;
// The largest picture files read into memory (a BMP of the largest picture the game takes, at 32
// bits per pixel with its headers; a JPEG of the largest background in any quality).
constexpr std::size_t kLargestBmpFile =
    static_cast<std::size_t>(kMaxBmpPixels) * 4 + (std::size_t{1} << 16);
constexpr std::size_t kLargestJpegFile = static_cast<std::size_t>(kMaxImagePixels) * 4;

// Decodes a whole BMP file held in memory: 1, 4, 8, 16, 24 and 32 bits per pixel, Windows and OS/2
// headers up to V5, bottom-up and top-down rows, RLE4 and RLE8. Returns nothing for a missing,
// truncated or damaged file, or a picture larger than the limits above, and then describes the
// fault in *error when error is given.
std::optional<Image> DecodeBmp(std::span<const std::uint8_t> data, std::string* error = nullptr);

// Decodes a whole baseline or progressive JPEG file held in memory. A damaged or truncated file
// (anything libjpeg would warn about), a picture larger than the limits above, or a file of more
// scans than any real picture has (jpeg_scans.h) gives nothing rather than half a picture or a
// wait of seconds.
std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> data, std::string* error = nullptr);

// Encodes a picture as a baseline JPEG file with the given quality (1 to 100). Returns an empty
// vector when the picture is empty or the encoder fails. Used by the asset generator and tests.
std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality);

}  // namespace host
