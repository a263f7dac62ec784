// The list's file "liste.dat": its exact bytes, reading damaged files, and never losing a list
// that was saved before.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "highscore/highscore_list.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

std::string DefaultFile() {
  std::string bytes;
  for (int i = 0; i < 10; ++i)
    bytes += "- Leer -\r\n" + std::to_string(140 + i) + "\r\n";
  return bytes + "checksumme";
}

class FileTest : public HeadlessTest {
 protected:
  std::string OnDisk() {
    const auto bytes = dir.Read("liste.dat");
    return std::string(bytes.begin(), bytes.end());
  }

  static std::string Entries(const THighscoreList& list) {
    std::string out;
    for (int i = 0; i < 10; ++i) {
      out += std::string(list.Names[i]) + "=" + std::to_string(list.Times[i]) + (i < 9 ? "|" : "");
    }
    return out;
  }

  bool Hidden() {
    char value[16] = {};
    return getxattr(dir.File("liste.dat").c_str(), "user.DOSATTRIB", value, sizeof value - 1) > 0 &&
           std::string(value) == "0x2";
  }

  bool XattrsWork() {
    const std::string probe = dir.Write("probe", "x");
    const bool works = setxattr(probe.c_str(), "user.paare-probe", "1", 1, 0) == 0;
    std::filesystem::remove(probe);
    return works;
  }
};

TEST_F(FileTest, WithoutAFileTheDefaultsAreWrittenAndHidden) {
  THighscoreList list;
  EXPECT_EQ(OnDisk(), DefaultFile());
  EXPECT_EQ(OnDisk().size(), 160u);
  if (XattrsWork()) {
    EXPECT_TRUE(Hidden());
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "liste.dat.tmp"));
}

TEST_F(FileTest, ASavedListReadsBackWhole) {
  {
    THighscoreList list;
    list.Insert(12);
    list.SetName("NEUNZEICH");  // nine characters
    list.Insert(13);
    list.SetName("");
    list.Insert(99);
    list.SetName("X\xe9");
    list.Save();
  }
  THighscoreList again;
  EXPECT_EQ(Entries(again),
            "NEUNZEICH=12|=13|X\xe9=99|- Leer -=140|- Leer -=141|- Leer -=142|- Leer -=143|"
            "- Leer -=144|- Leer -=145|- Leer -=146");
}

TEST_F(FileTest, ReadingFollowsTheLineRules) {
  const std::string blank_entries = "=0|=0|=0|=0|=0|=0|=0";
  const struct {
    const char* what;
    std::string file;
    std::string entries;  // after reading and sorting
  } cases[] = {
      {"empty file", "", "=0|=0|=0|=0|=0|=0|=0|=0|=0|=0"},
      {"ends after the third time line", "A\r\n30\r\nB\r\n10\r\nC\r\n20\r\n",
       blank_entries + "|B=10|C=20|A=30"},
      {"a twelve-character name at rank 2", "A\r\n10\r\nZWOELFZEICHE\r\n20\r\nC\r\n30\r\n",
       "ZWOELFZEI=0|=0|=0|=0|=0|=0|=0|=0|=0|A=10"},
      {"digits followed by letters", "A\r\n12abc\r\n", "=0|=0|=0|=0|=0|=0|=0|=0|=0|A=12"},
      {"letters only", "A\r\nabc\r\n", "A=0|=0|=0|=0|=0|=0|=0|=0|=0|=0"},
      {"a blank, a minus sign and digits", "A\r\n -7\r\n", "A=-7|=0|=0|=0|=0|=0|=0|=0|=0|=0"},
      {"LF line ends", "A\n30\nB\n10\n", "=0|=0|=0|=0|=0|=0|=0|=0|B=10|A=30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("liste.dat", c.file);
    THighscoreList list;
    EXPECT_EQ(Entries(list), c.entries);
  }
}

TEST_F(FileTest, EmptyFileIsRewrittenAsTenEmptyEntries) {
  dir.Write("liste.dat", "");
  THighscoreList list;
  std::string expected;
  for (int i = 0; i < 10; ++i)
    expected += "\r\n0\r\n";
  expected += "checksumme";
  EXPECT_EQ(OnDisk(), expected);
  EXPECT_EQ(OnDisk().size(), 60u);
}

TEST_F(FileTest, NegativeTimeIsWrittenBackWithoutTheBlank) {
  dir.Write("liste.dat", "A\r\n -7\r\n");
  THighscoreList list;
  EXPECT_EQ(OnDisk().substr(0, 7), "A\r\n-7\r\n");
}

TEST_F(FileTest, TimesOutOfOrderAreSortedAndWrittenBackSorted) {
  std::string file;
  for (int i = 0; i < 10; ++i)
    file += "N" + std::to_string(i) + "\r\n" + std::to_string(90 - i) + "\r\n";
  dir.Write("liste.dat", file + "checksumme");
  THighscoreList list;
  EXPECT_EQ(list.Times[0], 81);
  EXPECT_EQ(std::string(list.Names[0]), "N9");
  EXPECT_EQ(OnDisk().substr(0, 8), "N9\r\n81\r\n");
}

TEST_F(FileTest, WhatFollowsTheTenthTimeIsNotRead) {
  const std::string body = DefaultFile().substr(0, 150);
  for (const std::string& tail :
       {std::string(), std::string("anything else\r\n\x01\x02"), std::string("checksumme")}) {
    dir.Write("liste.dat", body + tail);
    THighscoreList list;
    EXPECT_EQ(OnDisk(), DefaultFile());
  }
}

TEST_F(FileTest, HighBytesAndNulBytesInNamesAreKeptAsBytes) {
  std::string file = "M\xfcller\r\n5\r\nA";
  file += '\0';
  file += "B\r\n6\r\n";
  dir.Write("liste.dat", file);
  THighscoreList list;
  EXPECT_EQ(std::string(list.Names[8]), "M\xfcller");
  EXPECT_EQ(std::string(list.Names[9]), "A");  // the name ends at its NUL byte
  EXPECT_EQ(list.Times[9], 6);
}

TEST_F(FileTest, ADirectoryNamedLikeTheListIsLeftAlone) {
  std::filesystem::create_directory(dir.path() / "liste.dat");
  THighscoreList list;
  EXPECT_EQ(Entries(list).substr(0, 13), "- Leer -=140|");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "liste.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "liste.dat.tmp"));
}

TEST_F(FileTest, APipeNamedLikeTheListIsNotWaitedOn) {
  ASSERT_EQ(mkfifo(dir.File("liste.dat").c_str(), 0600), 0);
  THighscoreList list;
  EXPECT_EQ(Entries(list).substr(0, 13), "- Leer -=140|");
  EXPECT_EQ(OnDisk(), DefaultFile());  // the pipe was replaced by the list
}

TEST_F(FileTest, UnreadableFileCountsAsMissing) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  dir.Write("liste.dat", "A\r\n1\r\n");
  std::filesystem::permissions(dir.path() / "liste.dat", std::filesystem::perms::none);
  THighscoreList list;
  EXPECT_EQ(Entries(list).substr(0, 13), "- Leer -=140|");
}

TEST_F(FileTest, ReadOnlyDirectoryWritesNothingAndKeepsTheList) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into every directory";
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  THighscoreList list;
  list.Insert(7);
  list.Save();
  EXPECT_EQ(list.Times[0], 7);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "liste.dat"));
}

TEST_F(FileTest, ListThatCannotBeWrittenLeavesTheFileAndTheListAlone) {
  // What cannot be created here stands for a directory without write access (which root, who
  // runs CI, would write into all the same).
  THighscoreList list;
  const auto before = dir.Read("liste.dat");
  std::filesystem::create_directory(dir.path() / "liste.dat.tmp");
  list.Insert(7);
  list.Save();
  EXPECT_EQ(list.Times[0], 7);
  EXPECT_EQ(dir.Read("liste.dat"), before);
}

TEST_F(FileTest, WriteFailureHalfWayLeavesThePreviousFileByteForByte) {
  THighscoreList list;
  list.Insert(42);
  list.SetName("VORHER");
  list.Save();
  const auto before = dir.Read("liste.dat");

  list.Insert(41);
  list.SetName("NACHHER");
  // The disk "fills up" 50 bytes into the new list.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit small{50, limit.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  list.Save();
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(dir.Read("liste.dat"), before);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "liste.dat.tmp"));
  THighscoreList reread;
  EXPECT_EQ(std::string(reread.Names[0]), "VORHER");
}

TEST_F(FileTest, EverySaveHidesTheFileAgain) {
  if (!XattrsWork()) GTEST_SKIP() << "no user extended attributes here";
  THighscoreList list;
  SetFileAttributesA("liste.dat", FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(Hidden());
  list.Save();
  EXPECT_TRUE(Hidden());
}

}  // namespace
