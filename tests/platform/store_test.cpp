// The game's data files on every system: reading opens plain files only, a replacement leaves
// nothing but the file behind and never touches the files beside it, a file of several names
// keeps them, and a lock keeps a second holder out while the holder itself still reads and
// replaces the file.

#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using paare::test::ScopedCurrentDir;
using paare::test::TempDir;

class DataFileTest : public ::testing::Test {
 protected:
  DataFileTest() : cwd_(dir.path()) {}

  std::string Contents(const std::string& name) {
    const auto bytes = dir.Read(name);
    return std::string(bytes.begin(), bytes.end());
  }
  // The names in the folder, so that a test sees every file a replacement left behind.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Everything a reader gets from the file; "(not opened)" when it is not opened.
  static std::string ReadWhole(const std::string& name) {
    store::Reader file(name);
    if (!file.opened()) return "(not opened)";
    std::string text;
    char buffer[4];
    long got = 0;
    while ((got = file.Read(buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<std::size_t>(got));
    return got == 0 ? text : "(read failed)";
  }

  TempDir dir;

 private:
  ScopedCurrentDir cwd_;
};

TEST_F(DataFileTest, ReadingOpensPlainFilesOnly) {
  dir.Write("plain", "abcdefghij");
  fs::create_directory(dir.path() / "folder");
  using Outcome = store::Reader::Outcome;
  const struct {
    std::string name;
    Outcome outcome;
  } cases[] = {
      {"plain", Outcome::kOpened},      {dir.File("plain"), Outcome::kOpened},
      {"missing", Outcome::kMissing},   {"no-folder/missing", Outcome::kMissing},
      {"folder", Outcome::kUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store::Reader file(c.name);
    EXPECT_EQ(file.outcome(), c.outcome);
    char buffer[4];
    if (c.outcome != Outcome::kOpened) {
      EXPECT_EQ(file.Read(buffer, sizeof buffer), -1);
    }
  }
  EXPECT_EQ(ReadWhole("plain"), "abcdefghij");  // in pieces smaller than the file, to its end
}

TEST_F(DataFileTest, ANewFileIsMadeAndNothingElseIsLeft) {
  std::string why;
  ASSERT_TRUE(store::Replace("list", "new", &why)) << why;
  EXPECT_EQ(Contents("list"), "new");
  ASSERT_TRUE(store::Replace("list", "", &why)) << why;
  EXPECT_EQ(Contents("list"), "");
  ASSERT_TRUE(store::Replace("list", std::string(100000, 'x'), &why)) << why;
  EXPECT_EQ(Contents("list"), std::string(100000, 'x'));
  EXPECT_EQ(Names(), std::vector<std::string>{"list"});
}

TEST_F(DataFileTest, AFileInAFolderThatIsNotThereIsNotMade) {
  std::string why;
  EXPECT_FALSE(store::Replace("no-folder/list", "new", &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

// The new contents go into a file of a name no one can guess: files beside the list, whatever
// their names, keep their contents.
TEST_F(DataFileTest, TheFilesBesideTheFileAreNeverTouched) {
  dir.Write("list", "old");
  const std::vector<std::string> beside = {"list.tmp", "list.new", "list.XXXXXX", "list~",
                                           "list.bak"};
  for (const auto& name : beside)
    dir.Write(name, "precious");
  for (int i = 0; i < 3; ++i) {
    std::string why;
    ASSERT_TRUE(store::Replace("list", "new " + std::to_string(i), &why)) << why;
  }
  EXPECT_EQ(Contents("list"), "new 2");
  for (const auto& name : beside)
    EXPECT_EQ(Contents(name), "precious") << name;
  EXPECT_EQ(Names().size(), beside.size() + 1);
}

// A file of two names (a hard link) keeps both: it is written where it is, the shorter contents
// cutting off the rest.
// The browser's file system has no hard links, and no other program in the same page holds a
// lock: another game there is another tab, whose hold the end-to-end test of two tabs checks.
#if !defined(__EMSCRIPTEN__)
TEST_F(DataFileTest, AFileOfSeveralNamesKeepsThemAll) {
  dir.Write("list", "the old and longer contents");
  fs::create_hard_link("list", "other");
  std::string why;
  ASSERT_TRUE(store::Replace("list", "new", &why)) << why;
  EXPECT_EQ(Contents("list"), "new");
  EXPECT_EQ(Contents("other"), "new");
  EXPECT_TRUE(fs::equivalent("list", "other"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"list", "other"}));
}

#endif

TEST_F(DataFileTest, AFolderOfTheNameIsLeftAlone) {
  fs::create_directory("list");
  std::string why;
  EXPECT_FALSE(store::Replace("list", "new", &why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(fs::is_directory("list"));
  EXPECT_TRUE(fs::is_empty("list"));
  EXPECT_EQ(Names(), std::vector<std::string>{"list"});
}

TEST_F(DataFileTest, NothingIsLockedWhereThereIsNoFile) {
  fs::create_directory("folder");
  for (const char* name : {"missing", "folder"}) {
    store::Lock lock(name);
    EXPECT_FALSE(lock.held()) << name;
    EXPECT_FALSE(lock.busy()) << name;
  }
  EXPECT_FALSE(fs::exists("missing"));
}

#if !defined(__EMSCRIPTEN__)
// A second lock on the file (another game's) is kept out while the first is held, and given up
// after its wait; once the first ends, the file can be locked again.
TEST_F(DataFileTest, ALockKeepsASecondOneOutUntilItEnds) {
  dir.Write("list", "x");
  {
    store::Lock first("list");
    ASSERT_TRUE(first.held());
    store::Lock second("list", 30);
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.busy());
  }
  store::Lock again("list", 30);
  EXPECT_TRUE(again.held());
  EXPECT_FALSE(again.busy());
}

// The game holds the lock while it reads the list and while it saves it: the lock must never
// keep its own holder from the file's contents.
TEST_F(DataFileTest, TheLockHolderReadsAndReplacesTheFile) {
  dir.Write("list", "the old contents");
  fs::create_hard_link("list", "other");  // written in place, under the lock
  dir.Write("alone", "the old contents");
  for (const char* name : {"list", "alone"}) {
    SCOPED_TRACE(name);
    store::Lock lock(name);
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(ReadWhole(name), "the old contents");
    std::string why;
    ASSERT_TRUE(store::Replace(name, "new", &why)) << why;
    EXPECT_EQ(ReadWhole(name), "new");
  }
  EXPECT_EQ(Contents("other"), "new");
}
#endif

// --- keeping the old contents ---

// The time in a kept copy's name, as the player's clock shows it.
std::string LocalStamp(std::int64_t seconds) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&when));
  return stamp;
}

// The name of a kept copy says what it is and when it was made, and a copy of that name made
// before (or any file of that name) is never overwritten: the next copy takes the next number.
TEST_F(DataFileTest, OldContentsAreKeptBesideTheFileAndNoCopyReplacesAnother) {
  const std::int64_t seconds = 1700000000;
  const std::string base = "list.beschaedigt-" + LocalStamp(seconds);
  dir.Write(base + "-3", "someone else's");
  const struct {
    const char* old;  // the file's contents before the replacement
    std::string kept;
  } steps[] = {
      {"first old contents", base},
      {"second", base + "-2"},
      {"", base + "-4"},  // an empty file is kept as it is asked to be
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.kept);
    dir.Write("list", step.old);
    store::KeepOld keep;
    keep.label = "beschaedigt";
    keep.seconds = seconds;
    std::string why;
    ASSERT_TRUE(store::Replace("list", "new", &why, &keep)) << why;
    EXPECT_EQ(fs::path(keep.kept).filename().string(), step.kept);
    EXPECT_EQ(Contents(step.kept), step.old);
    EXPECT_EQ(Contents("list"), "new");
  }
  EXPECT_EQ(Contents(base), "first old contents");
  EXPECT_EQ(Contents(base + "-3"), "someone else's");
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"list", base, base + "-2", base + "-3", base + "-4"}));
}

// Nothing is kept of a file that is not there: the first save makes it.
TEST_F(DataFileTest, NothingIsKeptOfAFileThatIsNotThere) {
  store::KeepOld keep;
  keep.label = "beschaedigt";
  std::string why;
  ASSERT_TRUE(store::Replace("list", "new", &why, &keep)) << why;
  EXPECT_TRUE(keep.kept.empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"list"});
}

// --- leftovers of unfinished saves ---

// What a save that never finished left beside the file goes; every other name stays, however
// close to the save's own it is.
TEST_F(DataFileTest, LeftoversOfUnfinishedSavesGoAndNothingElse) {
  const std::vector<std::string> kept = {
      "list",
      "list.tmp-abcd123",    // one letter short
      "list.tmp-abcd12345",  // one letter too many
      "list.tmp-abcd123!",   // not a letter or digit
      "list.tmp-",           // no letters
      "list.XXXXXX",         // the names of other programs
      "list.tmp",
      "list.bak",
      "other.tmp-abcd1234",                // another file's
      "list.beschaedigt-20240101-120000",  // a kept copy
  };
  for (const auto& name : kept)
    dir.Write(name, "precious");
  fs::create_directory(dir.path() / "list.tmp-folder12");  // a folder of the very name
  dir.Write("list.tmp-abcd1234", "half a list");
  dir.Write("list.tmp-0z9y8x7w", "");

  std::vector<std::string> removed;
  for (const auto& path : store::RemoveLeftovers("list"))
    removed.push_back(fs::path(path).filename().string());
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"list.tmp-0z9y8x7w", "list.tmp-abcd1234"}));
  std::vector<std::string> left = kept;
  left.push_back("list.tmp-folder12");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Names(), left);
  for (const auto& name : kept)
    EXPECT_EQ(Contents(name), "precious") << name;
  // Also where the file itself is missing (a first save that never finished).
  fs::remove("list");
  dir.Write("list.tmp-abcd1234", "half a list");
  EXPECT_EQ(store::RemoveLeftovers("list").size(), 1u);
  EXPECT_FALSE(fs::exists("list.tmp-abcd1234"));
}

}  // namespace
