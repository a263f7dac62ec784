// What the tests need of Windows: its folders hold no pipes, its devices have reserved names,
// and the C runtime's heap tells its blocks.

#include <malloc.h>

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

}  // namespace paare::test
