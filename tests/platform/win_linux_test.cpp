// The Windows base services on Linux: Windows paths become Linux ones, the hidden attribute is
// the extended attribute Samba and Wine keep, and raw reads never open a pipe or a device.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win/winapi.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

class WinLinuxTest : public HeadlessTest {};

TEST_F(WinLinuxTest, BackslashesSeparateDirectories) {
  EXPECT_EQ(win::NativePath("/tmp/game\\karte.bmp"), "/tmp/game/karte.bmp");
  EXPECT_EQ(win::NativePath("/\\karte.bmp"), "//karte.bmp");
  EXPECT_EQ(win::NativePath("0.bmp"), "0.bmp");
  dir.Write("karte.bmp", "x");
  const std::string windows_style = dir.path().string() + "\\karte.bmp";
  const HFILE file = _lopen(windows_style.c_str(), OF_READ);
  EXPECT_NE(file, HFILE_ERROR);
  if (file != HFILE_ERROR) _lclose(file);
}

// The game's paths are the reported current directory, "\\" and a file name. A backslash in the
// directory's real name is kept; the ones the game wrote become "/".
TEST_F(WinLinuxTest, ReportedDirectoryKeepsItsBackslashes) {
  const std::filesystem::path folder = dir.path() / "a\\b";
  std::filesystem::create_directory(folder);
  const paare::test::ScopedCurrentDir inside(folder);
  char buffer[4096];
  ASSERT_GT(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
  const std::string reported = buffer;
  ASSERT_EQ(reported, folder.string());
  const struct {
    std::string path;
    std::string native;
  } cases[] = {
      {reported + "\\karte.bmp", reported + "/karte.bmp"},
      {reported + "\\sub\\0.bmp", reported + "/sub/0.bmp"},
      {reported + "\\", reported + "/"},
      {"karte.bmp", "karte.bmp"},
      {"sub\\0.bmp", "sub/0.bmp"},
      // Another directory that only begins like the reported one is the game's own writing.
      {reported + "c\\karte.bmp", dir.path().string() + "/a/bc/karte.bmp"},
      {dir.path().string() + "\\karte.bmp", dir.path().string() + "/karte.bmp"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(win::NativePath(c.path.c_str()), c.native) << c.path;

  // The file is found through the game's path.
  std::FILE* made = std::fopen((folder / "karte.bmp").c_str(), "w");
  ASSERT_NE(made, nullptr);
  std::fclose(made);
  const HFILE file = _lopen((reported + "\\karte.bmp").c_str(), OF_READ);
  EXPECT_NE(file, HFILE_ERROR);
  if (file != HFILE_ERROR) _lclose(file);
}

// At a root the reported directory ends with its own "/", and the game's "\\" follows it.
TEST_F(WinLinuxTest, RootDirectoryTakesTheGamesSeparator) {
  const paare::test::ScopedCurrentDir inside("/");
  char buffer[16];
  ASSERT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 1u);
  EXPECT_EQ(win::NativePath("/\\karte.bmp"), "//karte.bmp");
}

bool HasUserXattrs(const std::string& path) {
  if (setxattr(path.c_str(), "user.paare-probe", "1", 1, 0) != 0) return false;
  removexattr(path.c_str(), "user.paare-probe");
  return true;
}

TEST_F(WinLinuxTest, HiddenAttributeIsTheExtendedAttribute) {
  const std::string file = dir.Write("liste.dat", "x");
  if (!HasUserXattrs(file)) GTEST_SKIP() << "no user extended attributes on this file system";
  EXPECT_EQ(GetFileAttributesA("liste.dat"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(SetFileAttributesA("liste.dat", FILE_ATTRIBUTE_HIDDEN), kTrue);
  EXPECT_EQ(GetFileAttributesA("liste.dat"), FILE_ATTRIBUTE_HIDDEN);
  // Kept as Samba and Wine keep it.
  char value[16] = {};
  ASSERT_GT(getxattr(file.c_str(), "user.DOSATTRIB", value, sizeof value - 1), 0);
  EXPECT_STREQ(value, "0x2");
  EXPECT_EQ(SetFileAttributesA("liste.dat", FILE_ATTRIBUTE_NORMAL), kTrue);
  EXPECT_EQ(GetFileAttributesA("liste.dat"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(getxattr(file.c_str(), "user.DOSATTRIB", value, sizeof value), -1);
  // Normal on a file that was never hidden succeeds too.
  EXPECT_EQ(SetFileAttributesA("liste.dat", FILE_ATTRIBUTE_NORMAL), kTrue);
}

TEST_F(WinLinuxTest, RawReadsOpenNeitherPipesNorDevices) {
  // A pipe would make the open wait for a writer, a device the reads for ever.
  ASSERT_EQ(mkfifo(dir.File("rohr.bmp").c_str(), 0600), 0);
  EXPECT_EQ(_lopen("rohr.bmp", OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen("/dev/zero", OF_READ), HFILE_ERROR);
}

}  // namespace
