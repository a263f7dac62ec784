// BMP pictures (card back and card faces) decoded with SDL's own BMP loader.
//
// SDL trusts a BMP header further than a game that reads whatever lies in its directory should:
// it sizes its surface from the header alone, clips run-length data that runs off the picture
// instead of refusing it, and looks palette entries up without checking them when the pixels are
// run-length coded. So the header and the run-length stream are checked here first, cheaply, and
// only a file that holds everything its header promises reaches SDL.

#include "platform/host/image.h"

#include <SDL_error.h>
#include <SDL_pixels.h>
#include <SDL_rwops.h>
#include <SDL_surface.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace host {
namespace {

// biCompression values.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 1.x BITMAPCOREHEADER
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kOs2InfoHeaderSize = 64;

// What the header says, once it has been found consistent with the bytes that follow it.
struct BmpLayout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, always positive
  bool top_down = false;
  int bits = 0;
  std::uint32_t compression = kBiRgb;
  std::size_t pixel_offset = 0;
};

std::uint16_t Le16(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

std::uint32_t Le32(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
         (static_cast<std::uint32_t>(data[at + 2]) << 16) |
         (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

std::int32_t LeSigned32(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::int32_t>(Le32(data, at));
}

bool KnownInfoHeaderSize(std::uint32_t size) {
  switch (size) {
    case kCoreHeaderSize:
    case kInfoHeaderSize:
    case 52:  // BITMAPV2INFOHEADER (RGB masks)
    case 56:  // BITMAPV3INFOHEADER (RGBA masks)
    case kOs2InfoHeaderSize:
    case 108:  // BITMAPV4HEADER
    case 124:  // BITMAPV5HEADER
      return true;
    default:
      return false;
  }
}

// Walks a run-length coded pixel stream without drawing it and reports why it cannot be drawn
// (nullptr when it can): it must end with the end-of-picture code inside the file and never put a
// pixel outside the picture. Rows run from the bottom, as in every run-length coded BMP.
const char* CheckRunLengthStream(std::span<const std::uint8_t> data, const BmpLayout& layout) {
  const bool four_bit = layout.compression == kBiRle4;
  // A four-bit stream may fill the spare half byte after the last pixel of an odd-width row.
  const std::int64_t row_limit = four_bit ? (layout.width + 1) / 2 * 2 : layout.width;
  std::size_t at = layout.pixel_offset;
  std::int64_t x = 0;
  std::int64_t y = 0;
  auto fits = [&](std::int64_t count) { return y < layout.height && x + count <= row_limit; };
  while (true) {
    if (data.size() - at < 2) return "run-length data ends before the end-of-picture code";
    const std::uint8_t count = data[at];
    const std::uint8_t code = data[at + 1];
    at += 2;
    if (count != 0) {  // a run of count pixels
      if (!fits(count)) return "run-length data runs past the picture";
      x += count;
      continue;
    }
    switch (code) {
      case 0:  // end of row
        x = 0;
        ++y;
        break;
      case 1:  // end of picture
        return nullptr;
      case 2:  // move right and up
        if (data.size() - at < 2) return "run-length data ends inside a move";
        x += data[at];
        y += data[at + 1];
        at += 2;
        break;
      default: {  // code pixels stored as they are, padded to an even number of bytes
        const std::size_t bytes = four_bit ? (code + 1u) / 2u : code;
        const std::size_t padded = bytes + (bytes & 1u);
        if (data.size() - at < padded) return "run-length data ends inside literal pixels";
        if (!fits(code)) return "run-length data runs past the picture";
        x += code;
        at += padded;
        break;
      }
    }
  }
}

// Checks the file and info headers, the palette and the amount of pixel data against the size of
// the file. Returns the layout, or nothing with the reason in *reason.
std::optional<BmpLayout> CheckHeaders(std::span<const std::uint8_t> data, const char** reason) {
  auto fail = [reason](const char* why) {
    *reason = why;
    return std::nullopt;
  };
  if (data.empty()) return fail("empty BMP file");
  if (data.size() < 2 || data[0] != 'B' || data[1] != 'M') return fail("not a BMP file");
  if (data.size() < kFileHeaderSize + 4) return fail("BMP header truncated");
  if (data.size() > static_cast<std::size_t>(INT_MAX)) return fail("BMP file too large");

  const std::uint32_t info_size = Le32(data, kFileHeaderSize);
  if (!KnownInfoHeaderSize(info_size)) return fail("unknown BMP header version");
  if (data.size() < kFileHeaderSize + info_size) return fail("BMP header truncated");
  const std::size_t info = kFileHeaderSize;

  BmpLayout layout;
  std::int64_t height = 0;
  std::uint32_t colours_used = 0;
  if (info_size == kCoreHeaderSize) {
    layout.width = Le16(data, info + 4);
    height = Le16(data, info + 6);
    layout.bits = Le16(data, info + 10);
  } else {
    layout.width = LeSigned32(data, info + 4);
    height = LeSigned32(data, info + 8);
    layout.bits = Le16(data, info + 14);
    layout.compression = Le32(data, info + 16);
    colours_used = Le32(data, info + 32);
  }
  if (layout.width <= 0) return fail("BMP width is not positive");
  if (height == 0) return fail("BMP height is zero");
  layout.top_down = height < 0;
  layout.height = layout.top_down ? -height : height;
  if (layout.width > kMaxImageSide || layout.height > kMaxImageSide ||
      layout.width * layout.height > kMaxBmpPixels) {
    return fail("BMP picture too large");
  }

  switch (layout.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return fail("unsupported BMP bit depth");
  }

  // OS/2 2.x headers number their compressions differently; only the ones shared with Windows
  // (none, RLE8, RLE4) mean the same there.
  bool compression_fits = false;
  switch (layout.compression) {
    case kBiRgb:
      compression_fits = true;
      break;
    case kBiRle8:
      compression_fits = layout.bits == 8;
      break;
    case kBiRle4:
      compression_fits = layout.bits == 4;
      break;
    case kBiBitfields:
      compression_fits =
          (layout.bits == 16 || layout.bits == 32) && info_size != kOs2InfoHeaderSize;
      break;
    default:
      break;
  }
  if (!compression_fits) return fail("unsupported BMP compression");
  const bool run_length = layout.compression == kBiRle8 || layout.compression == kBiRle4;
  if (run_length && layout.top_down) return fail("run-length coded BMP cannot be top-down");

  // A plain info header keeps its three colour masks just after itself; later headers hold them.
  std::size_t header_end = kFileHeaderSize + info_size;
  if (layout.compression == kBiBitfields && info_size == kInfoHeaderSize) header_end += 12;
  if (data.size() < header_end) return fail("BMP colour masks truncated");

  if (layout.bits <= 8) {
    const std::uint32_t most = 1u << layout.bits;
    const std::uint32_t entries = colours_used == 0 ? most : colours_used;
    if (entries > most) return fail("BMP palette larger than its bit depth allows");
    const std::size_t entry_size = info_size == kCoreHeaderSize ? 3 : 4;
    if (data.size() - header_end < entries * entry_size) return fail("BMP palette truncated");
  }

  const std::uint32_t pixel_offset = Le32(data, 10);
  if (pixel_offset < header_end || pixel_offset >= data.size()) {
    return fail("BMP pixel data offset out of range");
  }
  layout.pixel_offset = pixel_offset;

  if (run_length) {
    if (const char* why = CheckRunLengthStream(data, layout)) return fail(why);
  } else {
    const std::int64_t stride = (layout.width * layout.bits + 31) / 32 * 4;
    const auto available = static_cast<std::int64_t>(data.size() - layout.pixel_offset);
    if (stride * layout.height > available) return fail("BMP pixel data truncated");
  }
  return layout;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

std::optional<Image> Fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return std::nullopt;
}

std::string SdlFault(const char* what) {
  const char* detail = SDL_GetError();
  std::string text = what;
  if (detail != nullptr && detail[0] != '\0') text += std::string(": ") + detail;
  return text;
}

// True when every pixel of an 8-bit palette surface names an entry of its palette. Pixels outside
// a short palette would make the conversion read past SDL's colour table.
bool PaletteIndicesValid(const SDL_Surface& surface) {
  const SDL_Palette* palette = surface.format->palette;
  if (palette == nullptr) return true;
  if (surface.format->BitsPerPixel != 8) return false;
  const auto* rows = static_cast<const std::uint8_t*>(surface.pixels);
  for (int y = 0; y < surface.h; ++y) {
    const std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(y) * surface.pitch;
    for (int x = 0; x < surface.w; ++x) {
      if (row[x] >= palette->ncolors) return false;
    }
  }
  return true;
}

// 16-bit pixels are widened with SDL_GetRGB, which scales every channel so that its largest value
// becomes 255. (SDL's surface conversion from RGB565 turns full green into 254.)
Image FromSixteenBits(const SDL_Surface& surface) {
  Image image(surface.w, surface.h);
  const auto* rows = static_cast<const std::uint8_t*>(surface.pixels);
  for (int y = 0; y < surface.h; ++y) {
    const std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(y) * surface.pitch;
    for (int x = 0; x < surface.w; ++x) {
      std::uint16_t pixel = 0;
      std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 2, sizeof pixel);
      std::uint8_t r = 0, g = 0, b = 0;
      SDL_GetRGB(pixel, surface.format, &r, &g, &b);
      image.At(x, y) =
          (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
    }
  }
  return image;
}

}  // namespace

std::optional<Image> DecodeBmp(std::span<const std::uint8_t> data, std::string* error) {
  const char* reason = nullptr;
  const std::optional<BmpLayout> layout = CheckHeaders(data, &reason);
  if (!layout) return Fail(error, reason);

  SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  if (source == nullptr) return Fail(error, SdlFault("cannot read BMP from memory"));
  SDL_ClearError();
  // SDL closes the source itself (freesrc = 1), on failure as well.
  const SurfacePtr loaded(SDL_LoadBMP_RW(source, 1));
  if (!loaded) return Fail(error, SdlFault("damaged BMP"));
  if (loaded->w != layout->width || loaded->h != layout->height) {
    return Fail(error, "BMP decoded to an unexpected size");
  }
  // Surfaces made by SDL_LoadBMP_RW and SDL_ConvertSurfaceFormat are plain memory, never RLE
  // accelerated, so their pixels are read without SDL_LockSurface.
  if (!PaletteIndicesValid(*loaded)) return Fail(error, "BMP pixel outside its palette");
  if (loaded->format->BytesPerPixel == 2) return FromSixteenBits(*loaded);

  // SDL_PIXELFORMAT_RGB888 is 0x00RRGGBB in a native 32-bit word: the layout of Image.
  const SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
  if (!converted) return Fail(error, SdlFault("cannot convert BMP"));
  Image image(converted->w, converted->h);
  const auto* rows = static_cast<const std::uint8_t*>(converted->pixels);
  for (int y = 0; y < image.height; ++y) {
    std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    std::memcpy(out, rows + static_cast<std::ptrdiff_t>(y) * converted->pitch,
                static_cast<std::size_t>(image.width) * sizeof(std::uint32_t));
    // The spare byte is whatever the converting blitter left there; pictures here are opaque.
    for (int x = 0; x < image.width; ++x)
      out[x] &= 0x00FFFFFFu;
  }
  return image;
}

}  // namespace host
