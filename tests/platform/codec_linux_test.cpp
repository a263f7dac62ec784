// What the Linux decoders (SDL's BMP loader, libjpeg) do beyond what every system's do.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/image.h"
#include "tests/platform/bmp_builder.h"

namespace {

// Decodes a BMP with swapped colour masks to its exact colours, and compares the sizes of one
// picture encoded as JPEG at the lowest and the highest quality.
TEST(BmpDecode, ColourMasksInAnyOrder) {
  std::string error;
  const std::optional<host::Image> image = host::DecodeBmp(bmp_builder::SwappedMasksBmp(), &error);
  ASSERT_TRUE(image.has_value()) << error;
  ASSERT_EQ(image->width, 3);
  ASSERT_EQ(image->height, 2);
  EXPECT_EQ(image->pixels, bmp_builder::kSwappedMasksColours);
}

TEST(JpegEncode, QualityChangesTheFile) {
  host::Image image(48, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x)
      image.At(x, y) = static_cast<std::uint32_t>((x * 5) << 16 | (y * 7) << 8 | (x ^ y) * 3);
  }
  // The pattern varies from pixel to pixel, since a flat picture would leave the quality little
  // detail to drop and the sizes close together.
  const std::vector<std::uint8_t> rough = host::EncodeJpeg(image, 1);
  const std::vector<std::uint8_t> fine = host::EncodeJpeg(image, 100);
  ASSERT_FALSE(rough.empty());
  EXPECT_LT(rough.size(), fine.size());
}

}  // namespace
