// What the tests need of a POSIX system (Linux with glibc).

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

SaveBlocker::SaveBlocker(const std::string&) {
  // The lowest free descriptor becomes the limit: no file can be opened until it is raised again.
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (lowest < 0) return;
  close(lowest);
  kept_ = static_cast<std::intptr_t>(limit.rlim_cur);
  limit.rlim_cur = static_cast<rlim_t>(lowest);
  blocking_ = setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

SaveBlocker::~SaveBlocker() {
  if (!blocking_) return;
  struct rlimit limit {};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(kept_);
  setrlimit(RLIMIT_NOFILE, &limit);
}

const char* SaveBlocker::Words() {
  return "too many open files";
}

}  // namespace paare::test
