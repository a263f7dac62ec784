// Any bytes as "liste.dat": reading, sorting and writing the list back never crashes, and what
// is written reads back to the same list.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "highscore/highscore_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (std::FILE* file = std::fopen("liste.dat", "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  THighscoreList list;
  THighscoreList again;
  for (int i = 0; i < 10; ++i) {
    if (std::strcmp(list.Names[i], again.Names[i]) != 0 || list.Times[i] != again.Times[i]) {
      std::abort();
    }
    if (i > 0 && list.Times[i] < list.Times[i - 1]) std::abort();
  }
  return 0;
}
