// What the tests need of a POSIX system (Linux with glibc).

#include <malloc.h>
#include <sys/stat.h>

#include "tests/support/system.h"

namespace paare::test {

bool MakePipe(const std::string& path) {
  return mkfifo(path.c_str(), 0600) == 0;
}

bool FoldersHoldPipes() {
  return true;
}

const char* DeviceName() {
  return "/dev/zero";
}

std::size_t HeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace paare::test
