#include "assets/card_back.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/host/image.h"
#include "tests/assets/file_parsers.h"

namespace paare::assets {
namespace {

using test::ReadU16;
using test::ReadU32;

TEST(CardBack, HeaderIsTheEightBitLayoutTheGameReads) {
  const std::vector<std::uint8_t> bytes = CardBackBmp();
  ASSERT_GE(bytes.size(), 54u + 1024u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(ReadU32(bytes, 2), bytes.size());
  EXPECT_EQ(ReadU32(bytes, 14), 40u);  // BITMAPINFOHEADER only
  EXPECT_EQ(test::ReadI32(bytes, 18), 80);
  EXPECT_EQ(test::ReadI32(bytes, 22), 100);  // positive: bottom-up
  EXPECT_EQ(ReadU16(bytes, 26), 1u);         // planes
  EXPECT_EQ(ReadU16(bytes, 28), 8u);         // bits per pixel
  EXPECT_EQ(ReadU32(bytes, 30), 0u);         // uncompressed
  const std::uint32_t colours = ReadU32(bytes, 46);
  EXPECT_TRUE(colours == 0 || colours == 256) << colours;
  EXPECT_EQ(ReadU32(bytes, 10), 54u + 256u * 4u);     // the colour table sits at 54
  EXPECT_EQ(bytes.size(), 54u + 1024u + 80u * 100u);  // rows of 80 need no padding
}

TEST(CardBack, ColourTableIsAUsableDisplayPalette) {
  std::string why;
  const auto bmp = test::ParseBmp(CardBackBmp(), &why);
  ASSERT_TRUE(bmp) << why;
  ASSERT_EQ(bmp->palette.size(), 256u);
  const std::set<std::uint32_t> distinct(bmp->palette.begin(), bmp->palette.end());
  EXPECT_EQ(distinct.size(), 256u) << "every entry of the display palette should be a new colour";
  EXPECT_EQ(bmp->palette.front(), 0x000000u);
  EXPECT_EQ(bmp->palette.back(), 0xFFFFFFu);
  // Pure primaries must be reachable for the rest of the game's pictures.
  for (std::uint32_t colour : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0x808080u}) {
    const std::uint32_t nearest = bmp->palette[NearestPaletteIndex(CardBackPalette(), colour)];
    int error = 0;
    for (int shift : {0, 8, 16}) {
      error += std::abs(static_cast<int>((nearest >> shift) & 0xFF) -
                        static_cast<int>((colour >> shift) & 0xFF));
    }
    EXPECT_LE(error, 24) << std::hex << colour;
  }
  // No pad byte of an RGBQUAD may be set.
  const std::vector<std::uint8_t> bytes = CardBackBmp();
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(bytes[54 + 4 * i + 3], 0) << i;
}

TEST(CardBack, PatternIsDetailedAndFramed) {
  std::string why;
  const auto bmp = test::ParseBmp(CardBackBmp(), &why);
  ASSERT_TRUE(bmp) << why;
  const std::set<std::uint8_t> used(bmp->indices.begin(), bmp->indices.end());
  EXPECT_GE(used.size(), 6u) << "a card back of a few flat colours is no pattern";
  // A frame: the edge pixels all around share one colour that differs from the middle.
  const std::uint32_t edge = bmp->At(0, 0);
  for (int x = 0; x < 80; ++x) {
    EXPECT_EQ(bmp->At(x, 0), edge);
    EXPECT_EQ(bmp->At(x, 99), edge);
  }
  for (int y = 0; y < 100; ++y) {
    EXPECT_EQ(bmp->At(0, y), edge);
    EXPECT_EQ(bmp->At(79, y), edge);
  }
  // Mirror symmetric left to right, as a card back should be (the game shows it many times).
  int asymmetric = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 40; ++x)
      asymmetric += bmp->At(x, y) != bmp->At(79 - x, y);
  }
  EXPECT_LE(asymmetric, 40);
}

TEST(CardBack, LoadsWithTheGamesBmpDecoder) {
  const std::vector<std::uint8_t> bytes = CardBackBmp();
  std::string why;
  const auto expected = test::ParseBmp(bytes, &why);
  ASSERT_TRUE(expected) << why;
  const std::optional<host::Image> decoded = host::DecodeBmp(bytes, &why);
  ASSERT_TRUE(decoded) << "host::DecodeBmp rejected karte.bmp: " << why;
  ASSERT_EQ(decoded->width, 80);
  ASSERT_EQ(decoded->height, 100);
  EXPECT_EQ(decoded->pixels, expected->pixels);
}

}  // namespace
}  // namespace paare::assets
