#pragma once
// What the tests need of the system they run on, one half per system (system_posix.cpp,
// system_windows.cpp): things in a game folder that are no plain files, a pipe (which would make
// a careless open or read wait for ever) and a device, and the memory the program has taken.

#include <cstddef>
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

}  // namespace paare::test
