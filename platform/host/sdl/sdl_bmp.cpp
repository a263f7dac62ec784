// BMP pictures (card back and card faces) decoded with SDL's own BMP loader.
//
// SDL trusts a BMP header further than a game that reads whatever lies in its directory should:
// it sizes its surface from the header alone, clips run-length data that runs off the picture
// instead of refusing it, and looks palette entries up without checking them when the pixels are
// run-length coded. So the header and the run-length stream are checked first (bmp_check.h), and
// only a file that holds everything its header promises reaches SDL.

#include "platform/host/image.h"

#include <SDL_error.h>
#include <SDL_pixels.h>
#include <SDL_rwops.h>
#include <SDL_surface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/host/bmp_check.h"

namespace host {
namespace {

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
  // SDL's word for a failed allocation: no fault of the file's.
  if (detail != nullptr && SDL_strcmp(detail, "Out of memory") == 0) throw std::bad_alloc();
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
  const std::optional<bmp::Layout> layout = bmp::CheckHeaders(data, &reason);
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
