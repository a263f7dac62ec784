// The list's file on Linux: permissions, other users, a folder that takes no new file, a full
// disk, a pipe and a symbolic link of the list's name (the player's and another user's), a save
// killed half-way, and the hidden mark as Samba and Wine keep it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "highscore/highscore_list.h"
#include "tests/highscore/file_fixture.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using paare::test::AsUnprivilegedUser;
using paare::test::Complete;
using paare::test::DefaultFile;
using paare::test::Defaults;
using paare::test::EntryList;
using paare::test::FileOf;
using paare::test::FileTest;
using paare::test::GiveToUnprivilegedUser;
using paare::test::RunningAsRoot;
using paare::test::Text;
using paare::test::ThenDefaults;

mode_t Mode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Hidden as Samba and Wine mark a file: the Windows game under Wine sees the Linux game's list
// hidden, and the other way round.
TEST_F(FileTest, TheHiddenMarkIsTheExtendedAttributeSambaAndWineKeep) {
  if (!AttributesWork()) GTEST_SKIP() << "no user extended attributes on this file system";
  THighscoreList list;
  char value[16] = {};
  ASSERT_GT(getxattr(dir.File("liste.dat").c_str(), "user.DOSATTRIB", value, sizeof value - 1), 0);
  EXPECT_STREQ(value, "0x2");
  EXPECT_EQ(OnDisk(), DefaultFile());
}

// A pipe of the list's name is not read, not waited on, and left alone; the game plays with the
// defaults and says on standard error that it could not save.
TEST_F(FileTest, APipeIsNeitherReadNorReplaced) {
  ASSERT_EQ(mkfifo(dir.File("liste.dat").c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  THighscoreList list;
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Entries(list), Text(Defaults()));
  EXPECT_TRUE(fs::is_fifo(dir.path() / "liste.dat"));
  EXPECT_EQ(Names(), std::vector<std::string>{"liste.dat"});
  EXPECT_EQ(said, "paare: liste.dat not saved: it exists but cannot be read\n");
}

// A list this user may not read (mode 000, or another user's) counts as missing for the game,
// which plays with the defaults, and it is never replaced: not at start, not after a round.
TEST_F(FileTest, UnreadableFileCountsAsMissing) {
  const std::string file = FileOf({{"ALT", 5}});
  fs::permissions(dir.path(), fs::perms::all);
  struct Case {
    const char* what;
    bool give_away;  // the unprivileged user's file with mode 000, or root's with mode 600
  };
  std::vector<Case> cases = {{"mode 000", true}};
  if (RunningAsRoot()) cases.push_back({"another user's", false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("liste.dat", file);
    if (c.give_away) {
      GiveToUnprivilegedUser(dir.File("liste.dat"), 0);
    } else {
      ASSERT_EQ(chmod(dir.File("liste.dat").c_str(), 0600), 0);
    }
    const mode_t mode = Mode(dir.File("liste.dat"));
    const std::string report = AsUnprivilegedUser([] {
      testing::internal::CaptureStderr();
      THighscoreList list;
      const std::string at_start = Entries(list);
      list.Insert(7);
      list.SetName("NEU");
      list.Save();
      return at_start + "\n" + testing::internal::GetCapturedStderr();
    });
    EXPECT_EQ(report, Text(Defaults()) + "\n" +
                          "paare: liste.dat not saved: it exists but cannot be read\n"
                          "paare: liste.dat not saved: it exists but cannot be read\n");
    EXPECT_EQ(Mode(dir.File("liste.dat")), mode);
    EXPECT_EQ(Names(), std::vector<std::string>{"liste.dat"});
    ASSERT_EQ(chmod(dir.File("liste.dat").c_str(), 0600), 0);  // for a test run by a user
    EXPECT_EQ(OnDisk(), file);
    fs::remove(dir.path() / "liste.dat");
  }
}

TEST_F(FileTest, ReadOnlyDirectoryWritesNothingAndKeepsTheList) {
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const std::string report = AsUnprivilegedUser([] {
    testing::internal::CaptureStderr();
    THighscoreList list;
    list.Insert(7);
    list.Save();
    const std::string said = testing::internal::GetCapturedStderr();
    return std::to_string(list.Times[0]) + "\n" + said;
  });
  EXPECT_EQ(report,
            "7\n"
            "paare: liste.dat not saved: cannot create it: Permission denied\n"
            "paare: liste.dat not saved: cannot create it: Permission denied\n");
  EXPECT_FALSE(fs::exists(dir.path() / "liste.dat"));
}

// A list the player may write, in a folder that takes no new file: written where it is, at start
// (sorted) and after a round, with its permissions kept.
TEST_F(FileTest, AWritableListInAReadOnlyFolderIsSavedInPlace) {
  dir.Write("liste.dat", FileOf(Complete({{"LANGSAM", 90}, {"SCHNELL", 20}})));
  GiveToUnprivilegedUser(dir.File("liste.dat"), 0640);
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const std::string report = AsUnprivilegedUser([this] {
    THighscoreList list;
    const std::string at_start = OnDisk();
    list.Insert(50);
    list.SetName("NEU");
    list.Save();
    return at_start;
  });
  EXPECT_EQ(report, FileOf({{"SCHNELL", 20},
                            {"LANGSAM", 90},
                            {"- Leer -", 142},
                            {"- Leer -", 143},
                            {"- Leer -", 144},
                            {"- Leer -", 145},
                            {"- Leer -", 146},
                            {"- Leer -", 147},
                            {"- Leer -", 148},
                            {"- Leer -", 149}}));
  EXPECT_EQ(OnDisk(), FileOf({{"SCHNELL", 20},
                              {"NEU", 50},
                              {"LANGSAM", 90},
                              {"- Leer -", 142},
                              {"- Leer -", 143},
                              {"- Leer -", 144},
                              {"- Leer -", 145},
                              {"- Leer -", 146},
                              {"- Leer -", 147},
                              {"- Leer -", 148}}));
  EXPECT_EQ(Mode(dir.File("liste.dat")), 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"liste.dat"});
}

// A list this user may read but not write is not replaced behind its owner's back.
TEST_F(FileTest, ListThatCannotBeWrittenLeavesTheFileAndTheListAlone) {
  const std::string file = FileOf(Defaults());
  dir.Write("liste.dat", file);
  GiveToUnprivilegedUser(dir.File("liste.dat"), 0444);
  GiveToUnprivilegedUser(dir.path(), 0755);
  const std::string report = AsUnprivilegedUser([] {
    testing::internal::CaptureStderr();
    THighscoreList list;
    list.Insert(7);
    list.Save();
    testing::internal::GetCapturedStderr();
    return std::to_string(list.Times[0]);
  });
  EXPECT_EQ(report, "7");
  EXPECT_EQ(OnDisk(), file);
  EXPECT_EQ(Mode(dir.File("liste.dat")), 0444u);
}

// The list behind a symbolic link: the file it leads to is rewritten, sorted and hidden, with its
// permissions; the link stays.
TEST_F(FileTest, AListBehindALinkIsSavedWhereTheLinkLeads) {
  fs::create_directory(dir.path() / "stand");
  dir.Write("stand/echt.dat", FileOf(Complete({{"B", 20}, {"A", 10}})));
  ASSERT_EQ(chmod(dir.File("stand/echt.dat").c_str(), 0640), 0);
  fs::create_symlink("stand/echt.dat", dir.path() / "liste.dat");
  THighscoreList list;
  list.Insert(15);
  list.SetName("C");
  list.Save();
  EXPECT_TRUE(fs::is_symlink(dir.path() / "liste.dat"));
  EXPECT_EQ(OnDisk().substr(0, 21), "A\r\n10\r\nC\r\n15\r\nB\r\n20\r\n");
  EXPECT_EQ(Mode(dir.File("stand/echt.dat")), 0640u);
  if (AttributesWork()) {
    EXPECT_TRUE(Hidden("stand/echt.dat"));
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"liste.dat", "stand"}));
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
  testing::internal::CaptureStderr();
  setrlimit(RLIMIT_FSIZE, &small);
  list.Save();
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::string said = testing::internal::GetCapturedStderr();
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(dir.Read("liste.dat"), before);
  EXPECT_EQ(Names(), std::vector<std::string>{"liste.dat"});
  // The line itself is cut by the same size limit where the test collects it.
  EXPECT_EQ(said.rfind("paare: liste.dat not saved: cannot write it", 0), 0u) << said;
  THighscoreList reread;
  EXPECT_EQ(std::string(reread.Names[0]), "VORHER");
}

// In a folder that everybody may write to, another user plants the list as a symbolic link to a
// file of the player's: the game follows no link of another user's, leaves link and file alone
// (not a byte, not the hidden mark), plays with the defaults and says why on standard error. (The
// folder is not sticky: in a sticky one the kernel itself may refuse to follow the link.)
TEST_F(FileTest, AnotherUsersLinkIsNotWrittenThrough) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a link to another user";
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string precious = "the player's own file, not a list";
  dir.Write("brief.txt", precious);
  fs::create_symlink("brief.txt", dir.path() / "liste.dat");
  ASSERT_EQ(lchown(dir.File("liste.dat").c_str(), paare::test::UnprivilegedUser().uid,
                   paare::test::UnprivilegedUser().gid),
            0);
  testing::internal::CaptureStderr();
  THighscoreList list;
  list.Insert(7);
  list.SetName("NEU");
  list.Save();
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "paare: liste.dat not saved: it is another user's symbolic link, which is not followed\n"
      "paare: liste.dat not saved: it is another user's symbolic link, which is not followed\n");
  EXPECT_EQ(list.Times[0], 7);
  EXPECT_EQ(list.Times[1], 140);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "liste.dat"));
  const auto bytes = dir.Read("brief.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), precious);
  char mark[16];
  EXPECT_EQ(getxattr(dir.File("brief.txt").c_str(), "user.DOSATTRIB", mark, sizeof mark), -1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"brief.txt", "liste.dat"}));
}

// The player's own link keeps working in such a folder, for a player who is not root as well.
TEST_F(FileTest, ThePlayersOwnLinkKeepsWorkingInASharedFolder) {
  ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
  const std::string report = AsUnprivilegedUser([this] {
    std::filesystem::create_directory("stand");
    dir.Write("stand/echt.dat", FileOf(Complete({{"ALT", 30}})));
    std::filesystem::create_symlink("stand/echt.dat", "liste.dat");
    testing::internal::CaptureStderr();
    {
      THighscoreList list;
      list.Insert(20);
      list.SetName("NEU");
      list.Save();
    }
    const auto bytes = dir.Read("stand/echt.dat");
    return testing::internal::GetCapturedStderr() + std::string(bytes.begin(), bytes.end());
  });
  EntryList saved = {{"NEU", 20}, {"ALT", 30}};
  for (int time = 141; time <= 148; ++time)
    saved.emplace_back("- Leer -", time);
  EXPECT_EQ(report, FileOf(saved));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "liste.dat"));
}

// A list that did not read cleanly, in a folder that takes no new file: with no room for the copy
// the list is not replaced at all, neither at start nor after a round, and the game plays with
// what could be read of it.
TEST_F(FileTest, ADamagedListIsNotReplacedWhenNoCopyCanBeKept) {
  const std::string damaged = "LANGSAM\r\n90\r\nSCHNELL\r\n20\r\n";
  dir.Write("liste.dat", damaged);
  GiveToUnprivilegedUser(dir.File("liste.dat"), 0644);
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const std::string report = AsUnprivilegedUser([] {
    testing::internal::CaptureStderr();
    THighscoreList list;
    const std::string at_start = Entries(list);
    list.Insert(50);
    list.SetName("NEU");
    list.Save();
    return at_start + "\n" + testing::internal::GetCapturedStderr();
  });
  const std::string unsaved =
      "paare: liste.dat not saved: it did not read cleanly from rank 3 on, and cannot keep a copy "
      "of it: Permission denied\n";
  EXPECT_EQ(report, ThenDefaults({{"SCHNELL", 20}, {"LANGSAM", 90}}) + "\n" + unsaved + unsaved);
  EXPECT_EQ(OnDisk(), damaged);
  EXPECT_EQ(Names(), std::vector<std::string>{"liste.dat"});
}

// A game killed while it saved (here at the size limit, by a handler of its signal that kills the
// process, in the save at start) leaves its new file beside the list: the next start removes it,
// says so, and reads the list the file kept.
TEST_F(FileTest, TheLeftoverOfAGameKilledWhileSavingGoesAtTheNextStart) {
  const std::string file = FileOf(Complete({{"ALT", 30}}));
  dir.Write("liste.dat", file);
  ASSERT_EQ(chmod(dir.File("liste.dat").c_str(), 0644), 0);
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // Killed where the write meets the size limit (the store leaves a handler of that signal
    // alone).
    signal(SIGXFSZ, [](int) { raise(SIGKILL); });
    const rlimit small{10, 10};
    setrlimit(RLIMIT_FSIZE, &small);
    THighscoreList list;  // the save at start is killed half-way
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed";
  const std::vector<std::string> after_crash = Names();
  ASSERT_EQ(after_crash.size(), 2u);
  const std::string leftover = after_crash[1];
  testing::internal::CaptureStderr();
  THighscoreList list;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "paare: removed " + leftover + ", left behind by a save that did not finish\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"liste.dat"});
  EXPECT_EQ(OnDisk(), file);
  EXPECT_STREQ(list.Names[0], "ALT");
}

}  // namespace
