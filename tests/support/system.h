#pragma once
// What the tests need of the system they run on, one half per system (system_posix.cpp,
// system_windows.cpp): things in a game folder that are no plain files, a pipe (which would make
// a careless open or read wait for ever) and a device, and the memory the program has taken.

#include <cstddef>
#include <cstdint>
#include <string>

namespace paare::test {

// Makes a pipe (a FIFO) at path. False where folders hold no pipes (Windows, whose pipes live
// in a namespace of their own): the caller leaves that case out.
bool MakePipe(const std::string& path);

// Whether MakePipe makes pipes on this system.
bool FoldersHoldPipes();

// The name of a device that is no file: /dev/zero on Linux (it reads without end), NUL on
// Windows.
const char* DeviceName();

// Bytes the program has taken from the heap (and, on Linux, from mmap) and not given back.
std::size_t HeapBytesInUse();

// Keeps this process from saving a file of the current folder for as long as it lives, the way
// the system makes a save fail that may pass: on Windows the file held open to no one else, as a
// backup, synchronisation or virus-scanning program holds it; on Linux, where no program can hold
// a file so, no file descriptor left to open it with, or (kBySize: for a block during which the
// game shows a message box, whose code the sanitizers check with pipes of their own) a limit of
// a file's size below the list's. In the browser it keeps nothing.
class SaveBlocker {
 public:
  enum Way { kByFiles, kBySize };
  explicit SaveBlocker(const std::string& name, Way way = kByFiles);
  ~SaveBlocker();
  SaveBlocker(const SaveBlocker&) = delete;
  SaveBlocker& operator=(const SaveBlocker&) = delete;

  bool blocking() const { return blocking_; }
  // What the game says of the failed save on standard error.
  static const char* Words(Way way = kByFiles);

 private:
  Way way_;
  bool blocking_ = false;
  std::intptr_t kept_ = -1;  // what the system needs to let go again
};

}  // namespace paare::test
