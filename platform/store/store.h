#pragma once
// The game's own small data files (the top-ten list) and the files it reads (pictures, sound):
// opened for reading without ever waiting on something that is not a plain file, locked against
// another instance of the game while one saves, and replaced whole so that a failure half-way
// never leaves a damaged file behind. This is the only code of the game's file keeping that talks
// to the operating system; the rules of what the files hold stay with their owners.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// Names are paths in the system's own form: bytes on Linux; UTF-8 on Windows, where the store
// uses the system's wide-character calls, so that any folder name works. A relative name is
// looked up in the process's current folder, the folder the game started in (the game never
// changes it): a folder whose path is too long to be named, or that was deleted, still works,
// and a deleted one simply holds no files.

// Which symbolic links a name is followed through.
enum class Links {
  // Every link, as the system follows them: the pictures and the sound, which are only read.
  kAny,
  // Only a link that belongs to the user the game runs as, or to root, as the kernel itself
  // follows links in a folder that everybody may write to (its "protected symlinks"): the files
  // the game writes. In a shared folder another user could otherwise plant the list as a link to
  // any file of the player's and have the game overwrite it. (Windows has no such links to fear:
  // there every link is followed.)
  kTrusted,
};

// What kept the store from reading or writing a file, as far as it matters to the player: whether
// it may pass (another program holds the file; the process has too many files open) or needs the
// player (a full disk, a limit, no right to write).
enum class Trouble {
  kNone,
  kInUse,         // another program holds it: locked, or (on Windows) open to no one else
  kTooManyFiles,  // the process, or the whole system, has as many files open as it may
  kNoRoom,        // the disk, or the user's quota on it, is full
  kTooLarge,      // larger than this process may write (its limit of a file's size)
  kDenied,        // no right to write it, or a file or folder that is read-only
  kOther,
};

// A file opened for reading. Only a regular file is opened; a pipe, a device or a folder of that
// name is never opened in a way that could wait, and counts as unreadable.
class Reader {
 public:
  enum class Outcome {
    kOpened,         // the file is open and can be read
    kMissing,        // there is no file of that name
    kUnreadable,     // something of that name exists but cannot be read as a file
    kUntrustedLink,  // the name is another user's symbolic link, which is not followed
  };

  explicit Reader(const std::string& name, Links links = Links::kAny);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Outcome outcome() const { return outcome_; }
  bool opened() const { return outcome_ == Outcome::kOpened; }
  // Why a file that exists could not be opened (kUnreadable); kNone otherwise.
  Trouble trouble() const { return trouble_; }

  // Reads up to size bytes into buffer. Returns how many were read, 0 at the end of the file, or
  // -1 when the read failed (and when the file was not open).
  long Read(void* buffer, std::size_t size);

 private:
  std::intptr_t handle_ = -1;
  Outcome outcome_ = Outcome::kMissing;
  Trouble trouble_ = Trouble::kNone;
};

// How long a Lock waits for another holder before it gives up, where its caller names no time.
constexpr int kLockWaitMs = 5000;

// An advisory lock on an existing regular file, held while the object lives, so that two
// instances of the game never read and save it at the same time. It locks the file the name
// leads to through trusted symbolic links, and follows a replacement of the file made while it
// waited. A missing or unreadable file is not locked, and after wait_ms the lock is given up
// rather than waited on for ever: held() and busy() tell, and the caller goes on either way. On
// Windows a file that another program keeps open to no one else is waited for in the same way,
// and is busy when it stays so.
class Lock {
 public:
  explicit Lock(const std::string& name, int wait_ms = kLockWaitMs);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  bool held() const { return handle_ != -1; }
  // True when the file is there but someone else held its lock for the whole wait.
  bool busy() const { return busy_; }

 private:
  std::intptr_t handle_ = -1;
  bool busy_ = false;
  // In a web browser: whether the game's folder is held against the game in other tabs.
  [[maybe_unused]] bool folder_held_ = false;
};

// What Replace does with the old contents before it replaces them, when asked to: it keeps them
// in a copy beside the file, named after the file, the label and the local time, e.g.
// "liste.dat.beschaedigt-20250131-142501" (with "-2", "-3", ... after it when a copy of that
// name exists already: an earlier copy is never overwritten). The copy has the file's permission
// bits and is made durable before the file is replaced.
struct KeepOld {
  std::string label;         // what the copy is, in its name: ASCII letters
  std::int64_t seconds = 0;  // the time in its name, in seconds since the start of 1970
  std::string kept;          // set by Replace: the copy's path (the folder as name gives it)
};

// Replaces the whole contents of a file with bytes, conservatively:
// - a trusted symbolic link stays, and the file it leads to gets the new contents; the link of
//   another user is not followed, and nothing is written;
// - the new contents go into a new file beside the file, of a name that no one can guess but
//   that says what it is (the file's name, ".tmp-" and eight letters and digits), created
//   exclusively (never through a link), are made durable and then renamed over the file, so that
//   it holds either the old or the new contents whatever happens meanwhile; the new file takes
//   over the old one's owner, group, permission bits and (on Linux) access control list;
// - when the folder refuses the new file or the rename fails, the file is written in place; so is
//   a file of several names (hard links), which a rename would part, and one whose owner, group
//   or access control list the new file could not take over (the file of another user that this
//   one may write): a new file would take the other user's rights to it away;
// - on Linux a write beyond the process's limit of a file's size fails as on a full disk (the
//   store ignores the signal that would end the process), and a file is never written in place
//   beyond that limit;
// - a file that exists but is no regular file, or that this process may not write, is left
//   alone;
// - with keep, the old contents are kept first (see KeepOld); when they cannot be, nothing is
//   written.
// Returns true when the file holds bytes; otherwise false with a short reason in *why and what
// kind of trouble it was in *trouble (each when given), and the file as it was (unless writing in
// place failed half-way).
bool Replace(const std::string& name, std::string_view bytes, std::string* why = nullptr,
             KeepOld* keep = nullptr, Trouble* trouble = nullptr);

// Removes what saves of the file that never finished (the program was killed, the machine went
// down) left beside it: files of exactly the name Replace gives its new files, that are regular
// files of the user the game runs as and that no save is writing now. Nothing else is touched.
// Returns the paths it removed (the folder as name gives it).
std::vector<std::string> RemoveLeftovers(const std::string& name);

// The file's DOS attributes, with the meaning and values of Windows' FILE_ATTRIBUTE_* bits: 0x80
// (normal) when none is set, 0xFFFFFFFF for a missing file. On Windows the system's own; on Linux
// kept in the "user.DOSATTRIB" extended attribute as Samba and Wine keep them (read-only, hidden,
// system, archive; a folder has 0x10 besides). Reading follows every link.
std::uint32_t ReadAttributes(const std::string& name);
// Sets them; 0x80 (normal) clears them. Follows trusted links only (on Linux); touches only
// regular files and folders. False when it cannot (on Linux also where the file system keeps no
// extended attributes, and in the browser, where files have no marks).
bool WriteAttributes(const std::string& name, std::uint32_t attributes);

}  // namespace store
