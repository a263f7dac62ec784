// The Windows base services the game calls, on every system.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win/winapi.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

// Runs the Windows base calls against the headless host. Files and attributes live in the
// temporary directory that the fixture makes current, so bare names resolve there. Sleep, clocks,
// sound and debug text go to the fixture's machine, whose state the tests read back. Module
// resources are kept outside that machine, so the resource tests use a fixture of their own that
// clears them.
class WinTest : public HeadlessTest {};

TEST_F(WinTest, CurrentDirectoryFitsOrTellsTheSizeNeeded) {
  const std::string cwd = std::filesystem::current_path().string();
  char buffer[4096];
  // On success the result leaves out the NUL, on failure it counts it: a 20-character directory
  // gives 20 when it fits, and 21 when the size passed is 20. A result below the size passed
  // therefore means success.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), cwd.size());
  EXPECT_EQ(std::string(buffer), cwd);
  // Exactly too small by the NUL: nothing written, the size with the NUL returned.
  char small[8];
  std::memset(small, 'x', sizeof small);
  const DWORD needed = GetCurrentDirectoryA(static_cast<DWORD>(cwd.size()), small);
  EXPECT_EQ(needed, cwd.size() + 1);
  EXPECT_EQ(small[0], 'x');
}

TEST_F(WinTest, AttributesOfMissingFilesAndDirectories) {
  EXPECT_EQ(SetFileAttributesA("fehlt.dat", FILE_ATTRIBUTE_NORMAL), kFalse);
  // This value has every bit set, so a caller must compare with it before testing a single bit;
  // otherwise a missing file looks hidden.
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
    // The "l" has to mean 32 bits, as on Windows. Where long has 64 bits, -1 could otherwise come
    // out as sixteen f's instead of eight.
    const int n = wsprintfA(buffer, "Directxfehlernummer: (%08lx)\n", c.value);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
  }
  // The sign counts towards the width and stands before the zeros, so -7 in %05d gives -0007.
  // 3000000000 is above the signed 32-bit range and shows that %u stays unsigned; %.2s cuts
  // "Paare" to "Pa".
  wsprintfA(buffer, "%d|%5d|%-5d|%05d|%u|%X|%#x|%c|%s|%.2s|%%", -42, 7, 7, -7, 3000000000u, 255,
            255, 'A', "Zeit", "Paare");
  EXPECT_STREQ(buffer, "-42|    7|7    |-0007|3000000000|FF|0xff|A|Zeit|Pa|%");
}

TEST_F(WinTest, FormattedTextStaysInsideItsBuffer) {
  char buffer[8];
  // Seven characters and the NUL fill the eight bytes. The result is the count stored, not the
  // full length that snprintf would report.
  EXPECT_EQ(wnsprintfA(buffer, sizeof buffer, "%s", "Speicher von Grafikkarte zu gering."), 7);
  EXPECT_STREQ(buffer, "Speiche");
  std::string big(5000, 'a');
  std::string out(2000, '\0');
  // wsprintfA is told no buffer size, so its own limit of 1024 characters is what ends the 5000
  // letters here.
  EXPECT_EQ(wsprintfA(out.data(), "%s", big.c_str()), 1024);
}

TEST_F(WinTest, SleepAndClocksRunOnTheHost) {
  const std::int64_t before = machine.NowMs();
  Sleep(50);
  // Sleep moves the machine's clock by exactly the time asked for, which is why equality can be
  // tested. GetTickCount reads the same clock cut to 32 bits.
  EXPECT_EQ(machine.NowMs(), before + 50);
  EXPECT_EQ(GetTickCount(), static_cast<DWORD>(before + 50));
  machine.SetWallSeconds(1);
  EXPECT_EQ(CurrentTimeSeconds(), 1);
  // The wall clock runs along with the machine's: second 1 plus 2000 ms is second 3.
  machine.Advance(2000);
  EXPECT_EQ(CurrentTimeSeconds(), 3);
}

TEST_F(WinTest, SoundIsStartedFromAFileAndSilentWithoutDevice) {
  // No such file is written in this test: success means that the host took the name, not that a
  // sound was read.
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
  // Without this, karte.bmp from one test could still be found in the next, and
  // TheGameHasNoResources would depend on the order of the tests.
  ~ResourceTest() override { win::ClearModuleResources(); }
};

TEST_F(ResourceTest, TheGameHasNoResources) {
  EXPECT_EQ(FindResourceA(nullptr, "karte.bmp", RT_BITMAP), nullptr);
}

TEST_F(ResourceTest, ResourcesAreFoundByNameAndTypeAndLocked) {
  win::AddModuleResource("KARTE.BMP", RT_BITMAP, {1, 2, 3});
  win::AddModuleResource("sperre.bmp", RT_BITMAP, {9}, /*lockable=*/false);
  // Added in capitals and found in small letters: names match whatever their case, but the type
  // must match too.
  HRSRC found = FindResourceA(nullptr, "karte.bmp", RT_BITMAP);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "karte.bmp", MakeIntResourceA(10)), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, found), 3u);
  auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, found)));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[2], 3);
  // An unlockable resource is still found and loaded; only LockResource gives null, so a handle
  // from FindResourceA is no promise of bytes.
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
  // Reading goes on at byte 4 of five, so two of the 14 bytes asked for arrive, at the buffer's
  // start. At the end of the file the count is 0, which is not an error.
  EXPECT_EQ(_lread(file, buffer, 14), 2u);  // what is left
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(_lread(file, buffer, 14), 0u);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(_lopen("fehlt.bmp", OF_READ), HFILE_ERROR);
  std::filesystem::create_directory(dir.path() / "ordner.bmp");
  // On POSIX systems a plain open for reading accepts a directory, so it needs a refusal of its
  // own.
  EXPECT_EQ(_lopen("ordner.bmp", OF_READ), HFILE_ERROR);
  // A closed file is closed for good; the next open may take its number.
  EXPECT_EQ(_lread(file, buffer, 14), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lclose(file), HFILE_ERROR);
}

// Several files open at once are read each on its own, and one closed keeps the others open.
TEST_F(WinTest, RawReadsOfSeveralFilesAtOnce) {
  dir.Write("a.bmp", "AAAA");
  dir.Write("b.bmp", "BBBB");
  const HFILE a = _lopen("a.bmp", OF_READ);
  const HFILE b = _lopen("b.bmp", OF_READ);
  ASSERT_NE(a, HFILE_ERROR);
  ASSERT_NE(b, HFILE_ERROR);
  EXPECT_NE(a, b);
  char buffer[4] = {};
  EXPECT_EQ(_lread(a, buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "AA");
  EXPECT_EQ(_lclose(a), 0);
  EXPECT_EQ(_lread(b, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "BBBB");
  // The first handle was closed after two bytes. Opened again, the file must start at its first
  // byte, even if the handle has the same number as before.
  const HFILE again = _lopen("a.bmp", OF_READ);
  ASSERT_NE(again, HFILE_ERROR);
  EXPECT_EQ(_lread(again, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "AAAA");
  EXPECT_EQ(_lclose(again), 0);
  EXPECT_EQ(_lclose(b), 0);
}

// The game's list is hidden and shown again through the attributes, on every system.
TEST_F(WinTest, HiddenAttributeRoundTrip) {
  dir.Write("liste.dat", "x");
#if defined(__EMSCRIPTEN__)
  // The browser's files have no marks: hiding one fails, and it stays an ordinary file.
  EXPECT_NE(SetFileAttributesA("liste.dat", FILE_ATTRIBUTE_HIDDEN), kTrue);
  EXPECT_EQ(GetFileAttributesA("liste.dat"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  return;
#endif
  // This call is also the probe: where the file system cannot keep the mark, the test is skipped,
  // not failed.
  if (SetFileAttributesA("liste.dat", FILE_ATTRIBUTE_HIDDEN) != kTrue)
    GTEST_SKIP() << "no user extended attributes on this file system";
  const std::string full = dir.File("liste.dat");
  for (const char* name : {"liste.dat", full.c_str()}) {
    SCOPED_TRACE(name);
    // Only the hidden bit is tested, since a system may report other attributes beside it, as
    // Windows does with the archive bit.
    EXPECT_NE(GetFileAttributesA(name) & FILE_ATTRIBUTE_HIDDEN, 0u);
  }
  EXPECT_EQ(SetFileAttributesA("liste.dat", FILE_ATTRIBUTE_NORMAL), kTrue);
  EXPECT_EQ(GetFileAttributesA("liste.dat") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(GetFileAttributesA("liste.dat") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // Normal on a file that was never hidden succeeds too.
  EXPECT_EQ(SetFileAttributesA("liste.dat", FILE_ATTRIBUTE_NORMAL), kTrue);
}

}  // namespace
