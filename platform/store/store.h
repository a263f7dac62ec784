#pragma once
// The game's own small data files (the top-ten list): opened for reading without ever waiting on
// something that is not a plain file, and replaced whole so that a failure half-way never leaves
// a damaged file behind. This is the only code of the game's file keeping that talks to the
// operating system; the rules of what the files hold stay with their owners.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

// Names are paths in the system's own form, relative to the current folder unless absolute.

// A file opened for reading. Only a regular file is opened; a pipe, a device or a folder of that
// name is never opened in a way that could wait, and counts as unreadable.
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
  // -1 when the read failed (and the file was not open).
  long Read(void* buffer, std::size_t size);

 private:
  std::intptr_t handle_ = -1;
  Outcome outcome_ = Outcome::kMissing;
};

// Replaces the whole contents of the file with bytes. The new contents are written beside the
// file first, made durable and then put in its place, so that the file holds either the old or
// the new contents whatever happens meanwhile. Returns false when the file was left as it was.
bool Replace(const std::string& name, std::string_view bytes);

}  // namespace store
