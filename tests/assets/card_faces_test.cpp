#include "assets/card_faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/image.h"
#include "tests/assets/file_parsers.h"

namespace paare::assets {
namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 100;

int Channel(std::uint32_t pixel, int shift) {
  return static_cast<int>((pixel >> shift) & 0xFF);
}

double ColourDistance(std::uint32_t a, std::uint32_t b) {
  double sum = 0;
  for (int shift : {0, 8, 16}) {
    const double d = Channel(a, shift) - Channel(b, shift);
    sum += d * d;
  }
  return std::sqrt(sum);
}

double Luminance(std::uint32_t pixel) {
  return 0.299 * Channel(pixel, 16) + 0.587 * Channel(pixel, 8) + 0.114 * Channel(pixel, 0);
}

// All sixteen faces, read back from their BMP bytes.
const std::vector<test::ParsedBmp>& Faces() {
  static const std::vector<test::ParsedBmp> faces = [] {
    std::vector<test::ParsedBmp> result;
    for (int face = 0; face < kFaceCount; ++face) {
      std::string why;
      auto parsed = test::ParseBmp(CardFaceBmp(face), &why);
      if (!parsed) throw std::runtime_error("face " + std::to_string(face) + ": " + why);
      result.push_back(std::move(*parsed));
    }
    return result;
  }();
  return faces;
}

// Where the symbol is: pixels whose brightness stands out from the light card. This is what a
// player who sees no colour at all sees.
std::vector<bool> Silhouette(const test::ParsedBmp& face) {
  const double paper = Luminance(kFaceBackground);
  std::vector<bool> mask;
  for (std::uint32_t pixel : face.pixels)
    mask.push_back(paper - Luminance(pixel) > 40);
  return mask;
}

// Pixels that are visibly not card, whatever their brightness.
std::vector<bool> Ink(const test::ParsedBmp& face) {
  std::vector<bool> mask;
  for (std::uint32_t pixel : face.pixels)
    mask.push_back(ColourDistance(pixel, kFaceBackground) > 60);
  return mask;
}

int Differing(const std::vector<bool>& a, const std::vector<bool>& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    count += a[i] != b[i];
  return count;
}

TEST(CardFaces, EveryFaceIsAnEightyByHundredTwentyFourBitBmp) {
  for (int face = 0; face < kFaceCount; ++face) {
    SCOPED_TRACE(face);
    const std::vector<std::uint8_t> bytes = CardFaceBmp(face);
    std::string why;
    const auto bmp = test::ParseBmp(bytes, &why);
    ASSERT_TRUE(bmp) << why;
    EXPECT_EQ(bmp->file_size_field, bytes.size());
    EXPECT_EQ(bmp->info_size, 40u);
    EXPECT_EQ(bmp->data_offset, 54u);
    EXPECT_EQ(bmp->width, kWidth);
    EXPECT_EQ(bmp->height, kHeight);
    EXPECT_EQ(bmp->planes, 1u);
    EXPECT_EQ(bmp->bits, 24u);
    EXPECT_EQ(bytes.size(), 54u + 80u * 3u * 100u);
    EXPECT_FALSE(FaceSymbolName(face).empty());
  }
}

TEST(CardFaces, SymbolsDifferInShapeWithoutColour) {
  // A colour-blind player must still tell every pair apart: both the brightness silhouettes and
  // the outlines of any ink differ by a sizeable area (5% of the card) between any two faces.
  constexpr int kMinimum = kWidth * kHeight / 20;
  std::vector<std::vector<bool>> silhouettes;
  std::vector<std::vector<bool>> inks;
  for (const test::ParsedBmp& face : Faces()) {
    silhouettes.push_back(Silhouette(face));
    inks.push_back(Ink(face));
  }
  for (int a = 0; a < kFaceCount; ++a) {
    for (int b = a + 1; b < kFaceCount; ++b) {
      EXPECT_GE(Differing(inks[a], inks[b]), kMinimum)
          << FaceSymbolName(a) << " and " << FaceSymbolName(b) << " have nearly the same outline";
      EXPECT_GE(Differing(silhouettes[a], silhouettes[b]), kMinimum)
          << FaceSymbolName(a) << " and " << FaceSymbolName(b) << " look alike in black and white";
    }
  }
}

TEST(CardFaces, SymbolsDifferInColour) {
  // The average colour of each symbol's ink, compared pairwise.
  std::vector<std::array<double, 3>> means;
  for (const test::ParsedBmp& face : Faces()) {
    const std::vector<bool> ink = Ink(face);
    std::array<double, 3> sum{};
    int count = 0;
    for (std::size_t i = 0; i < ink.size(); ++i) {
      const int x = static_cast<int>(i % kWidth);
      const int y = static_cast<int>(i / kWidth);
      if (!ink[i] || x < 6 || y < 6 || x >= kWidth - 6 || y >= kHeight - 6) continue;
      for (int c = 0; c < 3; ++c)
        sum[c] += Channel(face.pixels[i], 16 - 8 * c);
      ++count;
    }
    ASSERT_GT(count, 300) << "a symbol should cover a good part of the card";
    for (double& channel : sum)
      channel /= count;
    means.push_back(sum);
  }
  for (int a = 0; a < kFaceCount; ++a) {
    for (int b = a + 1; b < kFaceCount; ++b) {
      const double distance = std::hypot(means[a][0] - means[b][0], means[a][1] - means[b][1],
                                         means[a][2] - means[b][2]);
      EXPECT_GE(distance, 40) << FaceSymbolName(a) << " and " << FaceSymbolName(b);
    }
  }
}

TEST(CardFaces, SymbolsStayInsideTheCardsFrame) {
  // The outer six pixels (edge and frame) are the same on every face: no symbol spills over.
  const test::ParsedBmp& first = Faces().front();
  for (int face = 1; face < kFaceCount; ++face) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (x >= 6 && y >= 6 && x < kWidth - 6 && y < kHeight - 6) continue;
        ASSERT_EQ(Faces()[face].At(x, y), first.At(x, y))
            << FaceSymbolName(face) << " at " << x << "," << y;
      }
    }
  }
  // And the frame sets the card off from the table: its edge is darker than the face.
  EXPECT_LT(Luminance(first.At(0, 50)), Luminance(kFaceBackground) - 60);
}

TEST(CardFaces, EdgesAreAntiAliased) {
  // Smooth edges need in-between shades, not just card, outline and fill.
  for (int face = 0; face < kFaceCount; ++face) {
    std::vector<std::uint32_t> colours(Faces()[face].pixels);
    std::sort(colours.begin(), colours.end());
    const auto distinct = std::unique(colours.begin(), colours.end()) - colours.begin();
    EXPECT_GE(distinct, 60) << FaceSymbolName(face);
  }
}

TEST(CardFaces, LoadWithTheGamesBmpDecoder) {
  for (int face = 0; face < kFaceCount; ++face) {
    const std::vector<std::uint8_t> bytes = CardFaceBmp(face);
    std::string why;
    const std::optional<host::Image> decoded = host::DecodeBmp(bytes, &why);
    ASSERT_TRUE(decoded) << "host::DecodeBmp rejected " << face << ".bmp: " << why;
    ASSERT_EQ(decoded->width, kWidth);
    ASSERT_EQ(decoded->height, kHeight);
    EXPECT_EQ(decoded->pixels, Faces()[face].pixels) << face;
  }
}

}  // namespace
}  // namespace paare::assets
