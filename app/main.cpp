// The game's entry point: the real machine as host, then the application with its main window.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "app/direct.h"
#include "platform/host/machine.h"

namespace {

// Out of memory (a low "ulimit -v", a machine without room): the game cannot go on. It says so
// in one line and ends with the failure status; what it has written stays (the list is always
// replaced whole).
void SayOutOfMemory() {
  std::fputs("paare: not enough memory to run the game\n", stderr);
  ExitCode = 1;
}

// The same while the statics are made (the list is read and written back then), where nothing
// catches: instead of an abort.
[[noreturn]] void EndUncaught() {
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      SayOutOfMemory();
      std::_Exit(1);
    } catch (...) {
    }
  }
  std::abort();
}

struct EndingUncaught {
  EndingUncaught() { std::set_terminate(EndUncaught); }
};
[[gnu::init_priority(101)]] const EndingUncaught kEndingUncaught;

// The command line is read before any other static of the program is made: the top-ten list is
// read and written back while the statics are made, and --help, --version or a wrong option must
// end the program before that, without touching a file.
[[gnu::init_priority(101)]] const host::CommandLine kCommandLine = host::CommandLineOrExit();

}  // namespace

int main() {
  std::unique_ptr<host::Host> machine;
  try {
    std::string error;
    machine = host::StartMachineHost(kCommandLine.mode, &error);
    if (machine == nullptr) {
      std::fprintf(stderr, "paare: %s\n", error.c_str());
      return 1;
    }
    host::Install(machine.get());
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const std::bad_alloc&) {
    SayOutOfMemory();
  } catch (const std::exception& failure) {
    try {
      Application->ShowException(&failure);
    } catch (const std::bad_alloc&) {
      SayOutOfMemory();
    }
  }
  // Forms still there after an exception go now, while the host still exists. (Going, the window
  // keeps a name being typed; with memory that may have come free meanwhile.)
  try {
    Application->DestroyForms();
  } catch (const std::bad_alloc&) {
    if (ExitCode == 0) SayOutOfMemory();
  }
  host::Install(nullptr);
  return ExitCode;
}
