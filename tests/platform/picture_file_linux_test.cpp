// Picture files that are no regular files, as only Linux has them: a pipe is never waited on, a
// device never read without end. The load throws as for a missing file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/vcl/graphics.h"
#include "platform/vcl/jpeg.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

using SpecialPictureFileTest = HeadlessTest;

TEST_F(SpecialPictureFileTest, PipesAndDevicesAreNotOpened) {
  ASSERT_EQ(mkfifo(dir.File("rohr.bmp").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.File("rohr.jpg").c_str(), 0600), 0);
  for (const char* name : {"rohr.bmp", "/dev/zero"}) {
    TBitmap picture;
    picture.SetSize(80, 100);
    picture.Canvas()->SetPixel(5, 5, clRed);
    EXPECT_THROW(picture.LoadFromFile(name), EFOpenError) << name;
    EXPECT_EQ(picture.Width(), 80) << name;
    EXPECT_EQ(picture.Canvas()->Pixel(5, 5), clRed) << name;
  }
  for (const char* name : {"rohr.jpg", "/dev/zero"}) {
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.LoadFromFile(name), EFOpenError) << name;
    EXPECT_TRUE(jpeg.Empty()) << name;
  }
}

}  // namespace
