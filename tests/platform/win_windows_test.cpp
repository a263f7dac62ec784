// The Windows base services on Windows: the system's own wide-character calls, so the game's paths
// reach its files in a folder of any name, and raw reads open no device.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/store/store.h"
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

// A folder whose name no ANSI code page spells (Cyrillic and Polish letters): GetCurrentDirectoryA
// reports it with "?" for the letters the code page lacks, yet the game's paths built on that
// report reach its files, and the list is written, locked, kept, hidden and cleaned up there.
TEST_F(WinWindowsTest, AFolderTheCodePageCannotSpellWorks) {
  const std::filesystem::path folder =
      dir.path() / std::filesystem::path(L"\u0418\u0433\u0440\u0430 \u0141\u00f3d\u017a");
  std::filesystem::create_directory(folder);
  const paare::test::ScopedCurrentDir inside(folder);
  std::ofstream(folder / L"karte.bmp", std::ios::binary) << "BM";
  char buffer[1024];
  const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
  ASSERT_GT(length, 0u);
  const std::string game_dir(buffer, length);

  const HFILE file = _lopen((game_dir + "\\karte.bmp").c_str(), OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  char bytes[2] = {};
  EXPECT_EQ(_lread(file, bytes, 2), 2u);
  EXPECT_EQ(_lclose(file), 0);

  const std::string list = game_dir + "\\liste.dat";
  std::string why;
  ASSERT_TRUE(store::Replace(win::NativePath(list.c_str()), "old", &why)) << why;
  {
    store::Lock lock(win::NativePath(list.c_str()));
    EXPECT_TRUE(lock.held());
  }
  store::KeepOld keep;
  keep.label = "beschaedigt";
  ASSERT_TRUE(store::Replace(win::NativePath(list.c_str()), "new", &why, &keep)) << why;
  const std::string kept_leaf = keep.kept.substr(keep.kept.find_last_of('\\') + 1);  // ASCII
  EXPECT_EQ(kept_leaf.rfind("liste.dat.beschaedigt-", 0), 0u) << keep.kept;
  EXPECT_TRUE(std::filesystem::exists(folder / kept_leaf));
  EXPECT_EQ(SetFileAttributesA(list.c_str(), FILE_ATTRIBUTE_HIDDEN), kTrue);
  EXPECT_NE(GetFileAttributesA(list.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  std::ofstream(folder / L"liste.dat.tmp-abcd1234") << "half";
  EXPECT_EQ(store::RemoveLeftovers(win::NativePath(list.c_str())).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder / L"liste.dat.tmp-abcd1234"));
  std::ifstream read(folder / L"liste.dat");
  std::string contents;
  std::getline(read, contents);
  EXPECT_EQ(contents, "new");
}

TEST_F(WinWindowsTest, RawReadsOpenNoDevice) {
  for (const char* name : {"NUL", "\\\\.\\NUL"})
    EXPECT_EQ(_lopen(name, OF_READ), HFILE_ERROR) << name;
}

}  // namespace
