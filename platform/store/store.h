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

namespace store {

// Names are paths in the system's own form, relative to the current folder unless absolute.

// A file opened for reading. Only a regular file is opened (through symbolic links); a pipe, a
// device or a folder of that name is never opened in a way that could wait, and counts as
// unreadable.
class Reader {
 public:
  enum class Outcome {
    kOpened,      // the file is open and can be read
    kMissing,     // there is no file of that name
    kUnreadable,  // something of that name exists but cannot be read as a file
  };

  explicit Reader(const std::string& name);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Outcome outcome() const { return outcome_; }
  bool opened() const { return outcome_ == Outcome::kOpened; }

  // Reads up to size bytes into buffer. Returns how many were read, 0 at the end of the file, or
  // -1 when the read failed (and when the file was not open).
  long Read(void* buffer, std::size_t size);

 private:
  std::intptr_t handle_ = -1;
  Outcome outcome_ = Outcome::kMissing;
};

// How long a Lock waits for another holder before it gives up.
constexpr int kLockWaitMs = 5000;

// An advisory lock on an existing regular file, held while the object lives, so that two
// instances of the game never read and save it at the same time. It locks the file the name
// leads to through symbolic links, and follows a replacement of the file made while it waited.
// A missing or unreadable file is not locked, and after wait_ms the lock is given up rather than
// waited on for ever: held() tells, and the caller goes on either way.
class Lock {
 public:
  explicit Lock(const std::string& name, int wait_ms = kLockWaitMs);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  bool held() const { return handle_ >= 0; }

 private:
  std::intptr_t handle_ = -1;
};

// Replaces the whole contents of a file with bytes, conservatively:
// - a symbolic link stays, and the file it leads to gets the new contents;
// - the new contents go into a new file of an unpredictable name beside the file (created
//   exclusively, never through a link), are made durable and then renamed over the file, so that
//   it holds either the old or the new contents whatever happens meanwhile; the new file takes
//   over the old one's permission bits and, where the system permits, its owner and group;
// - when the folder refuses the new file or the rename fails, the file is written in place; so is
//   a file of several names (hard links), which a rename would part;
// - a file that exists but is no regular file, or that this process may not write, is left
//   alone.
// Returns true when the file holds bytes; otherwise false with a short reason in *why (when
// given), and the file as it was (unless writing in place failed half-way).
bool Replace(const std::string& name, std::string_view bytes, std::string* why = nullptr);

}  // namespace store
