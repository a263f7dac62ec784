// The list's file "liste.dat": its exact bytes, reading damaged files, and never losing a list
// that was saved before: not to a damaged file, a file that is no file, or another game saving
// the same list. (What only POSIX file systems have, permissions, other users, pipes and links,
// is in file_linux_test.cpp.)

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "highscore/highscore_list.h"
#include "platform/store/store.h"
#include "tests/highscore/file_fixture.h"

namespace {

namespace fs = std::filesystem;
using paare::test::AheadOfDefaults;
using paare::test::Complete;
using paare::test::DefaultFile;
using paare::test::Defaults;
using paare::test::EntryList;
using paare::test::FileOf;
using paare::test::FileTest;
using paare::test::Text;
using paare::test::ThenDefaults;

TEST_F(FileTest, WithoutAFileTheDefaultsAreWrittenAndHidden) {
  THighscoreList list;
  EXPECT_EQ(OnDisk(), DefaultFile());
  EXPECT_EQ(OnDisk().size(), 160u);
  if (AttributesWork()) {
    EXPECT_TRUE(Hidden());
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"liste.dat"});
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

// Files as this game and its Windows version write them, and as other tools save them again:
// every one reads exactly as it always did, and is written back byte for byte as the game
// writes it.
TEST_F(FileTest, FilesTheGameWroteReadAsTheyAlwaysDid) {
  const struct {
    const char* what;
    EntryList entries;  // ascending, as the game writes them
  } lists[] = {
      {"the defaults", Defaults()},
      {"Windows-1252 names",
       {{"M\xfcller", 31},
        {"\xc4\xd6\xdc\xdf", 32},
        {"\x80\xff", 33},
        {"Z", 40},
        {"Y", 41},
        {"X", 42},
        {"W", 43},
        {"V", 44},
        {"U", 45},
        {"T", 46}}},
      {"names of nine characters and empty names",
       {{"NEUNZEICH", 1},
        {"", 2},
        {"ABCDEFGHI", 3},
        {"", 4},
        {"123456789", 5},
        {"", 6},
        {"A", 7},
        {"", 8},
        {"ZZZZZZZZZ", 9},
        {"", 10}}},
      {"negative, zero and equal times",
       {{"MINUS", -99999999},
        {"NEG", -5},
        {"ZERO", 0},
        {"NULL", 0},
        {"A", 0},
        {"B", 7},
        {"C", 7},
        {"D", 99999},
        {"E", 999999999},
        {"F", 999999999}}},
  };
  const struct {
    const char* what;
    std::string (*variant)(const std::string& file);
  } variants[] = {
      {"as written", [](const std::string& file) { return file; }},
      {"LF line ends",
       [](const std::string& file) {
         std::string lf;
         for (char c : file)
           if (c != '\r') lf += c;
         return lf;
       }},
      {"no trailer", [](const std::string& file) { return file.substr(0, file.size() - 10); }},
      {"no line end after the last time",
       [](const std::string& file) { return file.substr(0, file.size() - 12); }},
      {"something else after the last time",
       [](const std::string& file) {
         return file.substr(0, file.size() - 10) + "anything\r\n\x01\x02";
       }},
  };
  for (const auto& list : lists) {
    for (const auto& variant : variants) {
      SCOPED_TRACE(std::string(list.what) + ", " + variant.what);
      dir.Write("liste.dat", variant.variant(FileOf(list.entries)));
      testing::internal::CaptureStderr();
      THighscoreList read;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(Entries(read), Text(list.entries));
      EXPECT_EQ(OnDisk(), FileOf(list.entries));
      // They read cleanly: no copy is kept.
      EXPECT_EQ(Names(), std::vector<std::string>{"liste.dat"});
    }
  }
}

// Reading stops at the first line that cannot be read whole, or at a time line without digits;
// the entries read cleanly before it keep their values, and the entry at which it stopped and all
// after it are the defaults of their ranks, exactly as if the file had ended there. Before the
// list is written back, the file is kept as it was, beside it, and one line on standard error
// says where; an empty file holds nothing to keep.
TEST_F(FileTest, ADamagedFileGivesTheDefaultsFromThePointOfDamageAndIsKept) {
  const struct {
    const char* what;
    std::string file;
    std::string entries;  // after reading and sorting
    int damaged_from;     // 0: the file read cleanly
  } cases[] = {
      {"an empty file", "", ThenDefaults({}), 1},
      {"ends after the third time line", "A\r\n30\r\nB\r\n10\r\nC\r\n20\r\n",
       ThenDefaults({{"B", 10}, {"C", 20}, {"A", 30}}), 4},
      {"ends after a name line", "A\r\n30\r\nB\r\n", ThenDefaults({{"A", 30}}), 2},
      {"ends inside the second name", "A\r\n30\r\nB", ThenDefaults({{"A", 30}}), 2},
      {"a twelve-character name at rank 2", "A\r\n10\r\nZWOELFZEICHE\r\n20\r\nC\r\n30\r\n",
       ThenDefaults({{"A", 10}}), 2},
      {"a name of nine letters and ten bytes at rank 2 (an umlaut in UTF-8)",
       "A\r\n10\r\nM\xc3\xbcLLERMANN\r\n20\r\n", ThenDefaults({{"A", 10}}), 2},
      {"a ten-digit time at rank 2", "A\r\n10\r\nB\r\n1234567890\r\nC\r\n30\r\n",
       ThenDefaults({{"A", 10}}), 2},
      {"carriage returns alone as line ends", "ANNA\r10\rBERT\r20\rchecksumme", ThenDefaults({}),
       1},
      {"nothing but NUL bytes", std::string(300, '\0'), ThenDefaults({}), 1},
      {"nothing but empty lines", std::string(40, '\n'), ThenDefaults({}), 1},
      {"digits followed by letters", "A\r\n12abc\r\n", ThenDefaults({{"A", 12}}), 2},
      {"a time line of letters only", "A\r\n10\r\nB\r\nabc\r\n", ThenDefaults({{"A", 10}}), 2},
      {"a time line of a sign only", "A\r\n-\r\n", ThenDefaults({}), 1},
      {"an empty time line", "A\r\n10\r\nB\r\n\r\nC\r\n30\r\n", ThenDefaults({{"A", 10}}), 2},
      {"a blank, a minus sign and digits", "A\r\n -7\r\n", ThenDefaults({{"A", -7}}), 2},
      {"LF line ends", "A\n30\nB\n10\n", ThenDefaults({{"B", 10}, {"A", 30}}), 3},
      {"times that outrank the defaults after them", "A\r\n145\r\nB\r\n141\r\n",
       Text({{"B", 141},
             {"- Leer -", 142},
             {"- Leer -", 143},
             {"- Leer -", 144},
             {"A", 145},
             {"- Leer -", 145},
             {"- Leer -", 146},
             {"- Leer -", 147},
             {"- Leer -", 148},
             {"- Leer -", 149}}),
       3},
  };
  const std::string kept = KeptName();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("liste.dat", c.file);
    testing::internal::CaptureStderr();
    THighscoreList list;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Entries(list), c.entries);
    EXPECT_EQ(OnDisk(), Written(list));
    if (c.file.empty()) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(Names(), std::vector<std::string>{"liste.dat"});
      continue;
    }
    EXPECT_EQ(said, "paare: liste.dat did not read cleanly from rank " +
                        std::to_string(c.damaged_from) + " on; what it held is kept in " + kept +
                        "\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"liste.dat", kept}));
    const auto copy = dir.Read(kept);
    EXPECT_EQ(std::string(copy.begin(), copy.end()), c.file);
    fs::remove(dir.path() / kept);
  }
}

TEST_F(FileTest, AnEmptyFileBecomesTheDefaultList) {
  dir.Write("liste.dat", "");
  THighscoreList list;
  EXPECT_EQ(OnDisk(), DefaultFile());
  // And a damaged list never keeps a player from the list: a round of 139 s still ranks.
  EXPECT_EQ(list.Insert(139), 1);
}

// A copy kept before never gives way to a later one; and a list that is the game's own writing
// again (after the first start) gets no copy.
TEST_F(FileTest, AnEarlierKeptCopyIsNeverOverwritten) {
  const std::string kept = KeptName();
  dir.Write(kept, "an earlier copy");
  const std::string damaged = "ANNA\r10\rBERT\r20\rchecksumme";
  dir.Write("liste.dat", damaged);
  { THighscoreList list; }
  { THighscoreList again; }
  dir.Write("liste.dat", damaged + " ");
  testing::internal::CaptureStderr();
  { THighscoreList third; }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "paare: liste.dat did not read cleanly from rank 1 on; what it held is kept in " +
                kept + "-3\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"liste.dat", kept, kept + "-2", kept + "-3"}));
  const auto bytes = [&](const std::string& name) {
    const auto read = dir.Read(name);
    return std::string(read.begin(), read.end());
  };
  EXPECT_EQ(bytes(kept), "an earlier copy");
  EXPECT_EQ(bytes(kept + "-2"), damaged);
  EXPECT_EQ(bytes(kept + "-3"), damaged + " ");
}

// A list damaged while the game runs is kept too, before the save at the end of name entry
// replaces it; the new entry is saved into what could be read of it.
TEST_F(FileTest, AListDamagedWhileTheGameRunsIsKeptBeforeTheNextSave) {
  dir.Write("liste.dat", FileOf(Complete({{"ALT", 50}})));
  THighscoreList list;
  const std::string damaged = "ALT\r\n50\r\nDURCHEINANDER\r\n";
  dir.Write("liste.dat", damaged);
  list.Insert(20);
  list.SetName("NEU");
  testing::internal::CaptureStderr();
  list.Save();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "paare: liste.dat did not read cleanly from rank 2 on; what it held is kept in " +
                KeptName() + "\n");
  const auto copy = dir.Read(KeptName());
  EXPECT_EQ(std::string(copy.begin(), copy.end()), damaged);
  EXPECT_EQ(Entries(list), Text({{"NEU", 20},
                                 {"ALT", 50},
                                 {"- Leer -", 141},
                                 {"- Leer -", 142},
                                 {"- Leer -", 143},
                                 {"- Leer -", 144},
                                 {"- Leer -", 145},
                                 {"- Leer -", 146},
                                 {"- Leer -", 147},
                                 {"- Leer -", 148}}));
  EXPECT_EQ(OnDisk(), Written(list));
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

TEST_F(FileTest, HighBytesAndNulBytesInNamesAreKeptAsBytes) {
  std::string file = "M\xfcller\r\n5\r\nA";
  file += '\0';
  file += "B\r\n6\r\n";
  dir.Write("liste.dat", file);
  THighscoreList list;
  EXPECT_EQ(std::string(list.Names[0]), "M\xfcller");
  EXPECT_EQ(std::string(list.Names[1]), "A");  // the name ends at its NUL byte
  EXPECT_EQ(list.Times[1], 6);
}

// Something of the list's name that is no file is not read, not waited on, and left alone; the
// game plays with the defaults and says on standard error that it could not save.
TEST_F(FileTest, WhatIsNoFileIsNeitherReadNorReplaced) {
  const struct {
    const char* what;
    void (*make)(const std::string& path);
    bool (*still)(const fs::path& path);
  } cases[] = {
      {"a folder", [](const std::string& path) { fs::create_directory(path); },
       [](const fs::path& path) { return fs::is_directory(path) && fs::is_empty(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(dir.File("liste.dat"));
    testing::internal::CaptureStderr();
    THighscoreList list;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Entries(list), Text(Defaults()));
    EXPECT_TRUE(c.still(dir.path() / "liste.dat"));
    EXPECT_EQ(Names(), std::vector<std::string>{"liste.dat"});
    EXPECT_EQ(said, "paare: liste.dat not saved: it exists but cannot be read\n");
    fs::remove(dir.path() / "liste.dat");
  }
}

// (The browser's files have no marks at all.)
#if !defined(__EMSCRIPTEN__)
TEST_F(FileTest, EverySaveHidesTheFileAgain) {
  if (!AttributesWork()) GTEST_SKIP() << "no user extended attributes on this file system";
  THighscoreList list;
  SetFileAttributesA("liste.dat", FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(Hidden());
  list.Save();
  EXPECT_TRUE(Hidden());
}
#endif

// Two games on one list: each saves what the file holds by then, with its own new entries placed
// by the rule of every new time, so that neither loses what the other saved.
TEST_F(FileTest, TwoGamesOnOneListLoseNothing) {
  const struct {
    const char* what;
    EntryList other;  // what the other game adds and saves, in this order
    EntryList own;    // what this game adds and saves afterwards
    std::string file;
  } cases[] = {
      {"the other game was slower",
       {{"BBB", 60}},
       {{"AAA", 50}},
       AheadOfDefaults({{"AAA", 50}, {"BBB", 60}})},
      {"the other game was faster",
       {{"BBB", 40}},
       {{"AAA", 50}},
       AheadOfDefaults({{"BBB", 40}, {"AAA", 50}})},
      {"equal times: the later save ranks after",
       {{"BBB", 50}},
       {{"AAA", 50}},
       AheadOfDefaults({{"BBB", 50}, {"AAA", 50}})},
      {"several entries on both sides",
       {{"B1", 30}, {"B2", 70}},
       {{"A1", 50}, {"A2", 10}},
       AheadOfDefaults({{"A2", 10}, {"B1", 30}, {"A1", 50}, {"B2", 70}})},
      {"the other game filled the list",
       {{"B0", 1},
        {"B1", 2},
        {"B2", 3},
        {"B3", 4},
        {"B4", 5},
        {"B5", 6},
        {"B6", 7},
        {"B7", 8},
        {"B8", 9},
        {"B9", 10}},
       {{"AAA", 50}},
       Text({{"B0", 1},
             {"B1", 2},
             {"B2", 3},
             {"B3", 4},
             {"B4", 5},
             {"B5", 6},
             {"B6", 7},
             {"B7", 8},
             {"B8", 9},
             {"B9", 10}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir.path() / "liste.dat");
    THighscoreList own;  // both games start before either saves an entry
    THighscoreList other;
    for (const auto& [name, time] : c.other) {
      other.Insert(time);
      other.SetName(name.c_str());
      other.Save();
    }
    for (const auto& [name, time] : c.own) {
      own.Insert(time);
      own.SetName(name.c_str());
      own.Save();
    }
    EXPECT_EQ(Entries(own), c.file);
    THighscoreList reread;
    EXPECT_EQ(Entries(reread), c.file);
  }
}

// The other game's entries are kept also when this game saves with no new entry, and a game alone
// keeps writing exactly what it holds.
TEST_F(FileTest, ASaveWithoutNewEntriesKeepsWhatAnotherGameSaved) {
  THighscoreList own;
  THighscoreList other;
  other.Insert(60);
  other.SetName("BBB");
  other.Save();
  own.Save();
  EXPECT_EQ(OnDisk(), FileOf({{"BBB", 60},
                              {"- Leer -", 140},
                              {"- Leer -", 141},
                              {"- Leer -", 142},
                              {"- Leer -", 143},
                              {"- Leer -", 144},
                              {"- Leer -", 145},
                              {"- Leer -", 146},
                              {"- Leer -", 147},
                              {"- Leer -", 148}}));
  // From here on this game alone: its list is written as it stands, equal times and all.
  own.Insert(60);
  own.SetName("AAA");
  own.Save();
  EXPECT_EQ(OnDisk().substr(0, 18), "BBB\r\n60\r\nAAA\r\n60\r\n");
}

// (In the browser no other program in the page holds a lock: another game there is another tab,
// whose hold the end-to-end test of two tabs checks.)
#if !defined(__EMSCRIPTEN__)
// Another program that holds the list's lock for longer than a save takes does not hold up the
// start: the list is read without the lock and not written back (it stays byte for byte as it
// was) until the next save, which waits for the lock as long as any save does.
TEST_F(FileTest, AListLockedByAnotherProgramIsReadButNotWrittenAtStart) {
  EntryList entries = Complete({{"LANGSAM", 90}});
  std::swap(entries[0], entries[9]);  // out of order: the start would write it back sorted
  const std::string file = FileOf(entries);
  dir.Write("liste.dat", file);
  std::optional<store::Lock> other(std::in_place, "liste.dat");
  ASSERT_TRUE(other->held());
  testing::internal::CaptureStderr();
  THighscoreList list;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "paare: liste.dat not saved: locked by another program\n");
  EXPECT_EQ(Entries(list), ThenDefaults({{"LANGSAM", 90}}));
  EXPECT_EQ(OnDisk(), file);
  other.reset();
  list.Insert(60);
  list.SetName("NEU");
  list.Save();
  EntryList saved = {{"NEU", 60}, {"LANGSAM", 90}};
  for (int time = 141; time <= 148; ++time)
    saved.emplace_back("- Leer -", time);
  EXPECT_EQ(OnDisk(), FileOf(saved));
}
#endif

// What saves that never finished left beside the list goes at start, one line on standard error
// for each; files of every other name stay.
TEST_F(FileTest, LeftoversOfUnfinishedSavesGoAtStart) {
  const std::vector<std::string> others = {"liste.dat.XXXXXX", "liste.dat.bak", "liste.dat.tmp-abc",
                                           "liste.dat.beschaedigt-20240101-120000"};
  for (const auto& name : others)
    dir.Write(name, "precious");
  dir.Write("liste.dat.tmp-k3v9q0zt", "LANGSAM\r\n9");
  testing::internal::CaptureStderr();
  THighscoreList list;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "paare: removed liste.dat.tmp-k3v9q0zt, left behind by a save that did not finish\n");
  std::vector<std::string> left = others;
  left.push_back("liste.dat");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Names(), left);
}

}  // namespace
