/*
 * Turns a picture in memory into the bytes of a BMP file. Both encoders work out the padded row
 * size, reserve the whole buffer, let WriteHeaders put down the 54 header bytes and then append
 * the rest, so the order of the calls is the layout of the file. The 8-bit form has its colour
 * table between headers and pixels; the 24-bit form has none.
 */
#include "assets/bmp.h"

#include "assets/byte_writer.h"

namespace paare::assets {
namespace {

// 72 dots per inch, the customary resolution stamp of screen pictures.
constexpr std::int32_t kPixelsPerMetre = 2835;

// Rounds a row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words
// or 12 bytes, of which the last 3 are padding.
std::uint32_t RowStride(int width, int bits_per_pixel) {
  const std::uint32_t bits = static_cast<std::uint32_t>(width) * bits_per_pixel;
  return ((bits + 31u) / 32u) * 4u;
}

void WriteHeaders(ByteWriter& out, int width, int height, int bits_per_pixel,
                  std::uint32_t colours) {
  const std::uint32_t image_size =
      RowStride(width, bits_per_pixel) * static_cast<std::uint32_t>(height);
  // The pixels start after the colour table, four bytes an entry: 54 + 256 * 4 = 1078 with the
  // full table, 54 with none.
  const std::uint32_t offset = kBmpHeadersSize + colours * 4u;
  // BITMAPFILEHEADER
  out.Tag("BM");
  out.U32(offset + image_size);
  out.U16(0);
  out.U16(0);
  out.U32(offset);
  // BITMAPINFOHEADER; a positive height means the rows are stored bottom-up.
  out.U32(40);
  out.I32(width);
  out.I32(height);
  out.U16(1);
  out.U16(static_cast<std::uint16_t>(bits_per_pixel));
  out.U32(0);  // BI_RGB: uncompressed
  out.U32(image_size);
  out.I32(kPixelsPerMetre);
  out.I32(kPixelsPerMetre);
  out.U32(colours);
  out.U32(0);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp8(const IndexedImage& image, const Palette& palette) {
  std::vector<std::uint8_t> bytes;
  const std::uint32_t stride = RowStride(image.width, 8);
  bytes.reserve(kBmpHeadersSize + 1024 + stride * static_cast<std::uint32_t>(image.height));
  ByteWriter out(bytes);
  WriteHeaders(out, image.width, image.height, 8, 256);
  for (const PaletteEntry& entry : palette) {
    out.U8(entry.b);
    out.U8(entry.g);
    out.U8(entry.r);
    out.U8(0);
  }
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x)
      out.U8(image.At(x, y));
    for (std::uint32_t pad = static_cast<std::uint32_t>(image.width); pad < stride; ++pad)
      out.U8(0);
  }
  return bytes;
}

std::vector<std::uint8_t> EncodeBmp24(const host::Image& image) {
  std::vector<std::uint8_t> bytes;
  const std::uint32_t stride = RowStride(image.width, 24);
  bytes.reserve(kBmpHeadersSize + stride * static_cast<std::uint32_t>(image.height));
  ByteWriter out(bytes);
  WriteHeaders(out, image.width, image.height, 24, 0);
  const std::uint32_t used = static_cast<std::uint32_t>(image.width) * 3u;
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t pixel = image.At(x, y);
      // XRGB holds blue in its lowest byte, so going from the low byte up gives the blue, green,
      // red order of the file.
      out.U8(static_cast<std::uint8_t>(pixel & 0xFFu));
      out.U8(static_cast<std::uint8_t>((pixel >> 8) & 0xFFu));
      out.U8(static_cast<std::uint8_t>((pixel >> 16) & 0xFFu));
    }
    for (std::uint32_t pad = used; pad < stride; ++pad)
      out.U8(0);
  }
  return bytes;
}

}  // namespace paare::assets
