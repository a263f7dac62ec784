/*
 * Judges the generated background by measurement instead of against a stored reference picture.
 * The tests share one image, built on first use, and look at its size, the detail under each card
 * place and its brightness range. The last test takes the JPEG bytes, decodes them with the host
 * decoder and compares the result with that same shared image. The limits are statistical, so
 * small changes to the drawing pass while a flat, dim or damaged picture fails.
 */
#include "assets/landscape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/host/image.h"

namespace paare::assets {
namespace {

// The weights add up to 1, so the result stays within 0 to 255: white gives 255, pure green about
// 150.
double Luminance(std::uint32_t pixel) {
  return 0.299 * ((pixel >> 16) & 0xFF) + 0.587 * ((pixel >> 8) & 0xFF) + 0.114 * (pixel & 0xFF);
}

// The static local is built by the first caller and handed out by const reference, so later tests
// reuse it and cannot alter it.
const host::Image& Background() {
  static const host::Image image = BackgroundImage();
  return image;
}

TEST(Background, FillsTheEightHundredBySixHundredBoard) {
  const host::Image& image = Background();
  EXPECT_EQ(image.width, 800);
  EXPECT_EQ(image.height, 600);
  ASSERT_EQ(image.pixels.size(), 800u * 600u);
  // A stray top byte would make equal colours compare as different values, for instance in the
  // colour set of the next test.
  for (std::uint32_t pixel : image.pixels)
    ASSERT_EQ(pixel & 0xFF000000u, 0u);
}

TEST(Background, EveryCardsPlaceUncoversSomethingToSee) {
  // The cards lie on a 4 x 8 grid of 100 x 150 pixel places; each found pair should reveal
  // detail, not a flat patch.
  const host::Image& image = Background();
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 8; ++column) {
      double sum = 0;
      double squares = 0;
      std::set<std::uint32_t> colours;
      for (int y = row * 150; y < (row + 1) * 150; ++y) {
        for (int x = column * 100; x < (column + 1) * 100; ++x) {
          const double l = Luminance(image.At(x, y));
          sum += l;
          squares += l * l;
          colours.insert(image.At(x, y));
        }
      }
      const double n = 100.0 * 150.0;
      // Variance is the mean of the squares minus the square of the mean. Half the pixels at 100
      // and half at 110 give 11050 - 11025 = 25, a deviation of 5, which just passes. On a flat
      // patch rounding can push the difference slightly below zero, so it is clamped before the
      // root.
      const double deviation = std::sqrt(std::max(squares / n - (sum / n) * (sum / n), 0.0));
      EXPECT_GT(deviation, 4.0) << "row " << row << ", column " << column;
      EXPECT_GT(colours.size(), 200u) << "row " << row << ", column " << column;
    }
  }
}

TEST(Background, UsesTheWholeRangeFromNightSkyToSunlight) {
  const host::Image& image = Background();
  double darkest = 255;
  double brightest = 0;
  for (std::uint32_t pixel : image.pixels) {
    darkest = std::min(darkest, Luminance(pixel));
    brightest = std::max(brightest, Luminance(pixel));
  }
  EXPECT_LT(darkest, 40);
  EXPECT_GT(brightest, 220);
}

TEST(Background, EncodesAsAJpegTheGameCanDecode) {
  const std::vector<std::uint8_t> jpeg = BackgroundJpeg();
  ASSERT_FALSE(jpeg.empty()) << "host::EncodeJpeg produced no data for the background";
  ASSERT_GE(jpeg.size(), 4u);
  // A JPEG stream opens with the marker FF D8 and closes with FF D9; the size check above keeps
  // these four indexes in range.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);

  std::string why;
  const std::optional<host::Image> decoded = host::DecodeJpeg(jpeg, &why);
  ASSERT_TRUE(decoded) << "host::DecodeJpeg rejected vorlage.jpg: " << why;
  ASSERT_EQ(decoded->width, 800);
  ASSERT_EQ(decoded->height, 600);
  // Close to the picture it was made from, channel for channel (a swapped red and blue, a shifted
  // row or a low quality setting would all show here).
  const host::Image& original = Background();
  double error = 0;
  for (std::size_t i = 0; i < original.pixels.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      // The channels become int before subtracting, because an unsigned difference would wrap for
      // a darker decoded pixel.
      error += std::abs(static_cast<int>((decoded->pixels[i] >> shift) & 0xFF) -
                        static_cast<int>((original.pixels[i] >> shift) & 0xFF));
    }
  }
  EXPECT_LT(error / (3.0 * static_cast<double>(original.pixels.size())), 3.0);
}

}  // namespace
}  // namespace paare::assets
