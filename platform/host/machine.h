#pragma once
// The program's command line and the real machine's host. Which host belongs to the machine is
// settled when the program is built (SDL on Linux); the game's entry point only asks for it.

#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace host {

// How the game's window meets the screen: covering it (the default), or as an ordinary window
// that starts at 800 x 600 and can be resized; the frame is scaled into either without distortion.
enum class WindowMode { FullScreen, Window };

struct CommandLine {
  enum class Action { Play, Help, Version, Fail };
  Action action = Action::Play;
  WindowMode mode = WindowMode::FullScreen;
  std::string error;  // Fail: what was wrong, in one line
};

// Reads the options: --help, --version, --window and --fullscreen (the last of the two wins).
// Anything else fails.
CommandLine ParseCommandLine(int argc, const char* const* argv);
// What --help prints (to standard output) and a failed command line (to standard error).
std::string UsageText();
// What --version prints.
std::string VersionText();

// The program's arguments as the system hands them over, the program's name first.
std::vector<std::string> ProcessArguments();
// Reads the process's command line and acts on everything but playing: --help and --version
// print their text and end the program with status 0, a wrong command line prints the reason and
// the usage to standard error and ends it with status 2. Returns the command line to play with.
// The game calls this before any of its statics are made, so that these end without touching a
// file.
CommandLine CommandLineOrExit();

// Starts the machine's host with its window in the given mode. Null when there is nothing to play
// on (no display); then *error says why in one line.
std::unique_ptr<Host> StartMachineHost(WindowMode mode, std::string* error);

}  // namespace host
