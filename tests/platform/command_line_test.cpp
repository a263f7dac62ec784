// The program's options: what each command line asks for.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/host/machine.h"

namespace {

using host::CommandLine;
using host::WindowMode;
using Action = CommandLine::Action;

// The options after the program's name; a null ends them.
CommandLine Parse(const std::array<const char*, 3>& options) {
  // The parser gets a count and an array as main does, so the first slot must hold a program name.
  // Slots a caller leaves out of the array are null and end the list, while an empty string is not
  // null and is passed on as an option.
  std::vector<const char*> argv{"paare"};
  for (const char* option : options) {
    if (option == nullptr) break;
    argv.push_back(option);
  }
  return host::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The options are read from left to right. The last of --window and --fullscreen wins, and the
// first help, version or unknown option settles the action: --version --bogus still gives the
// version, but --bogus --help fails. A mode chosen before that point is kept, so --window --help
// reports Window. Names must match in case and with their dashes.
TEST(CommandLine, EachCommandLineAsksForOneThing) {
  struct Case {
    std::array<const char*, 3> options;
    Action action;
    WindowMode mode;
  };
  const Case cases[] = {
      {{}, Action::Play, WindowMode::FullScreen},
      {{"--fullscreen"}, Action::Play, WindowMode::FullScreen},
      {{"--window"}, Action::Play, WindowMode::Window},
      {{"--window", "--fullscreen"}, Action::Play, WindowMode::FullScreen},
      {{"--fullscreen", "--window"}, Action::Play, WindowMode::Window},
      {{"--help"}, Action::Help, WindowMode::FullScreen},
      {{"-h"}, Action::Help, WindowMode::FullScreen},
      {{"--window", "--help"}, Action::Help, WindowMode::Window},
      {{"--version"}, Action::Version, WindowMode::FullScreen},
      {{"--version", "--bogus"}, Action::Version, WindowMode::FullScreen},
      {{"--bogus"}, Action::Fail, WindowMode::FullScreen},
      {{"--window", "-x"}, Action::Fail, WindowMode::Window},
      {{"--Window"}, Action::Fail, WindowMode::FullScreen},
      {{"window"}, Action::Fail, WindowMode::FullScreen},
      {{""}, Action::Fail, WindowMode::FullScreen},
      {{"--bogus", "--help"}, Action::Fail, WindowMode::FullScreen},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* option : c.options)
      line += option != nullptr ? std::string(" ") + option : "";
    // The rebuilt command line is attached to each failure in this round, since the rows have no
    // names.
    SCOPED_TRACE("paare" + line);
    const CommandLine command = Parse(c.options);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.mode, c.mode);
    // An error text is present exactly when the action is Fail.
    EXPECT_EQ(command.error.empty(), c.action != Action::Fail);
  }
}

TEST(CommandLine, AWrongOptionIsNamed) {
  // The valid option in front shows that the message names the offending one and not simply the
  // first.
  EXPECT_NE(Parse({"--window", "--colour"}).error.find("--colour"), std::string::npos);
}

TEST(CommandLine, TheUsageNamesEveryOptionAndF11) {
  const std::string usage = host::UsageText();
  for (const char* word : {"--window", "--fullscreen", "--help", "--version", "F11"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(host::VersionText().rfind("paare ", 0), 0u);
  EXPECT_EQ(host::VersionText().back(), '\n');
}

}  // namespace
