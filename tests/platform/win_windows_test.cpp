// The Windows base services on Windows: the system's own calls, so paths stay as the game wrote
// them and raw reads open no device.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win/winapi.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

class WinWindowsTest : public HeadlessTest {};

TEST_F(WinWindowsTest, PathsStayAsTheGameWroteThem) {
  for (const char* path : {"C:\\spiele\\paare\\karte.bmp", "karte.bmp", "a/b\\c.bmp",
                           "\\\\server\\share\\liste.dat", ""}) {
    EXPECT_EQ(win::NativePath(path), path);
  }
}

// The game's own paths: the current directory as reported, "\" and a name.
TEST_F(WinWindowsTest, TheGamesPathsReachItsFiles) {
  std::filesystem::create_directory(dir.path() / "a b");
  const paare::test::ScopedCurrentDir inside(dir.path() / "a b");
  char buffer[1024];
  const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::strlen(buffer), length);
  EXPECT_EQ(std::filesystem::path(buffer), std::filesystem::current_path());
  dir.Write("a b/karte.bmp", "BM");
  const std::string game_path = std::string(buffer) + "\\karte.bmp";
  const HFILE file = _lopen(game_path.c_str(), OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  char bytes[2] = {};
  EXPECT_EQ(_lread(file, bytes, 2), 2u);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(SetFileAttributesA(game_path.c_str(), FILE_ATTRIBUTE_HIDDEN), kTrue);
  EXPECT_NE(GetFileAttributesA("karte.bmp") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(WinWindowsTest, RawReadsOpenNoDevice) {
  for (const char* name : {"NUL", "\\\\.\\NUL"})
    EXPECT_EQ(_lopen(name, OF_READ), HFILE_ERROR) << name;
}

}  // namespace
