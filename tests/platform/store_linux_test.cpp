// The game's data files on Linux: reading never waits on a pipe or a device, a lock keeps another
// process out, and a replacement keeps the permissions, owner and links the file's owner set up,
// and never writes through a link or what this user may not write, nor through another user's
// link; what a save that was killed left behind goes, and only that. (What every system shares is
// in store_test.cpp.)

#include "platform/store/store.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using paare::test::AsUnprivilegedUser;
using paare::test::GiveToUnprivilegedUser;
using paare::test::RunningAsRoot;
using paare::test::ScopedCurrentDir;
using paare::test::TempDir;
using paare::test::UnprivilegedUser;

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : cwd_(dir.path()) {}

  std::string Contents(const std::string& name) {
    const auto bytes = dir.Read(name);
    return std::string(bytes.begin(), bytes.end());
  }
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  static ino_t Inode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }
  // The names in the folder, so that a test sees every file a replacement left behind.
  std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;

 private:
  ScopedCurrentDir cwd_;
};

// --- reading ---

TEST_F(StoreTest, OnlyRegularFilesAreOpenedForReadingAndNothingWaits) {
  dir.Write("plain", "abc");
  fs::create_directory(dir.path() / "folder");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  fs::create_symlink("plain", "link");
  fs::create_symlink("nowhere", "dangling");
  using Outcome = store::Reader::Outcome;
  const struct {
    const char* name;
    Outcome outcome;
  } cases[] = {
      {"plain", Outcome::kOpened},         {"link", Outcome::kOpened},
      {"missing", Outcome::kMissing},      {"dangling", Outcome::kMissing},
      {"folder", Outcome::kUnreadable},    {"pipe", Outcome::kUnreadable},
      {"/dev/null", Outcome::kUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store::Reader file(c.name);
    EXPECT_EQ(file.outcome(), c.outcome);
    char buffer[8];
    if (c.outcome == Outcome::kOpened) {
      EXPECT_EQ(file.Read(buffer, sizeof buffer), 3);
      EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
    } else {
      EXPECT_EQ(file.Read(buffer, sizeof buffer), -1);
    }
  }
}

TEST_F(StoreTest, AFileTheUserMayNotReadIsUnreadableNotMissing) {
  dir.Write("secret", "abc");
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions("secret", fs::perms::none);
  const std::string seen = AsUnprivilegedUser([] {
    store::Reader file("secret");
    return std::string(file.outcome() == store::Reader::Outcome::kUnreadable ? "unreadable"
                                                                             : "readable");
  });
  EXPECT_EQ(seen, "unreadable");
}

// --- replacing ---

TEST_F(StoreTest, ANewFileGetsTheUsualPermissionsAndNothingElseIsLeft) {
  const mode_t mask = umask(022);
  std::string why;
  EXPECT_TRUE(store::Replace("list", "new", &why)) << why;
  umask(mask);
  EXPECT_EQ(Contents("list"), "new");
  EXPECT_EQ(Mode(dir.File("list")), 0644u);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list"});
}

TEST_F(StoreTest, PermissionBitsCarryOver) {
  for (const mode_t mode : {0600, 0640, 0664, 0444}) {
    SCOPED_TRACE(mode);
    dir.Write("list", "old");
    ASSERT_EQ(chmod("list", mode), 0);
    if (mode == 0444 && !RunningAsRoot()) continue;  // not the user's to write: see below
    std::string why;
    EXPECT_TRUE(store::Replace("list", "new", &why)) << why;
    EXPECT_EQ(Contents("list"), "new");
    EXPECT_EQ(Mode(dir.File("list")), mode);
    fs::remove("list");
  }
}

TEST_F(StoreTest, OwnerAndGroupCarryOverWherePermitted) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a file to another user";
  dir.Write("list", "old");
  GiveToUnprivilegedUser(dir.File("list"), 0640);
  std::string why;
  ASSERT_TRUE(store::Replace("list", "new", &why)) << why;
  struct stat info {};
  ASSERT_EQ(stat("list", &info), 0);
  EXPECT_EQ(info.st_uid, UnprivilegedUser().uid);
  EXPECT_EQ(info.st_gid, UnprivilegedUser().gid);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(Contents("list"), "new");
}

// A symbolic link stays a link, and the file it leads to takes the new contents, beside which the
// new file is made.
TEST_F(StoreTest, ALinkStaysAndItsTargetIsReplaced) {
  fs::create_directories(dir.path() / "elsewhere" / "deeper");
  const struct {
    const char* what;
    std::string link;  // what "list" points to
    std::string target;
  } cases[] = {
      {"relative", "elsewhere/real", "elsewhere/real"},
      {"absolute", dir.File("elsewhere/real"), "elsewhere/real"},
      {"a link to a link", "elsewhere/hop", "elsewhere/deeper/real"},
      {"a link to nothing yet", "elsewhere/new", "elsewhere/new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.target != "elsewhere/new") {
      dir.Write(c.target, "old");
      ASSERT_EQ(chmod(dir.File(c.target).c_str(), 0640), 0);
    }
    fs::create_symlink("deeper/real", dir.path() / "elsewhere" / "hop");
    fs::create_symlink(c.link, "list");
    std::string why;
    EXPECT_TRUE(store::Replace("list", "new", &why)) << why;
    EXPECT_TRUE(fs::is_symlink("list"));
    EXPECT_EQ(fs::read_symlink("list").string(), c.link);
    EXPECT_EQ(Contents(c.target), "new");
    if (c.target != "elsewhere/new") {
      EXPECT_EQ(Mode(dir.File(c.target)), 0640u);
    }
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"elsewhere", "list"}));
    fs::remove("list");
    fs::remove_all(dir.path() / "elsewhere");
    fs::create_directories(dir.path() / "elsewhere" / "deeper");
  }
}

// The new file's name cannot be guessed, and a link of any name beside the file never leads the
// new contents elsewhere.
TEST_F(StoreTest, LinksBesideTheFileLeadNowhere) {
  dir.Write("victim", "precious");
  dir.Write("list", "old");
  for (const char* name : {"list.tmp", "list.XXXXXX", "list.new", "list~"})
    fs::create_symlink("victim", name);
  for (int i = 0; i < 3; ++i) {
    std::string why;
    ASSERT_TRUE(store::Replace("list", "new " + std::to_string(i), &why)) << why;
  }
  EXPECT_EQ(Contents("victim"), "precious");
  EXPECT_EQ(Contents("list"), "new 2");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"list", "list.XXXXXX", "list.new",
                                                         "list.tmp", "list~", "victim"}));
}

TEST_F(StoreTest, WhatIsNoRegularFileIsLeftAlone) {
  fs::create_directory("folder");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  fs::create_symlink("loop", "loop");
  for (const char* name : {"folder", "pipe", "loop"}) {
    SCOPED_TRACE(name);
    std::string why;
    EXPECT_FALSE(store::Replace(name, "new", &why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_TRUE(fs::is_empty("folder"));
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_TRUE(fs::is_symlink("loop"));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder", "loop", "pipe"}));
}

// A folder that takes no new file: the file is written where it is, and keeps its permissions.
TEST_F(StoreTest, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
  dir.Write("list", "the old and longer contents");
  GiveToUnprivilegedUser(dir.File("list"), 0640);
  const ino_t before = Inode(dir.File("list"));
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const std::string report = AsUnprivilegedUser([] {
    std::string why;
    return store::Replace("list", "new", &why) ? std::string("saved") : why;
  });
  EXPECT_EQ(report, "saved");
  EXPECT_EQ(Contents("list"), "new");
  EXPECT_EQ(Inode(dir.File("list")), before);
  EXPECT_EQ(Mode(dir.File("list")), 0640u);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list"});
}

// In a folder like /tmp (sticky), a file of another user may be written but not renamed over.
TEST_F(StoreTest, AFileThatCannotBeRenamedOverIsWrittenInPlace) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a file to another user";
  dir.Write("list", "old");
  ASSERT_EQ(chmod(dir.File("list").c_str(), 0666), 0);  // root's, writable by everybody
  ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
  const std::string report = AsUnprivilegedUser([] {
    std::string why;
    return store::Replace("list", "new", &why) ? std::string("saved") : why;
  });
  EXPECT_EQ(report, "saved");
  EXPECT_EQ(Contents("list"), "new");
  struct stat info {};
  ASSERT_EQ(stat("list", &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list"});
}

// What this user may not write is not replaced behind its owner's back, though the folder would
// let the user rename over it; and a folder that takes no new file has nothing to write into.
TEST_F(StoreTest, AFileTheUserMayNotWriteIsLeftAsItWas) {
  fs::create_directory("own");
  fs::create_directory("shut");
  GiveToUnprivilegedUser(dir.path() / "own", 0755);
  dir.Write("own/readonly", "old");
  GiveToUnprivilegedUser(dir.File("own/readonly"), 0444);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir.File("shut").c_str(), 0555), 0);
  if (RunningAsRoot()) {
    dir.Write("own/roots", "old");  // root's own file in the user's folder
    ASSERT_EQ(chmod(dir.File("own/roots").c_str(), 0644), 0);
  }
  const std::string report = AsUnprivilegedUser([] {
    std::string out;
    for (const char* name : {"own/readonly", "own/roots", "shut/new"}) {
      if (std::string(name) == "own/roots" && !fs::exists(name)) continue;
      std::string why;
      out += std::string(name) + (store::Replace(name, "new", &why) ? " saved; " : " kept; ");
    }
    return out;
  });
  EXPECT_EQ(report, RunningAsRoot() ? "own/readonly kept; own/roots kept; shut/new kept; "
                                    : "own/readonly kept; shut/new kept; ");
  EXPECT_EQ(Contents("own/readonly"), "old");
  EXPECT_EQ(Mode(dir.File("own/readonly")), 0444u);
  if (RunningAsRoot()) {
    EXPECT_EQ(Contents("own/roots"), "old");
  }
  EXPECT_TRUE(fs::is_empty("shut"));
}

// The file's access control list in its short text form
// ("u::rw-,u:65534:rw-,g::r--,m::rw-,o::---"), or "" when it has none the system tells of.
std::string AclOf(const std::string& path) {
  const acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return "";
  char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
  const std::string out = text != nullptr ? text : "";
  acl_free(text);
  acl_free(acl);
  return out;
}

bool SetAcl(const std::string& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
  const acl_t acl = acl_from_text(text);
  if (acl == nullptr) return false;
  const bool set = acl_set_file(path.c_str(), type, acl) == 0;
  acl_free(acl);
  return set;
}

// An access control list that lets another user write the list stays with the new list, and the
// permission bits stay as they show the list (the group's part is the list's mask): the owning
// group gains nothing. A folder's default list gives the new file no more than the old one had.
TEST_F(StoreTest, TheAccessControlListCarriesOver) {
  const std::string other = std::to_string(UnprivilegedUser().uid);
  dir.Write("probe", "");
  if (!SetAcl(dir.File("probe"), ("u::rw-,u:" + other + ":rw-,g::r--,m::rw-,o::---").c_str())) {
    GTEST_SKIP() << "the file system of " << dir.path() << " keeps no access control lists";
  }
  fs::remove("probe");
  const struct {
    const char* what;
    std::string acl;          // the list's own
    std::string default_acl;  // the folder's default for new files, or none
  } cases[] = {
      {"another user may write", "u::rw-,u:" + other + ":rw-,g::r--,m::rw-,o::---", ""},
      {"another user may read", "u::rw-,u:" + other + ":r--,g::---,m::r--,o::---", ""},
      {"none, in a folder whose default lets another user write", "u::rw-,g::r--,o::r--",
       "u::rwx,u:" + other + ":rwx,g::r-x,m::rwx,o::r-x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("list", "old");
    ASSERT_TRUE(SetAcl(dir.File("list"), c.acl.c_str()));
    if (!c.default_acl.empty()) {
      ASSERT_TRUE(SetAcl(dir.path().string(), c.default_acl.c_str(), ACL_TYPE_DEFAULT));
    }
    const std::string acl_before = AclOf(dir.File("list"));
    const mode_t mode_before = Mode(dir.File("list"));
    std::string why;
    EXPECT_TRUE(store::Replace("list", "new", &why)) << why;
    EXPECT_EQ(Contents("list"), "new");
    EXPECT_EQ(AclOf(dir.File("list")), acl_before);
    EXPECT_EQ(Mode(dir.File("list")), mode_before);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list"});
    ASSERT_EQ(acl_delete_def_file(dir.path().c_str()), 0);
    fs::remove("list");
  }
  // The other user still writes the new list (as root only: else the other user is this one).
  if (!RunningAsRoot()) return;
  dir.Write("list", "old");
  ASSERT_TRUE(SetAcl(dir.File("list"), cases[0].acl.c_str()));
  ASSERT_TRUE(store::Replace("list", "new"));
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string written = AsUnprivilegedUser([] {
    const int fd = open("list", O_WRONLY);
    const bool ok = fd >= 0 && write(fd, "o", 1) == 1;
    if (fd >= 0) close(fd);
    return std::string(ok ? "written" : "refused");
  });
  EXPECT_EQ(written, "written");
  EXPECT_EQ(Contents("list"), "oew");
}

// A list of another user (or of a group the player is not in) that the player may write: a new
// file would be the player's, and the owner could no longer write their own list. It is written in
// place, and keeps its owner, group and permissions.
TEST_F(StoreTest, AFileWhoseOwnerANewFileCannotKeepIsWrittenInPlace) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a file to another user";
  const uid_t nobody = UnprivilegedUser().uid;
  const gid_t nogroup = UnprivilegedUser().gid;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const struct {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
  } cases[] = {
      {"root's list, which the player's group may write", 0, nogroup, 0664},
      {"the player's list in a group the player is not in", nobody, 0, 0640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("list", "the old and longer contents");
    ASSERT_EQ(chown("list", c.owner, c.group), 0);
    ASSERT_EQ(chmod("list", c.mode), 0);
    const ino_t before = Inode(dir.File("list"));
    const std::string report = AsUnprivilegedUser([] {
      std::string why;
      return store::Replace("list", "new", &why) ? std::string("saved") : why;
    });
    EXPECT_EQ(report, "saved");
    EXPECT_EQ(Contents("list"), "new");
    EXPECT_EQ(Inode(dir.File("list")), before);
    struct stat info {};
    ASSERT_EQ(stat("list", &info), 0);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_gid, c.group);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list"});
    fs::remove("list");
  }
}

// What kept a file from being written is told by its kind, and no limit ends the process: a write
// beyond the limit of a file's size fails as on a full disk, and a file written in place (here one
// of two names) is not begun when the limit would cut it short. Each case runs in a child with the
// limit set.
TEST_F(StoreTest, ALimitMakesTheSaveFailAndTellsWhy) {
  using Trouble = store::Trouble;
  const struct {
    const char* what;
    int resource;
    bool in_place;
    Trouble trouble;
    const char* words;
  } cases[] = {
      {"the limit of a file's size", RLIMIT_FSIZE, false, Trouble::kTooLarge, "File too large"},
      {"the same, written in place", RLIMIT_FSIZE, true, Trouble::kTooLarge, "File too large"},
      {"no more open files", RLIMIT_NOFILE, false, Trouble::kTooManyFiles, "Too many open files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("list", "old");
    if (c.in_place) fs::create_hard_link("list", "second-name");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      rlimit limit{10, 10};
      if (c.resource == RLIMIT_NOFILE) {
        // No descriptor left below the limit: the lowest free one is the limit.
        const int lowest = open("/dev/null", O_RDONLY);
        close(lowest);
        limit = rlimit{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
      }
      setrlimit(c.resource, &limit);
      std::string why;
      store::Trouble trouble = Trouble::kNone;
      const bool saved = store::Replace("list", std::string(100, 'n'), &why, nullptr, &trouble);
      const std::string line =
          (saved ? "saved" : std::to_string(static_cast<int>(trouble))) + " " + why;
      _exit(write(report[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0
                                                                                            : 1);
    }
    close(report[1]);
    char buffer[256] = {};
    const ssize_t got = read(report[0], buffer, sizeof buffer - 1);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save ended the process";
    const std::string line(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    EXPECT_EQ(line.substr(0, line.find(' ')), std::to_string(static_cast<int>(c.trouble))) << line;
    EXPECT_NE(line.find(c.words), std::string::npos) << line;
    EXPECT_EQ(Contents("list"), "old");
    EXPECT_EQ(Names(dir.path()).size(), c.in_place ? 2u : 1u);
    fs::remove("list");
    if (c.in_place) fs::remove("second-name");
  }
}

// --- locking ---

// A child process that tries to lock path; true when it could.
bool OtherProcessCanLock(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(path.c_str(), O_RDONLY);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(StoreTest, ALockKeepsOtherProcessesOutUntilItEnds) {
  dir.Write("real", "x");
  fs::create_symlink("real", "list");
  {
    store::Lock lock("list");
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(OtherProcessCanLock(dir.File("real")));
  }
  EXPECT_TRUE(OtherProcessCanLock(dir.File("real")));
}

// A lock held elsewhere for good is waited on only so long; the caller then goes on without it.
TEST_F(StoreTest, ALockHeldElsewhereIsGivenUpAfterTheWait) {
  dir.Write("list", "x");
  int held[2];
  int release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open("list", O_RDONLY);
    flock(fd, LOCK_EX);
    char c = 'h';
    if (write(held[1], &c, 1) != 1) _exit(1);
    if (read(release[0], &c, 1) != 1) _exit(1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  {
    store::Lock lock("list", 50);
    EXPECT_FALSE(lock.held());
  }
  ASSERT_EQ(write(release[1], &c, 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {held[0], held[1], release[0], release[1]})
    close(fd);
  store::Lock lock("list", 50);
  EXPECT_TRUE(lock.held());
}

// Another game replaced the file while this one waited for the lock: the lock then holds the file
// the name names now, not the old one.
TEST_F(StoreTest, ALockFollowsAReplacementMadeWhileItWaited) {
  dir.Write("list", "old");
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  const pid_t child = fork();
  if (child == 0) {
    store::Lock lock("list");
    char c = 'h';
    if (write(held[1], &c, 1) != 1) _exit(1);
    usleep(100 * 1000);  // gives the parent time to start waiting; the outcome is the same if not
    _exit(store::Replace("list", "new") ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  store::Lock lock("list");
  EXPECT_TRUE(lock.held());
  EXPECT_EQ(Contents("list"), "new");
  EXPECT_FALSE(OtherProcessCanLock(dir.File("list")));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(held[0]);
  close(held[1]);
}

// --- links of other users ---

// What the store does with a name: reads it (as a list), reads it as a picture, replaces it, locks
// it, marks it hidden, keeps a copy of it.
std::string WhatTheStoreDoes(const std::string& name) {
  std::string done;
  done += store::Reader(name, store::Links::kTrusted).opened() ? "read " : "";
  done += store::Reader(name, store::Links::kAny).opened() ? "read-as-picture " : "";
  store::KeepOld keep;
  keep.label = "beschaedigt";
  std::string why;
  {
    store::Lock lock(name, 0);
    done += lock.held() ? "locked " : "";
  }
  done += store::WriteAttributes(name, 0x2) ? "marked " : "";
  done += store::Replace(name, "new", &why, &keep) ? "replaced" : "refused: " + why;
  return done;
}

// A symbolic link is followed to a file the game writes only when it is the user's own or root's,
// as the kernel follows links in folders that everybody may write to. In a shared game folder
// another user could otherwise plant the list as a link to any file of the player's. Pictures,
// which are only read, follow every link.
TEST_F(StoreTest, OnlyTheUsersOwnAndRootsLinksLeadToAFileTheGameWrites) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a link to another user";
  const uid_t nobody = UnprivilegedUser().uid;
  const gid_t nogroup = UnprivilegedUser().gid;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const struct {
    const char* what;
    bool player_is_root;  // else the game runs as the unprivileged user
    std::vector<std::pair<std::string, uid_t>> links;  // name, target; in order
    const char* expected;
  } cases[] = {
      {"another user's link", true, {{"list", nobody}}, nullptr},
      {"the player's link to another user's link", true, {{"list", 0}, {"hop", nobody}}, nullptr},
      {"the player's own link", false, {{"list", nobody}}, "read read-as-picture locked "},
      {"root's link", false, {{"list", 0}}, "read read-as-picture locked "},
  };
  // Where the file system keeps no extended attributes, nothing is ever marked.
  dir.Write("probe", "");
  const bool marks = setxattr(dir.File("probe").c_str(), "user.probe", "1", 1, 0) == 0;
  fs::remove("probe");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("victim", "precious");
    if (!c.player_is_root) GiveToUnprivilegedUser(dir.File("victim"), 0644);
    // "list" -> "hop" -> ... -> "victim", each link owned as the case says.
    for (std::size_t i = 0; i < c.links.size(); ++i) {
      const std::string target = i + 1 < c.links.size() ? c.links[i + 1].first : "victim";
      fs::create_symlink(target, c.links[i].first);
      ASSERT_EQ(
          lchown(c.links[i].first.c_str(), c.links[i].second, c.links[i].second == 0 ? 0 : nogroup),
          0);
    }
    const std::string done = c.player_is_root
                                 ? WhatTheStoreDoes("list")
                                 : AsUnprivilegedUser([] { return WhatTheStoreDoes("list"); });
    if (c.expected == nullptr) {
      EXPECT_EQ(
          done,
          "read-as-picture refused: it is another user's symbolic link, which is not followed");
      EXPECT_EQ(Contents("victim"), "precious");
      char mark[16];
      EXPECT_EQ(getxattr(dir.File("victim").c_str(), "user.DOSATTRIB", mark, sizeof mark), -1);
      EXPECT_TRUE(store::RemoveLeftovers("list").empty());
    } else {
      EXPECT_EQ(done, std::string(c.expected) + (marks ? "marked replaced" : "replaced"));
      EXPECT_EQ(Contents("victim"), "new");
    }
    for (const auto& [name, owner] : c.links) {
      EXPECT_TRUE(fs::is_symlink(name)) << name;
      fs::remove(name);
    }
    for (const auto& entry : fs::directory_iterator(dir.path()))
      fs::remove(entry.path());
  }
}

// --- leftovers of unfinished saves ---

// A save killed half-way (here where it meets the size limit, by a handler of that limit's signal,
// as a full disk cannot) leaves its new file behind: it is exactly what RemoveLeftovers removes,
// and the file itself stays as it was.
TEST_F(StoreTest, TheLeftoverOfAKilledSaveIsRemoved) {
  dir.Write("list", "old");
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // Killed where the write meets the size limit (the store leaves a handler of that signal
    // alone).
    signal(SIGXFSZ, [](int) { raise(SIGKILL); });
    const rlimit small{10, 10};
    setrlimit(RLIMIT_FSIZE, &small);
    store::Replace("list", std::string(100, 'n'));
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed";
  ASSERT_EQ(Names(dir.path()).size(), 2u);
  const std::vector<std::string> removed = store::RemoveLeftovers("list");
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list"});
  EXPECT_EQ(Contents("list"), "old");
}

// A leftover of the file's name that another user owns, or that a save still writes (it holds a
// lock on it until it is renamed), stays; so does everything beside a file that another user's
// link names.
TEST_F(StoreTest, ALeftoverIsRemovedOnlyWhenItIsTheUsersAndNoSaveWritesIt) {
  dir.Write("list", "old");
  dir.Write("list.tmp-aaaaaaaa", "being written");
  const int writer = open("list.tmp-aaaaaaaa", O_RDONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  std::vector<std::string> expected = {"list", "list.tmp-aaaaaaaa"};
  if (RunningAsRoot()) {
    dir.Write("list.tmp-bbbbbbbb", "another user's");
    GiveToUnprivilegedUser(dir.File("list.tmp-bbbbbbbb"), 0644);
    expected.push_back("list.tmp-bbbbbbbb");
  }
  EXPECT_TRUE(store::RemoveLeftovers("list").empty());
  EXPECT_EQ(Names(dir.path()), expected);
  close(writer);
  EXPECT_EQ(store::RemoveLeftovers("list"), std::vector<std::string>{"list.tmp-aaaaaaaa"});
}

// The leftovers are looked for beside the file a trusted link leads to, where saves write.
TEST_F(StoreTest, LeftoversAreLookedForWhereTheLinkLeads) {
  fs::create_directory("stand");
  dir.Write("stand/real", "old");
  fs::create_symlink("stand/real", "list");
  dir.Write("stand/real.tmp-abcdefgh", "half");
  dir.Write("list.tmp-abcdefgh", "not a save's");
  EXPECT_EQ(store::RemoveLeftovers("list"), std::vector<std::string>{"stand/real.tmp-abcdefgh"});
  EXPECT_EQ(Names(dir.path() / "stand"), std::vector<std::string>{"real"});
  EXPECT_EQ(Contents("list.tmp-abcdefgh"), "not a save's");
}

// --- keeping the old contents ---

// The kept copy has the file's permission bits (and the owner may always read it); a folder that
// takes no new file takes no copy either, and then nothing is written.
TEST_F(StoreTest, AKeptCopyHasTheFilesPermissionsAndWithoutOneNothingIsWritten) {
  for (const mode_t mode : {0600u, 0640u, 0664u}) {
    SCOPED_TRACE(mode);
    dir.Write("list", "old");
    ASSERT_EQ(chmod("list", mode), 0);
    store::KeepOld keep;
    keep.label = "beschaedigt";
    keep.seconds = 1000000000 + static_cast<int>(mode);
    std::string why;
    ASSERT_TRUE(store::Replace("list", "new", &why, &keep)) << why;
    EXPECT_EQ(Mode(keep.kept), mode);
    EXPECT_EQ(Contents(keep.kept), "old");
  }
  fs::create_directory("shut");
  dir.Write("shut/list", "old");
  GiveToUnprivilegedUser(dir.File("shut/list"), 0644);
  ASSERT_EQ(chmod(dir.File("shut").c_str(), 0555), 0);
  const std::string report = AsUnprivilegedUser([] {
    store::KeepOld keep;
    keep.label = "beschaedigt";
    std::string why;
    return store::Replace("shut/list", "new", &why, &keep) ? std::string("replaced") : why;
  });
  EXPECT_EQ(report, "cannot keep a copy of it: Permission denied");
  EXPECT_EQ(Contents("shut/list"), "old");
  EXPECT_EQ(Names(dir.path() / "shut"), std::vector<std::string>{"list"});
}

}  // namespace
