// Loading pictures from files: whatever is wrong with a file, the load throws and the picture
// keeps what it held.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/vcl/graphics.h"
#include "platform/vcl/jpeg.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

class PictureFileTest : public HeadlessTest {
 protected:
  // A 2 x 2 24-bit bitmap: blue, green / red, white from the top row down.
  static std::vector<std::uint8_t> TinyBmp() {
    std::vector<std::uint8_t> file = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
        40,  0,   0,  0, 2, 0, 0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,
        16,  0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0};
    // Bottom row first: red, white; then blue, green. Rows padded to 8 bytes.
    const std::uint8_t rows[] = {0, 0, 255, 255, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    file.insert(file.end(), std::begin(rows), std::end(rows));
    return file;
  }
};

TEST_F(PictureFileTest, BitmapLoadsFromItsFile) {
  dir.Write("karte.bmp", TinyBmp());
  TBitmap picture;
  picture.LoadFromFile("karte.bmp");
  ASSERT_EQ(picture.Width(), 2);
  ASSERT_EQ(picture.Height(), 2);
  EXPECT_EQ(picture.Canvas()->Pixel(0, 0), clBlue);
  EXPECT_EQ(picture.Canvas()->Pixel(1, 0), clLime);
  EXPECT_EQ(picture.Canvas()->Pixel(0, 1), clRed);
  EXPECT_EQ(picture.Canvas()->Pixel(1, 1), clWhite);
}

TEST_F(PictureFileTest, BrokenBitmapFilesThrowAndLeaveThePicture) {
  std::vector<std::uint8_t> truncated = TinyBmp();
  truncated.resize(60);
  dir.Write("leer.bmp", std::vector<std::uint8_t>{});
  dir.Write("kurz.bmp", truncated);
  dir.Write("muell.bmp", "this is not a picture at all, just words");
  std::filesystem::create_directory(dir.path() / "ordner.bmp");
  ASSERT_EQ(mkfifo(dir.File("rohr.bmp").c_str(), 0600), 0);
  const struct {
    const char* name;
    bool open_error;
  } cases[] = {
      {"fehlt.bmp", true}, {"ordner.bmp", true}, {"rohr.bmp", true},  // a pipe: never waited on
      {"/dev/zero", true},  // a device: never read without end
      {"leer.bmp", false}, {"kurz.bmp", false},  {"muell.bmp", false}};
  for (const auto& c : cases) {
    TBitmap picture;
    picture.SetSize(80, 100);
    picture.Canvas()->SetPixel(5, 5, clRed);
    if (c.open_error) {
      EXPECT_THROW(picture.LoadFromFile(c.name), EFOpenError) << c.name;
    } else {
      EXPECT_THROW(picture.LoadFromFile(c.name), EInvalidGraphic) << c.name;
    }
    EXPECT_EQ(picture.Width(), 80) << c.name;
    EXPECT_EQ(picture.Canvas()->Pixel(5, 5), clRed) << c.name;
  }
}

TEST_F(PictureFileTest, JpegLoadsAndIsTakenOverByABitmap) {
  host::Image image(16, 8, 0x2060A0);
  const std::vector<std::uint8_t> bytes = host::EncodeJpeg(image, 95);
  ASSERT_FALSE(bytes.empty());
  dir.Write("vorlage.jpg", bytes);
  TJPEGImage jpeg;
  jpeg.LoadFromFile("vorlage.jpg");
  TBitmap background;
  background.SetHeight(jpeg.Height());
  background.SetWidth(jpeg.Width());
  background.Assign(&jpeg);
  EXPECT_EQ(background.Width(), 16);
  EXPECT_EQ(background.Height(), 8);
  const std::uint32_t pixel = background.Picture().At(3, 3);
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x20, 6);
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0xA0, 6);
}

TEST_F(PictureFileTest, BrokenJpegFilesThrow) {
  host::Image image(64, 64, 0x808080);
  std::vector<std::uint8_t> truncated = host::EncodeJpeg(image, 90);
  ASSERT_GT(truncated.size(), 100u);
  truncated.resize(truncated.size() / 2);
  dir.Write("kurz.jpg", truncated);
  dir.Write("leer.jpg", std::vector<std::uint8_t>{});
  dir.Write("muell.jpg", "\xff\xd8 and then nothing that makes sense");
  for (const char* name : {"kurz.jpg", "leer.jpg", "muell.jpg"}) {
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.LoadFromFile(name), EJPEG) << name;
    EXPECT_TRUE(jpeg.Empty()) << name;
  }
  ASSERT_EQ(mkfifo(dir.File("rohr.jpg").c_str(), 0600), 0);
  for (const char* name : {"fehlt.jpg", "rohr.jpg", "/dev/zero"}) {
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.LoadFromFile(name), EFOpenError) << name;
  }
}

}  // namespace
