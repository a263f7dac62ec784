// On Linux the machine's host is SDL's.

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "platform/host/machine.h"
#include "platform/host/sdl_host.h"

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

std::unique_ptr<Host> StartMachineHost(WindowMode mode, std::string* error) {
  auto machine = std::make_unique<SdlHost>(mode);
  if (!machine->Start(error)) return nullptr;
  return machine;
}

}  // namespace host
