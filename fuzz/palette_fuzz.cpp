// Any bytes as the card back file or as a bitmap resource: the palette loader never reads
// beyond what it was given and always makes a palette.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "display/palette.h"
#include "platform/host/headless/headless_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static host::HeadlessHost machine;
  host::Install(&machine);
  if (std::FILE* file = std::fopen("karte.bmp", "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  IDirectDraw* dd = nullptr;
  DirectDrawCreate(nullptr, &dd, nullptr);
  if (LoadPaletteFromBitmap(dd, "karte.bmp") == nullptr) std::abort();
  // The same bytes as a resource of the program, without the file header.
  win::AddModuleResource("karte.bmp", RT_BITMAP,
                         std::vector<std::uint8_t>(data + (size > 14 ? 14 : size), data + size));
  if (LoadPaletteFromBitmap(dd, "karte.bmp") == nullptr) std::abort();
  win::ClearModuleResources();
  machine.debug_lines.clear();
  dd->Release();
  return 0;
}
