// What the Windows decoders (the Windows Imaging Component) do beyond what every system's do,
// and where they read less.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/image.h"
#include "tests/platform/bmp_builder.h"

namespace {

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

host::Image Detailed() {
  host::Image image(48, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x)
      image.At(x, y) = static_cast<std::uint32_t>((x * 5) << 16 | (y * 7) << 8 | (x ^ y) * 3);
  }
  return image;
}

// WIC's BMP decoder knows the usual colour masks only (5-5-5, 5-6-5, 8-8-8 with or without
// alpha): a file with others is refused whole, with a reason, rather than shown in wrong colours.
TEST(BmpDecode, ColourMasksWicDoesNotKnowAreRefused) {
  std::string error;
  EXPECT_FALSE(host::DecodeBmp(bmp_builder::SwappedMasksBmp(), &error).has_value());
  EXPECT_NE(error.find("BMP"), std::string::npos) << error;
}

// The quality reaches the encoder: a rough file is smaller than a fine one. Wine's encoder takes
// the option and ignores it; there, as everywhere, both files are still whole pictures.
TEST(JpegEncode, QualityChangesTheFile) {
  const std::vector<std::uint8_t> rough = host::EncodeJpeg(Detailed(), 1);
  const std::vector<std::uint8_t> fine = host::EncodeJpeg(Detailed(), 100);
  for (const std::vector<std::uint8_t>* file : {&rough, &fine}) {
    const std::optional<host::Image> decoded = host::DecodeJpeg(*file);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 48);
    EXPECT_EQ(decoded->height, 32);
  }
  if (!UnderWine()) {
    EXPECT_LT(rough.size(), fine.size());
  }
}

// Each thread starts COM for itself: pictures decode on a thread that never did.
TEST(PictureThreads, DecodeOnAnotherThread) {
  const std::vector<std::uint8_t> jpeg = host::EncodeJpeg(Detailed(), 90);
  ASSERT_FALSE(jpeg.empty());
  const bmp_builder::Grid grid{2, 1, {0x102030, 0xA0B0C0}};
  const std::vector<std::uint8_t> bmp =
      bmp_builder::BuildBmp(bmp_builder::Spec(2, 1, 24, bmp_builder::PackRows(grid, 24)));
  std::optional<host::Image> from_jpeg;
  std::optional<host::Image> from_bmp;
  std::vector<std::uint8_t> encoded;
  std::thread worker([&] {
    from_jpeg = host::DecodeJpeg(jpeg);
    from_bmp = host::DecodeBmp(bmp);
    encoded = host::EncodeJpeg(Detailed(), 90);
  });
  worker.join();
  ASSERT_TRUE(from_jpeg.has_value());
  EXPECT_EQ(from_jpeg->width, 48);
  ASSERT_TRUE(from_bmp.has_value());
  EXPECT_EQ(from_bmp->pixels, grid.values);
  EXPECT_EQ(encoded, jpeg);
}

}  // namespace
