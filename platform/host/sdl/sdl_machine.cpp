// On Linux the machine's host is SDL's.

#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <memory>

#include "platform/host/machine.h"
#include "platform/host/sdl/sdl_host.h"

namespace host {

std::vector<std::string> ProcessArguments() {
  // Linux keeps the arguments of every process, NUL-terminated one after the other.
  std::string all;
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
      all.append(buffer, static_cast<std::size_t>(got));
    close(fd);
  }
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

namespace {

// The first touch of every page of fresh memory costs a fault, and on a virtual machine a fault
// costs 10 to 20 microseconds: about 7 milliseconds for a picture of the frame's size. Pictures
// of that size are made and dropped while the first frame is put together (the background's
// decoding, the display's buffers, the frame kept for comparison). glibc would map each of them
// afresh and unmap it when it is freed; kept in the heap, and the heap not given back at every
// free, the next picture reuses the memory the last one left.
void ReuseFrameSizedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
}

}  // namespace

std::unique_ptr<Host> StartMachineHost(WindowMode mode, std::string* error) {
  ReuseFrameSizedMemory();
  auto machine = std::make_unique<SdlHost>(mode);
  if (!machine->Start(error)) return nullptr;
  return machine;
}

}  // namespace host
