// In a web browser the machine's host is WebHost, on the page that loaded the game.

#include <memory>

#include "platform/host/machine.h"
#include "platform/host/web/web_host.h"

namespace host {

std::vector<std::string> ProcessArguments() {
  // A page has no command line: the game plays as it does without options, the page deciding
  // how the frame meets the browser's window.
  return {"paare"};
}

std::unique_ptr<Host> StartMachineHost(WindowMode, std::string* error) {
  auto machine = std::make_unique<WebHost>();
  if (!machine->Start(error)) return nullptr;
  return machine;
}

}  // namespace host
