/*
 * Turns the program's arguments into a window mode to play in, or into a text to print before the
 * program ends. ParseCommandLine only fills a CommandLine and has no effects of its own.
 * CommandLineOrExit fetches the arguments, has them parsed and does the printing and exiting, so
 * it returns only when the action is Play.
 */
#include "platform/host/machine.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace host {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine command;
  for (int i = 1; i < argc; ++i) {
    // A null entry is read as an empty option, which matches nothing below and fails as unknown.
    const std::string_view option = argv[i] != nullptr ? argv[i] : "";
    // Help and version end the parse at once, so order counts: "--help --bad" shows the help,
    // "--bad --help" fails.
    if (option == "--help" || option == "-h") {
      command.action = CommandLine::Action::Help;
      return command;
    }
    if (option == "--version") {
      command.action = CommandLine::Action::Version;
      return command;
    }
    if (option == "--window") {
      command.mode = WindowMode::Window;
    } else if (option == "--fullscreen") {
      command.mode = WindowMode::FullScreen;
    } else {
      command.action = CommandLine::Action::Fail;
      command.error = "unknown option: " + std::string(option);
      return command;
    }
  }
  return command;
}

std::string UsageText() {
  return "Usage: paare [--window | --fullscreen]\n"
         "A pairs-matching card game: turn two cards at a time, find all sixteen pairs within\n"
         "150 seconds. Pictures, sound and the top-ten list are read from the current directory.\n"
         "\n"
         "  --fullscreen  cover the whole screen (the default)\n"
         "  --window      play in a window of 800 x 600 that can be resized\n"
         "  --help        show this text and exit\n"
         "  --version     show the version and exit\n"
         "\n"
         "F11 switches between full screen and the window while the game runs.\n";
}

std::string VersionText() {
  // PAARE_VERSION must be a string literal, as it is joined to its neighbours at compile time.
  return "paare " PAARE_VERSION "\n";
}

CommandLine CommandLineOrExit() {
  const std::vector<std::string> arguments = ProcessArguments();
  // Borrows from the strings in arguments, which must stay unchanged until parsing is done; no
  // null ends the list.
  std::vector<const char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  const CommandLine command = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  switch (command.action) {
    case CommandLine::Action::Help:
      std::fputs(UsageText().c_str(), stdout);
      std::exit(0);
    case CommandLine::Action::Version:
      std::fputs(VersionText().c_str(), stdout);
      std::exit(0);
    case CommandLine::Action::Fail:
      std::fprintf(stderr, "paare: %s\n%s", command.error.c_str(), UsageText().c_str());
      std::exit(2);
    case CommandLine::Action::Play:
      break;
  }
  return command;
}

}  // namespace host
