// What the tests need of Windows: its folders hold no pipes, its devices have reserved names,
// and the C runtime's heap tells its blocks.

#include <malloc.h>
#include <windows.h>

#include "tests/support/system.h"

namespace paare::test {

bool MakePipe(const std::string&) {
  return false;
}

bool FoldersHoldPipes() {
  return false;
}

const char* DeviceName() {
  return "NUL";
}

std::size_t HeapBytesInUse() {
  std::size_t bytes = 0;
  _HEAPINFO block{};
  while (_heapwalk(&block) == _HEAPOK) {
    if (block._useflag == _USEDENTRY) bytes += block._size;
  }
  return bytes;
}

SaveBlocker::SaveBlocker(const std::string& name, Way way) : way_(way) {
  // Held open, the file cannot be saved whichever way the test asks for.
  (void)way_;
  const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  kept_ = reinterpret_cast<std::intptr_t>(file);
  blocking_ = true;
}

SaveBlocker::~SaveBlocker() {
  if (blocking_) CloseHandle(reinterpret_cast<HANDLE>(kept_));
}

const char* SaveBlocker::Words(Way) {
  return "locked by another program";
}

}  // namespace paare::test
