// On Windows the machine's host is WinHost.

#include "platform/host/windows/win_windows.h"

#include <memory>

#include "platform/host/machine.h"
#include "platform/host/windows/win_host.h"

namespace host {

std::vector<std::string> SplitCommandLine(const wchar_t* line) {
  // Split as the system's own start-up code splits the line it hands every program.
  std::vector<std::string> arguments;
  if (line == nullptr) return arguments;
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(line, &count);
  if (split == nullptr) return arguments;
  for (int i = 0; i < count; ++i)
    arguments.push_back(Utf8FromWide(split[i]));
  LocalFree(split);
  return arguments;
}

std::vector<std::string> ProcessArguments() {
  return SplitCommandLine(GetCommandLineW());
}

std::unique_ptr<Host> StartMachineHost(WindowMode mode, std::string* error) {
  auto machine = std::make_unique<WinHost>(mode);
  if (!machine->Start(error)) return nullptr;
  return machine;
}

}  // namespace host
