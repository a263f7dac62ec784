/*
 * Encodes small synthetic pictures at both colour depths and checks the result twice: first at
 * fixed byte offsets, then by parsing the file back and comparing it with the source. The offset
 * checks pin down header sizes, padding and row order, while the parse covers the remaining
 * pixels. Both tests run once per width in the list at the end.
 */
#include "assets/bmp.h"

#include <gtest/gtest.h>

#include "tests/assets/file_parsers.h"

namespace paare::assets {
namespace {

using test::ParseBmp;

// Widths whose rows need 0 to 3 bytes of padding in both depths.
class BmpRowLayout : public ::testing::TestWithParam<int> {};

TEST_P(BmpRowLayout, TwentyFourBitRowsArePaddedAndStoredBottomUp) {
  const int width = GetParam();
  constexpr int kHeight = 3;
  host::Image image(width, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red encodes the row, green the column, and blue is constant, so swapped rows, columns or
      // channels change the values. The bottom left pixel is 0x3001A0, stored as A0 01 30.
      image.At(x, y) = static_cast<std::uint32_t>(0x10 * (y + 1)) << 16 |
                       static_cast<std::uint32_t>(x + 1) << 8 | 0xA0u;
    }
  }
  const std::vector<std::uint8_t> bytes = EncodeBmp24(image);

  // Rounds the row up to a multiple of four bytes: width 5 has 15 bytes of colour and a stride of
  // 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  EXPECT_EQ(bytes.size(), 54 + stride * kHeight);
  EXPECT_EQ(test::ReadU32(bytes, 2), bytes.size());
  EXPECT_EQ(test::ReadU32(bytes, 10), 54u);
  EXPECT_EQ(test::ReadU32(bytes, 34), stride * kHeight);
  // The first stored row is the bottom one, in blue-green-red order.
  EXPECT_EQ(bytes[54], 0xA0);
  EXPECT_EQ(bytes[55], 1);
  EXPECT_EQ(bytes[56], 0x30);
  std::string why;
  const auto parsed = ParseBmp(bytes, &why);
  ASSERT_TRUE(parsed) << why;
  EXPECT_EQ(parsed->pixels, image.pixels);
}

TEST_P(BmpRowLayout, EightBitRowsArePaddedAndIndexTheColourTable) {
  const int width = GetParam();
  constexpr int kHeight = 2;
  Palette palette{};
  for (int i = 0; i < 256; ++i) {
    // The three channels run differently, so a mixed-up order shows: entry 10 is red 10, green
    // 245, blue 5.
    palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                  static_cast<std::uint8_t>(i / 2)};
  }
  IndexedImage image(width, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // At width 80 the value passes 255 and the cast wraps it, which is harmless because the
    // comparison uses the stored index.
    for (int x = 0; x < width; ++x)
      image.At(x, y) = static_cast<std::uint8_t>(40 * y + 7 * x + 1);
  }
  const std::vector<std::uint8_t> bytes = EncodeBmp8(image, palette);

  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  // The colour table takes 256 entries of four bytes, 1024 in all, between the headers and the
  // pixels.
  EXPECT_EQ(bytes.size(), 54 + 1024 + stride * kHeight);
  EXPECT_EQ(test::ReadU32(bytes, 2), bytes.size());
  EXPECT_EQ(test::ReadU32(bytes, 10), 54u + 1024u);
  // The bottom row comes first.
  EXPECT_EQ(bytes[54 + 1024], image.At(0, kHeight - 1));
  std::string why;
  const auto parsed = ParseBmp(bytes, &why);
  ASSERT_TRUE(parsed) << why;
  EXPECT_EQ(parsed->indices, image.indices);
  ASSERT_EQ(parsed->palette.size(), 256u);
  EXPECT_EQ(parsed->palette[10], (10u << 16) | (245u << 8) | 5u);
}

// Widths 1 to 4 need 1, 2, 3 and 0 padding bytes at 24 bits, and 3, 2, 1 and 0 at 8 bits.
INSTANTIATE_TEST_SUITE_P(Widths, BmpRowLayout, ::testing::Values(1, 2, 3, 4, 5, 80));

}  // namespace
}  // namespace paare::assets
