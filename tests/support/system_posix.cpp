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

SaveBlocker::SaveBlocker(const std::string&, Way way) : way_(way) {
  const int resource = way_ == kBySize ? RLIMIT_FSIZE : RLIMIT_NOFILE;
  struct rlimit limit {};
  if (getrlimit(resource, &limit) != 0) return;
  kept_ = static_cast<std::intptr_t>(limit.rlim_cur);
  if (way_ == kBySize) {
    // Room for the lines on standard error that a test captures in a file, not for the list.
    limit.rlim_cur = 150;
  } else {
    // The lowest free descriptor becomes the limit: no file can be opened until it is raised.
    const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowest < 0) return;
    close(lowest);
    limit.rlim_cur = static_cast<rlim_t>(lowest);
  }
  blocking_ = setrlimit(resource, &limit) == 0;
}

SaveBlocker::~SaveBlocker() {
  if (!blocking_) return;
  const int resource = way_ == kBySize ? RLIMIT_FSIZE : RLIMIT_NOFILE;
  struct rlimit limit {};
  getrlimit(resource, &limit);
  limit.rlim_cur = static_cast<rlim_t>(kept_);
  setrlimit(resource, &limit);
}

const char* SaveBlocker::Words(Way way) {
  return way == kBySize ? "cannot write it: File too large" : "too many open files";
}

}  // namespace paare::test
