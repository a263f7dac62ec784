#pragma once
// BMP files built byte by byte for the decoder tests, in every layout the game may meet.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace bmp_builder {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

inline void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFFu);
  Put16(out, value >> 16);
}

struct BmpSpec {
  std::uint32_t header_size = 40;  // 12 (OS/2), 40, 108 (V4) or 124 (V5)
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: rows stored from the top
  std::uint16_t bits = 24;
  std::uint32_t compression = kBiRgb;
  std::uint32_t colours_used = 0;      // written as biClrUsed
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB entries
  // R, G, B, A masks: inside V4/V5 headers, or after a 40-byte header with BI_BITFIELDS.
  std::array<std::uint32_t, 4> masks{};
  Bytes pixels;                               // the pixel data exactly as stored
  std::optional<std::uint32_t> pixel_offset;  // bfOffBits; computed when not given

  BmpSpec& Header(std::uint32_t size) {
    header_size = size;
    return *this;
  }
  BmpSpec& Compression(std::uint32_t value) {
    compression = value;
    return *this;
  }
  BmpSpec& ColoursUsed(std::uint32_t count) {
    colours_used = count;
    return *this;
  }
  BmpSpec& Palette(std::vector<std::uint32_t> entries) {
    palette = std::move(entries);
    return *this;
  }
  BmpSpec& Masks(std::array<std::uint32_t, 4> values) {
    masks = values;
    return *this;
  }
};

// A 40-byte header, no compression, no palette: the rest is set with the methods above.
inline BmpSpec Spec(std::int32_t width, std::int32_t height, std::uint16_t bits, Bytes pixels) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bits = bits;
  spec.pixels = std::move(pixels);
  return spec;
}

inline Bytes BuildBmp(const BmpSpec& spec) {
  Bytes info;
  Put32(info, spec.header_size);
  if (spec.header_size == 12) {
    Put16(info, static_cast<std::uint32_t>(spec.width));
    Put16(info, static_cast<std::uint32_t>(spec.height));
    Put16(info, 1);
    Put16(info, spec.bits);
  } else {
    Put32(info, static_cast<std::uint32_t>(spec.width));
    Put32(info, static_cast<std::uint32_t>(spec.height));
    Put16(info, 1);
    Put16(info, spec.bits);
    Put32(info, spec.compression);
    Put32(info, static_cast<std::uint32_t>(spec.pixels.size()));
    Put32(info, 2835);  // 72 dpi
    Put32(info, 2835);
    Put32(info, spec.colours_used);
    Put32(info, 0);
    if (spec.header_size >= 108) {
      for (const std::uint32_t mask : spec.masks)
        Put32(info, mask);
      Put32(info, 0x73524742);  // 'sRGB'
      while (info.size() < spec.header_size)
        Put32(info, 0);  // endpoints, gamma, V5 fields
    } else if (spec.compression == kBiBitfields) {
      for (int i = 0; i < 3; ++i)
        Put32(info, spec.masks[static_cast<std::size_t>(i)]);
    }
  }
  for (const std::uint32_t colour : spec.palette) {
    info.push_back(static_cast<std::uint8_t>(colour));
    info.push_back(static_cast<std::uint8_t>(colour >> 8));
    info.push_back(static_cast<std::uint8_t>(colour >> 16));
    if (spec.header_size != 12) info.push_back(0);
  }
  const auto offset = static_cast<std::uint32_t>(14 + info.size());
  Bytes file = {'B', 'M'};
  Put32(file, static_cast<std::uint32_t>(offset + spec.pixels.size()));
  Put32(file, 0);
  Put32(file, spec.pixel_offset.value_or(offset));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), spec.pixels.begin(), spec.pixels.end());
  return file;
}

// A small picture of raw values (palette indices or pixel words), rows from the top.
struct Grid {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> values;
  std::uint32_t At(int x, int y) const { return values[static_cast<std::size_t>(y * width + x)]; }
};

template <typename F>
Grid MakeGrid(int width, int height, F value) {
  Grid grid{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      grid.values.push_back(value(x, y));
  }
  return grid;
}

// Stores grid rows the way an uncompressed BMP does: packed to bits per pixel (most significant
// bits first), each row padded to four bytes, bottom row first unless top_down.
inline Bytes PackRows(const Grid& grid, int bits, bool top_down = false) {
  Bytes out;
  for (int i = 0; i < grid.height; ++i) {
    const int y = top_down ? i : grid.height - 1 - i;
    const std::size_t row_start = out.size();
    if (bits < 8) {
      std::uint32_t acc = 0;
      int filled = 0;
      for (int x = 0; x < grid.width; ++x) {
        acc = (acc << bits) | grid.At(x, y);
        filled += bits;
        if (filled == 8) {
          out.push_back(static_cast<std::uint8_t>(acc));
          acc = 0;
          filled = 0;
        }
      }
      if (filled > 0) out.push_back(static_cast<std::uint8_t>(acc << (8 - filled)));
    } else {
      for (int x = 0; x < grid.width; ++x) {
        const std::uint32_t v = grid.At(x, y);
        for (int byte = 0; byte < bits / 8; ++byte) {
          out.push_back(static_cast<std::uint8_t>(v >> (8 * byte)));
        }
      }
    }
    while ((out.size() - row_start) % 4 != 0)
      out.push_back(0);
  }
  return out;
}

// Sixteen clearly different colours.
inline std::vector<std::uint32_t> DistinctPalette(int count) {
  std::vector<std::uint32_t> palette;
  for (int i = 0; i < count; ++i) {
    const auto n = static_cast<std::uint32_t>(i);
    palette.push_back((((n * 37 + 11) & 0xFF) << 16) | (((n * 91 + 3) & 0xFF) << 8) |
                      ((n * 13 + 200) & 0xFF));
  }
  return palette;
}

inline std::vector<std::uint32_t> Lookup(const Grid& grid,
                                         const std::vector<std::uint32_t>& palette) {
  std::vector<std::uint32_t> out;
  for (const std::uint32_t index : grid.values)
    out.push_back(palette[index]);
  return out;
}

// Colour masks in an unusual order: blue in the top byte, red in the second lowest, in a V5
// header. Three pixels by two, whose colours are kSwappedMasksColours (rows from the top).
inline const std::vector<std::uint32_t> kSwappedMasksColours = {0xFF0000, 0x00FF00, 0x0000FF,
                                                                0x123456, 0xFEDCBA, 0x010203};

inline Bytes SwappedMasksBmp() {
  Grid stored{3, 2, kSwappedMasksColours};
  for (std::uint32_t& v : stored.values) {
    const std::uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    v = (b << 24) | (g << 16) | (r << 8);
  }
  return BuildBmp(Spec(3, 2, 32, PackRows(stored, 32))
                      .Header(124)
                      .Compression(kBiBitfields)
                      .Masks({{0x0000FF00, 0x00FF0000, 0xFF000000, 0}}));
}

}  // namespace bmp_builder
