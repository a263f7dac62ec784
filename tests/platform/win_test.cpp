// The Windows base services on Linux.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win/winapi.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

class WinTest : public HeadlessTest {};

TEST_F(WinTest, CurrentDirectoryFitsOrTellsTheSizeNeeded) {
  const std::string cwd = std::filesystem::current_path().string();
  char buffer[4096];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), cwd.size());
  EXPECT_EQ(std::string(buffer), cwd);
  // Exactly too small by the NUL: nothing written, the size with the NUL returned.
  char small[8];
  std::memset(small, 'x', sizeof small);
  const DWORD needed = GetCurrentDirectoryA(static_cast<DWORD>(cwd.size()), small);
  EXPECT_EQ(needed, cwd.size() + 1);
  EXPECT_EQ(small[0], 'x');
}

TEST_F(WinTest, BackslashesSeparateDirectories) {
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
TEST_F(WinTest, ReportedDirectoryKeepsItsBackslashes) {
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
TEST_F(WinTest, RootDirectoryTakesTheGamesSeparator) {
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

TEST_F(WinTest, HiddenAttributeRoundTrip) {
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

TEST_F(WinTest, AttributesOfMissingFilesAndDirectories) {
  EXPECT_EQ(SetFileAttributesA("fehlt.dat", FILE_ATTRIBUTE_NORMAL), kFalse);
  EXPECT_EQ(GetFileAttributesA("fehlt.dat"), INVALID_FILE_ATTRIBUTES);
  std::filesystem::create_directory(dir.path() / "liste.dat");
  EXPECT_EQ(GetFileAttributesA("liste.dat") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(WinTest, FormattedTextAsWindowsFormatsIt) {
  const struct {
    const char* expected;
    int value;
  } hex[] = {
      {"Directxfehlernummer: (8876021c)\n", static_cast<int>(0x8876021C)},
      {"Directxfehlernummer: (00000001)\n", 1},
      {"Directxfehlernummer: (ffffffff)\n", -1},
  };
  char buffer[256];
  for (const auto& c : hex) {
    const int n = wsprintfA(buffer, "Directxfehlernummer: (%08lx)\n", c.value);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
  }
  wsprintfA(buffer, "%d|%5d|%-5d|%05d|%u|%X|%#x|%c|%s|%.2s|%%", -42, 7, 7, -7, 3000000000u, 255,
            255, 'A', "Zeit", "Paare");
  EXPECT_STREQ(buffer, "-42|    7|7    |-0007|3000000000|FF|0xff|A|Zeit|Pa|%");
}

TEST_F(WinTest, FormattedTextStaysInsideItsBuffer) {
  char buffer[8];
  EXPECT_EQ(wnsprintfA(buffer, sizeof buffer, "%s", "Speicher von Grafikkarte zu gering."), 7);
  EXPECT_STREQ(buffer, "Speiche");
  std::string big(5000, 'a');
  std::string out(2000, '\0');
  EXPECT_EQ(wsprintfA(out.data(), "%s", big.c_str()), 1024);
}

TEST_F(WinTest, SleepAndClocksRunOnTheHost) {
  const std::int64_t before = machine.NowMs();
  Sleep(50);
  EXPECT_EQ(machine.NowMs(), before + 50);
  EXPECT_EQ(GetTickCount(), static_cast<DWORD>(before + 50));
  machine.SetWallSeconds(1);
  EXPECT_EQ(CurrentTimeSeconds(), 1);
  machine.Advance(2000);
  EXPECT_EQ(CurrentTimeSeconds(), 3);
}

TEST_F(WinTest, SoundIsStartedFromAFileAndSilentWithoutDevice) {
  EXPECT_EQ(PlaySoundA("jingle.wav", nullptr, SND_FILENAME | SND_ASYNC), kTrue);
  ASSERT_EQ(machine.sounds.size(), 1u);
  EXPECT_EQ(machine.sounds[0], "jingle.wav");
  EXPECT_EQ(PlaySoundA("SystemStart", nullptr, SND_ASYNC), kFalse);  // no aliases here
  machine.sound_device = false;
  EXPECT_EQ(PlaySoundA("jingle.wav", nullptr, SND_FILENAME | SND_ASYNC), kFalse);
}

TEST_F(WinTest, DebugOutputReachesTheHost) {
  OutputDebugStringA("lock resource failed\n");
  ASSERT_EQ(machine.debug_lines.size(), 1u);
  EXPECT_EQ(machine.debug_lines[0], "lock resource failed\n");
}

class ResourceTest : public WinTest {
 protected:
  ~ResourceTest() override { win::ClearModuleResources(); }
};

TEST_F(ResourceTest, TheGameHasNoResources) {
  EXPECT_EQ(FindResourceA(nullptr, "karte.bmp", RT_BITMAP), nullptr);
}

TEST_F(ResourceTest, ResourcesAreFoundByNameAndTypeAndLocked) {
  win::AddModuleResource("KARTE.BMP", RT_BITMAP, {1, 2, 3});
  win::AddModuleResource("sperre.bmp", RT_BITMAP, {9}, /*lockable=*/false);
  HRSRC found = FindResourceA(nullptr, "karte.bmp", RT_BITMAP);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "karte.bmp", MakeIntResourceA(10)), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, found), 3u);
  auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, found)));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[2], 3);
  HRSRC locked_out = FindResourceA(nullptr, "sperre.bmp", RT_BITMAP);
  ASSERT_NE(locked_out, nullptr);
  EXPECT_EQ(LockResource(LoadResource(nullptr, locked_out)), nullptr);
}

TEST_F(WinTest, RawReadsGiveTheFilesFirstBytes) {
  dir.Write("kurz.bmp", std::vector<std::uint8_t>{1, 2, 3, 4, 5});
  const HFILE file = _lopen("kurz.bmp", OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  std::uint8_t buffer[14] = {};
  EXPECT_EQ(_lread(file, buffer, 3), 3u);
  EXPECT_EQ(_lread(file, buffer, 14), 2u);  // what is left
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(_lread(file, buffer, 14), 0u);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(_lopen("fehlt.bmp", OF_READ), HFILE_ERROR);
  std::filesystem::create_directory(dir.path() / "ordner.bmp");
  EXPECT_EQ(_lopen("ordner.bmp", OF_READ), HFILE_ERROR);
  // Neither a pipe (which would make the open wait for a writer) nor a device.
  ASSERT_EQ(mkfifo(dir.File("rohr.bmp").c_str(), 0600), 0);
  EXPECT_EQ(_lopen("rohr.bmp", OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen("/dev/zero", OF_READ), HFILE_ERROR);
}

}  // namespace
