#pragma once
// The checks every BMP file passes before a system decoder sees it. The machines' BMP decoders
// trust a header further than a game that reads whatever lies in its directory should: they size
// their pictures from the header alone, and clip or pad run-length data that runs off the picture
// or ends early instead of refusing it. So the header, the palette and the pixel data are checked
// here first, cheaply, and only a file that holds everything its header promises is decoded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace host::bmp {

// biCompression values.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

// What the header says, once it has been found consistent with the bytes that follow it.
struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, always positive
  bool top_down = false;
  int bits = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t palette_entries = 0;  // colours in the palette; 0 above 8 bits per pixel
  std::size_t palette_offset = 0;
  std::size_t palette_entry_size = 4;  // 3 in OS/2 1.x files
  std::size_t pixel_offset = 0;
};

// Checks the file and info headers, the palette, the picture's size against the limits of
// image.h and the amount of pixel data (or the whole run-length stream) against the size of the
// file. Returns the layout, or nothing with the reason in *reason.
std::optional<Layout> CheckHeaders(std::span<const std::uint8_t> data, const char** reason);

// True when every pixel of a checked file with a palette names one of its palette's entries
// (true for pictures without a palette). Only the pixels inside the picture count, not the spare
// bits that pad a row.
bool PaletteIndicesFit(std::span<const std::uint8_t> data, const Layout& layout);

// Which pixels the run-length stream of a checked RLE4 or RLE8 file draws: one byte per pixel,
// rows from the top, 1 where the stream draws the pixel, 0 where it skips it (by a move or an early
// row end). The skipped pixels take palette entry 0.
std::vector<std::uint8_t> RunLengthDrawn(std::span<const std::uint8_t> data, const Layout& layout);

// Palette entry `index` of a checked file as 0x00RRGGBB (0 when there is no such entry).
std::uint32_t PaletteColour(std::span<const std::uint8_t> data, const Layout& layout,
                            unsigned index);

// The colour masks of a checked file of 16 or 32 bits per pixel: for BI_BITFIELDS those of the
// file (after a plain info header, or inside a later one), else the ones of its depth: 5-5-5 for
// 16 bits, 8-8-8 for 32 (whose spare byte is no colour). All 0 for other depths.
struct Masks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
};
Masks ColourMasks(std::span<const std::uint8_t> data, const Layout& layout);

// Gives the pixels that the run-length stream of a checked file skips palette entry 0, as a
// picture whose pixels start out as index 0 shows them, in the picture a system decoder made of
// the file (of the layout's size). The system decoders leave them as they found their buffer
// (Windows) or transparent (the browsers). Files without run-length data are left as they are.
void PaintSkippedPixels(std::span<const std::uint8_t> data, const Layout& layout,
                        std::span<std::uint32_t> pixels);

}  // namespace host::bmp
