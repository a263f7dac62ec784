// The Windows base services on Linux: Windows paths become Linux ones and lead back to the current
// folder whatever its path, the hidden attribute is the extended attribute Samba and Wine keep,
// and raw reads never open a pipe or a device.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/winapi.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

class WinLinuxTest : public HeadlessTest {};

bool HasUserXattrs(const std::string& path) {
  if (setxattr(path.c_str(), "user.paare-probe", "1", 1, 0) != 0) return false;
  removexattr(path.c_str(), "user.paare-probe");
  return true;
}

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

// The game's paths are the reported current directory, "\\" and a file name: they name the file
// relative to the current folder, so the folder's name is never spelt again (a backslash in it
// stays its own). The backslashes the game wrote become "/".
TEST_F(WinLinuxTest, TheReportedDirectoryLeadsBackToTheFolder) {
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
      {reported + "\\karte.bmp", "karte.bmp"},
      {reported + "\\sub\\0.bmp", "sub/0.bmp"},
      {reported + "\\", "."},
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
  EXPECT_EQ(win::NativePath("/\\karte.bmp"), "karte.bmp");
}

// A folder whose path is longer than the kernel takes in one name (PATH_MAX, 4096 bytes): it is
// reported whole, and every file of the game is reached through the game's paths, since those
// lead to the current folder, never along the path again.
TEST_F(WinLinuxTest, AFolderWithAPathLongerThanTheSystemTakesWorks) {
  const std::string step(200, 'x');
  std::vector<std::string> made;
  const paare::test::ScopedCurrentDir back(dir.path());
  std::size_t length = dir.path().string().size();
  while (length <= 5000) {
    ASSERT_EQ(mkdir(step.c_str(), 0700), 0);
    ASSERT_EQ(chdir(step.c_str()), 0);
    length += step.size() + 1;
  }
  const int folder = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  const int file = openat(folder, "karte.bmp", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "BM", 2), 2);
  close(file);

  std::vector<char> buffer(8192);
  const DWORD reported = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  ASSERT_EQ(reported, length);
  const std::string game_path = std::string(buffer.data()) + "\\karte.bmp";
  const HFILE picture = _lopen(game_path.c_str(), OF_READ);
  ASSERT_NE(picture, HFILE_ERROR);
  char bytes[2] = {};
  EXPECT_EQ(_lread(picture, bytes, 2), 2u);
  _lclose(picture);
  EXPECT_EQ(GetFileAttributesA(game_path.c_str()), FILE_ATTRIBUTE_NORMAL);
  if (HasUserXattrs("karte.bmp")) {
    EXPECT_EQ(SetFileAttributesA(game_path.c_str(), FILE_ATTRIBUTE_HIDDEN), kTrue);
    EXPECT_EQ(GetFileAttributesA(game_path.c_str()), FILE_ATTRIBUTE_HIDDEN);
  }
  close(folder);

  // The folders go one by one: no path to them is short enough to be given whole.
  unlinkat(AT_FDCWD, "karte.bmp", 0);
  while (length > dir.path().string().size()) {
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(step.c_str()), 0);
    length -= step.size() + 1;
  }
}

// A folder deleted after the game was started in it has no name to report: the stand-in that is
// reported leads back to the folder itself, which holds no files, and never to a folder that has
// the stand-in's name or to the root of the file system.
TEST_F(WinLinuxTest, ADeletedFolderIsReportedAndHoldsNoFiles) {
  const std::filesystem::path folder = dir.path() / "weg";
  std::filesystem::create_directory(folder);
  const paare::test::ScopedCurrentDir inside(folder);
  std::filesystem::remove(folder);
  char buffer[4096];
  ASSERT_GT(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
  const std::string reported = buffer;
  EXPECT_EQ(win::NativePath((reported + "\\karte.bmp").c_str()), "karte.bmp");
  // A folder of the stand-in's own name, with a card back in it, is not looked at.
  if (reported[0] == '/') {
    std::filesystem::create_directories(reported);
    dir.Write(
        std::filesystem::path(reported).lexically_relative(dir.path()).string() + "/karte.bmp",
        "BM");
  }
  EXPECT_EQ(_lopen((reported + "\\karte.bmp").c_str(), OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen("karte.bmp", OF_READ), HFILE_ERROR);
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
