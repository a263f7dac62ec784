// BMP pictures (card back and card faces) and JPEG pictures (the background) decoded by the
// browser, JPEG files encoded by it.
//
// The browser decodes what it is given as well as it can: it fills in a JPEG whose data ends
// early and sizes a BMP from its header alone. The game must refuse such files rather than show
// half a picture, so every file is checked first, as on Windows: a BMP by bmp_check.h, a JPEG by
// jpeg_check.h. Then the browser decodes the file by the type the game gave it (never one guessed
// from the bytes, so a JPEG named .bmp stays refused) into a canvas, whose pixels are read back.
//
// Three things of the browser's BMP decoding are set right here, so that a picture has the
// colours it has on the other systems:
// - a canvas keeps its pixels premultiplied by their alpha, which would darken or lose the
//   colours of pixels that a 16- or 32-bit file marks transparent; the game's pictures are
//   opaque, so before decoding, every bit of a pixel that is no colour is set (the alpha, where
//   the browser would read one) in a copy of the file;
// - the browser widens the channels of 16-bit pixels by repeating their top bits, one step off
//   the other decoders now and then; they are widened here again from their own bits;
// - the pixels a run-length stream skips come out transparent; they take palette entry 0.

#include <emscripten.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/bmp_check.h"
#include "platform/host/image.h"
#include "platform/host/jpeg_check.h"

// clang-format off
// Decodes the file into the page's picture canvas; its size goes to size[0] and size[1]. 0 when
// the browser cannot decode it.
EM_ASYNC_JS(int, paare_decode_picture, (const std::uint8_t* bytes, int length, int jpeg,
                                        int* size), {
  const picture = await Paare.pictures.decode(HEAPU8.slice(bytes, bytes + length),
                                              jpeg ? "image/jpeg" : "image/bmp");
  if (!picture) return 0;
  HEAP32[size >> 2] = picture.width;
  HEAP32[(size >> 2) + 1] = picture.height;
  return 1;
});
// The decoded picture's pixels as 0x00RRGGBB words.
EM_JS(void, paare_take_picture, (std::uint32_t* pixels), { Paare.pictures.take(pixels); });
// Encodes width x height 0x00RRGGBB words as a JPEG file of the given quality (1 to 100); its
// length, 0 when the browser cannot.
EM_ASYNC_JS(int, paare_encode_jpeg, (const std::uint32_t* pixels, int width, int height,
                                     int quality), {
  return await Paare.pictures.encode(pixels, width, height, quality);
});
EM_JS(void, paare_take_encoded, (std::uint8_t* bytes), { Paare.pictures.takeEncoded(bytes); });
// clang-format on

namespace host {
namespace {

std::optional<Image> Fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return std::nullopt;
}

std::optional<Image> DecodeWithBrowser(std::span<const std::uint8_t> data, bool jpeg,
                                       std::int64_t max_pixels, std::string* error) {
  const char* kind = jpeg ? "JPEG" : "BMP";
  if (data.size() > static_cast<std::size_t>(1) << 30)
    return Fail(error, std::string(kind) + " file too large");
  int size[2] = {};
  if (paare_decode_picture(data.data(), static_cast<int>(data.size()), jpeg ? 1 : 0, size) == 0) {
    return Fail(error, std::string("damaged ") + kind + " file");
  }
  const int width = size[0];
  const int height = size[1];
  if (width <= 0 || height <= 0) return Fail(error, std::string(kind) + " picture is empty");
  if (width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<std::int64_t>(width) * height > max_pixels) {
    return Fail(error, std::string(kind) + " picture too large");
  }
  Image image(width, height);
  paare_take_picture(image.pixels.data());
  return image;
}

// A copy of a checked BMP file of 16 or 32 bits per pixel (of these masks) in which every bit of
// every pixel that belongs to no colour is set; empty where every bit is a colour's, or the file
// has other depths, and the file is decoded as it is.
std::vector<std::uint8_t> Opaque(std::span<const std::uint8_t> data, const bmp::Layout& layout,
                                 const bmp::Masks& masks) {
  if (layout.bits != 16 && layout.bits != 32) return {};
  const int bytes = layout.bits / 8;
  const std::uint32_t all = layout.bits == 32 ? 0xFFFFFFFFu : 0xFFFFu;
  const std::uint32_t spare = all & ~(masks.red | masks.green | masks.blue);
  if (spare == 0) return {};
  std::vector<std::uint8_t> copy(data.begin(), data.end());
  const std::int64_t stride = (layout.width * layout.bits + 31) / 32 * 4;
  for (std::int64_t y = 0; y < layout.height; ++y) {
    std::uint8_t* row = copy.data() + layout.pixel_offset + y * stride;
    for (std::int64_t x = 0; x < layout.width; ++x) {
      for (int b = 0; b < bytes; ++b) {
        row[x * bytes + b] |= static_cast<std::uint8_t>(spare >> (8 * b));
      }
    }
  }
  return copy;
}

// A channel of `bits` bits widened to eight, its largest value becoming 255, as the other
// systems' decoders widen it.
std::uint32_t Widen(std::uint32_t value, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return value;
  return value * 255u / ((1u << bits) - 1u);
}

// The channels of a 16-bit picture as its own bits give them: the browser's widening keeps each
// channel's bits at the top of its byte, so they are taken from there and widened again.
void WidenSixteenBits(const bmp::Masks& masks, Image& image) {
  const int red = std::popcount(masks.red);
  const int green = std::popcount(masks.green);
  const int blue = std::popcount(masks.blue);
  const auto channel = [](std::uint32_t byte, int bits) {
    return bits >= 8 ? byte : Widen(byte >> (8 - bits), bits);
  };
  for (std::uint32_t& pixel : image.pixels) {
    pixel = channel((pixel >> 16) & 0xFFu, red) << 16 | channel((pixel >> 8) & 0xFFu, green) << 8 |
            channel(pixel & 0xFFu, blue);
  }
}

}  // namespace

std::optional<Image> DecodeBmp(std::span<const std::uint8_t> data, std::string* error) {
  const char* reason = nullptr;
  const std::optional<bmp::Layout> layout = bmp::CheckHeaders(data, &reason);
  if (!layout) return Fail(error, reason);
  if (!bmp::PaletteIndicesFit(data, *layout)) return Fail(error, "BMP pixel outside its palette");
  const bmp::Masks masks = bmp::ColourMasks(data, *layout);
  const std::vector<std::uint8_t> opaque = Opaque(data, *layout, masks);
  std::optional<Image> image = DecodeWithBrowser(
      opaque.empty() ? data : std::span<const std::uint8_t>(opaque), false, kMaxBmpPixels, error);
  if (!image) return image;
  if (image->width != layout->width || image->height != layout->height) {
    return Fail(error, "BMP decoded to an unexpected size");
  }
  if (layout->bits == 16) WidenSixteenBits(masks, *image);
  bmp::PaintSkippedPixels(data, *layout, image->pixels);
  return image;
}

std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> data, std::string* error) {
  if (const char* why = JpegFault(data)) return Fail(error, why);
  return DecodeWithBrowser(data, true, kMaxImagePixels, error);
}

std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality) {
  if (image.Empty()) return {};
  // The largest picture a JPEG file can hold, as libjpeg limits it.
  constexpr int kLargestSide = 65500;
  if (image.width > kLargestSide || image.height > kLargestSide) return {};
  const auto pixels =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  if (image.pixels.size() < pixels || pixels > (std::size_t{1} << 26)) return {};
  const int length = paare_encode_jpeg(image.pixels.data(), image.width, image.height,
                                       std::clamp(quality, 1, 100));
  if (length <= 0) return {};
  std::vector<std::uint8_t> file(static_cast<std::size_t>(length));
  paare_take_encoded(file.data());
  return file;
}

}  // namespace host
