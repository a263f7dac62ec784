// The game's entry point: the real machine as host, then the application with its main window.

#include <cstdio>
#include <memory>
#include <string>

#include "app/direct.h"
#include "platform/host/machine.h"

namespace {

// The command line is read before any other static of the program is made: the top-ten list is
// read and written back while the statics are made, and --help, --version or a wrong option must
// end the program before that, without touching a file.
[[gnu::init_priority(101)]] const host::CommandLine kCommandLine = host::CommandLineOrExit();

}  // namespace

int main() {
  std::string error;
  const std::unique_ptr<host::Host> machine = host::StartMachineHost(kCommandLine.mode, &error);
  if (machine == nullptr) {
    std::fprintf(stderr, "paare: %s\n", error.c_str());
    return 1;
  }
  host::Install(machine.get());
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const std::exception& failure) {
    Application->ShowException(&failure);
  }
  // Forms still there after an exception go now, while the host still exists.
  Application->DestroyForms();
  host::Install(nullptr);
  return ExitCode;
}
