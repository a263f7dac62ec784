// What the tests need of the browser's emulation of a POSIX system (Emscripten).

#include <malloc.h>

#include "tests/support/system.h"

namespace paare::test {

bool MakePipe(const std::string&) {
  return false;
}

bool FoldersHoldPipes() {
  // The emulation's folders hold no pipes.
  return false;
}

const char* DeviceName() {
  // A device that reads without end, as /dev/zero does on Linux.
  return "/dev/urandom";
}

std::size_t HeapBytesInUse() {
  const struct mallinfo info = mallinfo();
  return static_cast<std::size_t>(info.uordblks);
}

SaveBlocker::SaveBlocker(const std::string&, Way way) : way_(way) {}

SaveBlocker::~SaveBlocker() {
  // Nothing was kept from the game.
  (void)way_;
  (void)kept_;
}

const char* SaveBlocker::Words(Way) {
  return "";
}

}  // namespace paare::test
