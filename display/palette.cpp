#include "display/palette.h"

#include <cstdint>
#include <cstring>

static_assert(sizeof(PALETTEENTRY) == 4, "a palette entry is red, green, blue, flags");

namespace {

std::uint32_t U32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t U16(const BYTE* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The number of colours an info header announces: none beyond 8 bits per pixel, else the
// colours used or all the bit count allows. Never more than the palette's 256 entries.
int ColourCount(const BYTE* info_header) {
  const std::uint16_t bit_count = U16(info_header + 14);
  if (bit_count > 8) return 0;
  const std::uint32_t used = U32(info_header + 32);
  const std::uint32_t count = used != 0 ? used : 1u << bit_count;
  return count > 256 ? 256 : static_cast<int>(count);
}

// The bitmap resource's colours over the ramp. Returns false when there is no such resource.
bool ColoursFromResource(LPCSTR name, PALETTEENTRY (&table)[256]) {
  HRSRC resource = FindResourceA(nullptr, name, RT_BITMAP);
  if (resource == nullptr) return false;
  const auto* info = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
  if (info == nullptr) {
    OutputDebugStringA("lock resource failed\n");
    return true;
  }
  const std::uint32_t size = SizeofResource(nullptr, resource);
  if (size < 40) return true;
  const std::uint32_t header_size = U32(info);
  if (header_size < 40 || header_size > size) return true;
  int count = ColourCount(info);
  // The colour table ends where the resource ends.
  const std::uint32_t room = (size - header_size) / 4;
  if (static_cast<std::uint32_t>(count) > room) count = static_cast<int>(room);
  const BYTE* colours = info + header_size;
  for (int i = 0; i < count; ++i) {
    table[i].peRed = colours[4 * i + 2];
    table[i].peGreen = colours[4 * i + 1];
    table[i].peBlue = colours[4 * i];
    table[i].peFlags = 0;
  }
  return true;
}

// The file's colour table over the ramp: the 1024 bytes after the two headers as they stand,
// the announced colours turned from blue-green-red into red-green-blue.
void ColoursFromFile(LPCSTR name, PALETTEENTRY (&table)[256]) {
  const HFILE file = _lopen(name, OF_READ);
  if (file == HFILE_ERROR) return;
  BYTE file_header[14];
  BYTE info_header[40];
  // A file shorter than its two headers gives no colours at all.
  if (_lread(file, file_header, sizeof file_header) != sizeof file_header ||
      _lread(file, info_header, sizeof info_header) != sizeof info_header) {
    _lclose(file);
    return;
  }
  BYTE bytes[sizeof table];
  const UINT got = _lread(file, bytes, sizeof bytes);
  _lclose(file);
  const UINT read = got == static_cast<UINT>(HFILE_ERROR) ? 0 : got;
  // Only what the file reached replaces the ramp.
  std::memcpy(table, bytes, read);
  int count = U32(info_header) == 40 ? ColourCount(info_header) : 0;
  // Entries beyond the end of the file keep the ramp exactly as it is.
  if (static_cast<UINT>(count) > read / 4) count = static_cast<int>(read / 4);
  for (int i = 0; i < count; ++i) {
    const BYTE blue = table[i].peRed;
    table[i].peRed = table[i].peBlue;
    table[i].peBlue = blue;
  }
}

}  // namespace

IDirectDrawPalette* LoadPaletteFromBitmap(IDirectDraw* direct_draw, LPCSTR name) {
  PALETTEENTRY table[256];
  for (int i = 0; i < 256; ++i) {
    table[i].peRed = static_cast<BYTE>(((i >> 5) & 7) * 255 / 7);
    table[i].peGreen = static_cast<BYTE>(((i >> 2) & 7) * 255 / 7);
    table[i].peBlue = static_cast<BYTE>((i & 3) * 255 / 3);
    table[i].peFlags = 0;
  }
  if (name != nullptr && !ColoursFromResource(name, table)) ColoursFromFile(name, table);
  IDirectDrawPalette* palette = nullptr;
  if (direct_draw == nullptr ||
      direct_draw->CreatePalette(DDPCAPS_8BIT, table, &palette, nullptr) != DD_OK) {
    return nullptr;
  }
  return palette;
}
