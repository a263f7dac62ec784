// Loading pictures from files: whatever is wrong with a file, the load throws and the picture
// keeps what it held.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/vcl/graphics.h"
#include "platform/vcl/jpeg.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

class PictureFileTest : public HeadlessTest {
 protected:
  // A 24-bit bitmap of width x height whose pixel (x, y) is colour(x, y) (0x00RRGGBB).
  template <typename Colour>
  static std::vector<std::uint8_t> Bmp24(int width, int height, Colour colour) {
    const int stride = (width * 3 + 3) / 4 * 4;
    const auto size = static_cast<std::uint32_t>(54 + stride * height);
    std::vector<std::uint8_t> file(size, 0);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
      for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t c = colour(x, y);
        const std::size_t at = 54 + static_cast<std::size_t>((height - 1 - y) * stride + x * 3);
        file[at] = static_cast<std::uint8_t>(c);
        file[at + 1] = static_cast<std::uint8_t>(c >> 8);
        file[at + 2] = static_cast<std::uint8_t>(c >> 16);
      }
    }
    return file;
  }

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
  // (Pipes and devices, which only Linux has as files: picture_file_linux_test.)
  const struct {
    const char* name;
    bool open_error;
  } cases[] = {{"fehlt.bmp", true},
               {"ordner.bmp", true},
               {"leer.bmp", false},
               {"kurz.bmp", false},
               {"muell.bmp", false}};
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
  for (const char* name : {"fehlt.jpg"}) {
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.LoadFromFile(name), EFOpenError) << name;
  }
}

// --- one decoded picture for the bitmaps that load the same file ---

// A card back of more than one read's worth of bytes (160 x 160 x 3), every pixel its own colour.
std::uint32_t Pattern(int x, int y) {
  return static_cast<std::uint32_t>(x << 16 | y << 8 | ((x + y) & 0xFF));
}

TEST_F(PictureFileTest, BitmapsLoadingAnUnchangedFileShareOnePicture) {
  dir.Write("karte.bmp", Bmp24(160, 160, Pattern));
  TBitmap first;
  first.LoadFromFile("karte.bmp");
  TBitmap slots[32];
  for (TBitmap& slot : slots) {
    slot.LoadFromFile("karte.bmp");
    EXPECT_EQ(&slot.Picture(), &first.Picture());
  }
  // Another name for the same bytes shares it too: it is what was read that counts.
  dir.Write("kopie.bmp", Bmp24(160, 160, Pattern));
  TBitmap copy;
  copy.LoadFromFile(dir.File("kopie.bmp"));
  EXPECT_EQ(&copy.Picture(), &first.Picture());
  EXPECT_EQ(copy.Canvas()->Pixel(150, 3), static_cast<TColor>(XrgbToColor(Pattern(150, 3))));
}

// The file is read at every load and compared whole: whatever changed in it, wherever, the new
// load decodes it afresh and shows what the file holds now.
TEST_F(PictureFileTest, AChangedFileIsDecodedAfresh) {
  const std::vector<std::uint8_t> original = Bmp24(160, 160, Pattern);
  const struct {
    const char* what;
    std::size_t at;     // the byte turned over
    std::size_t added;  // bytes added at the end
  } cases[] = {
      {"the first pixel byte", 54, 0},
      {"a byte after the first read", 70000, 0},
      {"the last byte", original.size() - 1, 0},
      {"bytes added at the end", 0, 70000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("karte.bmp", original);
    TBitmap before;
    before.LoadFromFile("karte.bmp");
    std::vector<std::uint8_t> changed = original;
    if (c.at != 0) changed[c.at] ^= 0xFF;
    changed.resize(changed.size() + c.added, 7);
    dir.Write("karte.bmp", changed);
    TBitmap after;
    after.LoadFromFile("karte.bmp");
    EXPECT_NE(&after.Picture(), &before.Picture());
    EXPECT_EQ(after.Picture().pixels, host::DecodeBmp(changed)->pixels);
    if (c.at != 0) {
      EXPECT_NE(after.Picture().pixels, before.Picture().pixels);
    }
    // The file as it was before gives the first picture again, which is still held.
    dir.Write("karte.bmp", original);
    TBitmap again;
    again.LoadFromFile("karte.bmp");
    EXPECT_EQ(&again.Picture(), &before.Picture());
  }
  // A file that holds the first part of a loaded one, and is a whole bitmap itself.
  std::vector<std::uint8_t> longer = original;
  longer.resize(longer.size() + 70000, 7);
  dir.Write("karte.bmp", longer);
  TBitmap whole;
  whole.LoadFromFile("karte.bmp");
  dir.Write("karte.bmp", original);
  TBitmap shorter;
  shorter.LoadFromFile("karte.bmp");
  EXPECT_NE(&shorter.Picture(), &whole.Picture());
  EXPECT_EQ(shorter.Picture().pixels, whole.Picture().pixels);
}

// Drawing into a bitmap, or changing its size, never changes another that shares its picture;
// and the pixels a bitmap drew into never come back from a later load of the file.
TEST_F(PictureFileTest, DrawingIntoASharedPictureCopiesItFirst) {
  dir.Write("karte.bmp", Bmp24(160, 160, Pattern));
  const TColor original = XrgbToColor(Pattern(5, 5));
  const struct {
    const char* what;
    void (*change)(TBitmap& bitmap);
  } changes[] = {
      {"a pixel", [](TBitmap& b) { b.Canvas()->SetPixel(5, 5, clRed); }},
      {"a stretched picture",
       [](TBitmap& b) {
         TBitmap red;
         red.SetSize(2, 2);
         red.Canvas()->Brush->SetColor(clRed);
         red.Canvas()->FillRect(TRect(0, 0, 2, 2));
         b.Canvas()->StretchDraw(TRect(4, 5, 76, 95), &red);
       }},
      {"a copied rectangle",
       [](TBitmap& b) {
         TBitmap red;
         red.SetSize(10, 10);
         red.Canvas()->Brush->SetColor(clRed);
         red.Canvas()->FillRect(TRect(0, 0, 10, 10));
         b.Canvas()->CopyRect(TRect(0, 0, 10, 10), red.Canvas(), TRect(0, 0, 10, 10));
       }},
      {"the size", [](TBitmap& b) { b.SetSize(4, 4); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    {
      TBitmap one;
      TBitmap other;
      one.LoadFromFile("karte.bmp");
      other.LoadFromFile("karte.bmp");
      TBitmap assigned;
      assigned.Assign(&one);
      c.change(one);
      EXPECT_EQ(other.Canvas()->Pixel(5, 5), original);
      EXPECT_EQ(assigned.Picture().At(5, 5), Pattern(5, 5));
      EXPECT_EQ(other.Width(), 160);
    }
    // The last bitmap that holds a picture makes it its own without a copy; the file read again
    // still gives what it holds.
    TBitmap last;
    last.LoadFromFile("karte.bmp");
    const std::uint32_t* pixels = last.Picture().pixels.data();
    c.change(last);
    if (std::string(c.what) != "the size") {
      EXPECT_EQ(last.Picture().pixels.data(), pixels);
    }
    TBitmap fresh;
    fresh.LoadFromFile("karte.bmp");
    EXPECT_EQ(fresh.Canvas()->Pixel(5, 5), original);
    EXPECT_EQ(fresh.Width(), 160);
  }
}

// Larger pictures than the game takes cannot be loaded: by their sides, their pixels or the size
// of their file.
TEST_F(PictureFileTest, PicturesLargerThanTheGameTakesAreRefused) {
  dir.Write("breit.bmp", Bmp24(8193, 1, Pattern));
  dir.Write("gross.bmp", Bmp24(2049, 2048, Pattern));
  dir.Write("grenze.bmp", Bmp24(2048, 2048, Pattern));
  std::filesystem::resize_file(dir.Write("lang.bmp", TinyBmp()), kLargestBmpFile + 1);
  std::filesystem::resize_file(dir.Write("lang.jpg", host::EncodeJpeg(host::Image(8, 8), 90)),
                               kLargestJpegFile + 1);
  for (const char* name : {"breit.bmp", "gross.bmp"}) {
    TBitmap picture;
    EXPECT_THROW(picture.LoadFromFile(name), EInvalidGraphic) << name;
    EXPECT_TRUE(picture.Empty()) << name;
  }
  TBitmap too_long;
  EXPECT_THROW(too_long.LoadFromFile("lang.bmp"), EFOpenError);
  TJPEGImage too_long_jpeg;
  EXPECT_THROW(too_long_jpeg.LoadFromFile("lang.jpg"), EFOpenError);
  TBitmap largest;
  largest.LoadFromFile("grenze.bmp");
  EXPECT_EQ(largest.Width(), 2048);
}

}  // namespace
