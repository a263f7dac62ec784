// paare-message CAPTION TEXT: shows TEXT in a message box with one OK button and returns once it
// is closed. The launcher tells with it why the game cannot start, for the player who started
// the game from the desktop's menu and sees no terminal. Exits with 0 once the box was closed, 1
// when there is no display to show it on, 2 for a wrong command line.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/host/machine.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: paare-message CAPTION TEXT\n", stderr);
    return 2;
  }
  std::string error;
  const std::unique_ptr<host::Host> machine =
      host::StartMachineHost(host::WindowMode::Window, &error);
  if (machine == nullptr) {
    std::fprintf(stderr, "paare-message: %s\n", error.c_str());
    return 1;
  }
  // The box waits for its button alone: a request to end the program (Ctrl+C, the session
  // ending) ends it at once, not only once the box is closed.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  machine->MessageBox(argv[2], argv[1], nullptr);
  return 0;
}
