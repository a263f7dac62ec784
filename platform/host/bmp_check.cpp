// The checks every BMP file passes before a system decoder sees it (see bmp_check.h).

#include "platform/host/bmp_check.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/host/image.h"

namespace host::bmp {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 1.x BITMAPCOREHEADER
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kOs2InfoHeaderSize = 64;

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
const char* CheckRunLengthStream(std::span<const std::uint8_t> data, const Layout& layout) {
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

}  // namespace

std::optional<Layout> CheckHeaders(std::span<const std::uint8_t> data, const char** reason) {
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

  Layout layout;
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
    layout.palette_entries = entries;
    layout.palette_offset = header_end;
    layout.palette_entry_size = entry_size;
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

namespace {

// The palette index of pixel x in a row of packed pixels of 1, 4 or 8 bits, most significant
// bits first.
unsigned PackedIndex(const std::uint8_t* row, std::int64_t x, int bits) {
  const std::int64_t bit = x * bits;
  const unsigned byte = row[bit / 8];
  const auto shift = static_cast<unsigned>(8 - bits - bit % 8);
  return (byte >> shift) & ((1u << bits) - 1u);
}

// Walks a run-length stream that CheckHeaders has found whole and inside the picture, and calls
// visit(x, y, index) for every pixel it draws, y counted from the bottom row; visit returns false
// to stop the walk. A run of four-bit pixels alternates the two indices of its byte; the spare
// half byte after an odd-width row's last pixel is drawn nowhere and so is not visited. Returns
// false when visit stopped the walk.
template <typename Visit>
bool VisitRunLength(std::span<const std::uint8_t> data, const Layout& layout, Visit visit) {
  const bool four_bit = layout.compression == kBiRle4;
  std::size_t at = layout.pixel_offset;
  std::int64_t x = 0;
  std::int64_t y = 0;
  auto draw = [&](std::int64_t column, unsigned index) {
    return column >= layout.width || visit(column, y, index);
  };
  while (true) {
    const std::uint8_t count = data[at];
    const std::uint8_t code = data[at + 1];
    at += 2;
    if (count != 0) {
      for (unsigned i = 0; i < count; ++i) {
        const unsigned index = !four_bit ? code : i % 2 == 0 ? code >> 4u : code & 0x0Fu;
        if (!draw(x + i, index)) return false;
      }
      x += count;
      continue;
    }
    switch (code) {
      case 0:
        x = 0;
        ++y;
        break;
      case 1:
        return true;
      case 2:
        x += data[at];
        y += data[at + 1];
        at += 2;
        break;
      default: {
        for (unsigned i = 0; i < code; ++i) {
          const unsigned index = !four_bit    ? data[at + i]
                                 : i % 2 == 0 ? data[at + i / 2] >> 4u
                                              : data[at + i / 2] & 0x0Fu;
          if (!draw(x + i, index)) return false;
        }
        const std::size_t bytes = four_bit ? (code + 1u) / 2u : code;
        x += code;
        at += bytes + (bytes & 1u);
        break;
      }
    }
  }
}

}  // namespace

bool PaletteIndicesFit(std::span<const std::uint8_t> data, const Layout& layout) {
  if (layout.bits > 8) return true;
  if (layout.compression == kBiRle8 || layout.compression == kBiRle4) {
    return VisitRunLength(data, layout, [&layout](std::int64_t, std::int64_t, unsigned index) {
      return index < layout.palette_entries;
    });
  }
  const std::uint32_t entries = layout.palette_entries;
  if (entries >= (1u << layout.bits)) return true;  // every index the bits can hold is there
  const std::int64_t stride = (layout.width * layout.bits + 31) / 32 * 4;
  for (std::int64_t y = 0; y < layout.height; ++y) {
    const std::uint8_t* row = data.data() + layout.pixel_offset + y * stride;
    for (std::int64_t x = 0; x < layout.width; ++x) {
      if (PackedIndex(row, x, layout.bits) >= entries) return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> RunLengthDrawn(std::span<const std::uint8_t> data, const Layout& layout) {
  std::vector<std::uint8_t> drawn(static_cast<std::size_t>(layout.width * layout.height), 0);
  VisitRunLength(data, layout, [&](std::int64_t x, std::int64_t y, unsigned) {
    drawn[static_cast<std::size_t>((layout.height - 1 - y) * layout.width + x)] = 1;
    return true;
  });
  return drawn;
}

std::uint32_t PaletteColour(std::span<const std::uint8_t> data, const Layout& layout,
                            unsigned index) {
  if (index >= layout.palette_entries) return 0;
  const std::size_t at = layout.palette_offset + index * layout.palette_entry_size;
  return (static_cast<std::uint32_t>(data[at + 2]) << 16) |
         (static_cast<std::uint32_t>(data[at + 1]) << 8) | data[at];
}

void PaintSkippedPixels(std::span<const std::uint8_t> data, const Layout& layout,
                        std::span<std::uint32_t> pixels) {
  if (layout.compression != kBiRle8 && layout.compression != kBiRle4) return;
  const std::vector<std::uint8_t> drawn = RunLengthDrawn(data, layout);
  if (drawn.size() != pixels.size()) return;
  const std::uint32_t background = PaletteColour(data, layout, 0);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i] == 0) pixels[i] = background;
  }
}

Masks ColourMasks(std::span<const std::uint8_t> data, const Layout& layout) {
  Masks masks;
  if (layout.bits != 16 && layout.bits != 32) return masks;
  if (layout.compression == kBiBitfields) {
    // A plain info header keeps its masks just after itself; the later headers hold them at the
    // same place.
    const std::size_t at = kFileHeaderSize + kInfoHeaderSize;
    masks.red = Le32(data, at);
    masks.green = Le32(data, at + 4);
    masks.blue = Le32(data, at + 8);
  } else if (layout.bits == 16) {
    masks = {0x7C00, 0x03E0, 0x001F};
  } else {
    masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
  }
  return masks;
}

}  // namespace host::bmp
