/*
 * Turns BMP and WAVE bytes into plain structs that tests can compare field by field. Small
 * little-endian readers at the top fetch the numbers, and ParseBmp and ParseWav build on them.
 * Both parsers return an empty optional on the first problem and put the reason in why, which may
 * be null. They reject what they cannot decode, but only record fields such as planes, the BMP
 * file size or the byte rate, so a test that cares about those must check them itself.
 */
#pragma once
// Readers of the BMP and WAVE layouts written independently of the generator's encoders, so that
// the tests check the bytes against the file formats rather than against the writer's own idea.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paare::test {

// Low byte first: 34 12 reads as 0x1234. Reading past the end throws std::out_of_range through
// at().
inline std::uint32_t ReadU16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8;
}

// The low half comes first, so 36 00 00 00 reads as 54.
inline std::uint32_t ReadU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return ReadU16(b, at) | ReadU16(b, at + 2) << 16;
}

// Keeps the bit pattern, so FF FF FF FF becomes -1. BMP heights need the sign, since a negative
// one means rows stored from the top.
inline std::int32_t ReadI32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(ReadU32(b, at));
}

// Near the end of the data the tag comes out shorter instead of throwing, and then simply matches
// no four-letter name.
inline std::string ReadTag(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::string tag;
  for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i)
    tag += static_cast<char>(b[at + i]);
  return tag;
}

// The numeric fields hold the header values as stored. For a 24-bit picture palette and indices
// stay empty; for an 8-bit one pixels already holds the looked-up colours, so At works for both
// depths.
struct ParsedBmp {
  std::uint32_t file_size_field = 0;
  std::uint32_t data_offset = 0;
  std::uint32_t info_size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t planes = 0;
  std::uint32_t bits = 0;
  std::uint32_t compression = 0;
  std::uint32_t image_size = 0;
  std::uint32_t colours_used = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::vector<std::uint8_t> indices;   // 8-bit pictures only, rows from the top
  std::vector<std::uint32_t> pixels;   // 0x00RRGGBB, rows from the top

  // Needs 0 <= x < width: only the combined index is range-checked, so an x equal to width reads
  // the start of the next row.
  std::uint32_t At(int x, int y) const {
    return pixels.at(static_cast<std::size_t>(y) * width + x);
  }
};

// Uncompressed bottom-up 8- and 24-bit BMP files with a 40-byte info header.
inline std::optional<ParsedBmp> ParseBmp(const std::vector<std::uint8_t>& b, std::string* why) {
  const auto fail = [why](std::string message) -> std::optional<ParsedBmp> {
    if (why != nullptr) *why = std::move(message);
    return std::nullopt;
  };
  // The file header has 14 bytes and the info header 40, so this length makes the fixed offsets
  // below readable.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return fail("no BMP file header");
  ParsedBmp bmp;
  bmp.file_size_field = ReadU32(b, 2);
  bmp.data_offset = ReadU32(b, 10);
  bmp.info_size = ReadU32(b, 14);
  bmp.width = ReadI32(b, 18);
  bmp.height = ReadI32(b, 22);
  bmp.planes = ReadU16(b, 26);
  bmp.bits = ReadU16(b, 28);
  bmp.compression = ReadU32(b, 30);
  bmp.image_size = ReadU32(b, 34);
  bmp.colours_used = ReadU32(b, 46);
  if (bmp.info_size != 40) return fail("info header is not 40 bytes");
  if (bmp.width <= 0 || bmp.height <= 0) return fail("not a bottom-up picture");
  if (bmp.compression != 0) return fail("compressed");
  if (bmp.bits == 8) {
    // A count of zero stands for the full table of 256 in an 8-bit BMP.
    const std::uint32_t colours = bmp.colours_used == 0 ? 256 : bmp.colours_used;
    if (54 + colours * 4 > b.size()) return fail("colour table runs past the end");
    for (std::uint32_t i = 0; i < colours; ++i) {
      const std::size_t at = 54 + i * 4;
      // Table entries are stored blue, green, red and one pad byte, which is ignored here.
      bmp.palette.push_back(static_cast<std::uint32_t>(b[at + 2]) << 16 |
                            static_cast<std::uint32_t>(b[at + 1]) << 8 | b[at]);
    }
  } else if (bmp.bits != 24) {
    return fail("neither 8 nor 24 bits per pixel");
  }
  // Counts bits and rounds up to whole 32-bit units: width 5 at 24 bits is 120 bits, giving 4
  // units or 16 bytes.
  const std::size_t stride = (static_cast<std::size_t>(bmp.width) * bmp.bits + 31) / 32 * 4;
  if (bmp.data_offset + stride * bmp.height > b.size()) return fail("pixels run past the end");
  for (int y = 0; y < bmp.height; ++y) {
    // Output rows run from the top but the file starts at the bottom, so with height 100 row 0 is
    // read from stored row 99.
    const std::size_t row = bmp.data_offset + stride * static_cast<std::size_t>(bmp.height - 1 - y);
    for (int x = 0; x < bmp.width; ++x) {
      if (bmp.bits == 8) {
        const std::uint8_t index = b[row + x];
        // Possible when the file declares fewer than 256 colours; the check must come before the
        // lookup.
        if (index >= bmp.palette.size()) return fail("index outside the colour table");
        bmp.indices.push_back(index);
        bmp.pixels.push_back(bmp.palette[index]);
      } else {
        const std::size_t at = row + 3 * static_cast<std::size_t>(x);
        bmp.pixels.push_back(static_cast<std::uint32_t>(b[at + 2]) << 16 |
                             static_cast<std::uint32_t>(b[at + 1]) << 8 | b[at]);
      }
    }
  }
  return bmp;
}

struct ParsedWav {
  std::uint32_t riff_size = 0;
  std::uint32_t format = 0;
  std::uint32_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t byte_rate = 0;
  std::uint32_t block_align = 0;
  std::uint32_t bits = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

// A RIFF WAVE file, chunk by chunk; requires a "fmt " chunk before the "data" chunk.
inline std::optional<ParsedWav> ParseWav(const std::vector<std::uint8_t>& b, std::string* why) {
  const auto fail = [why](std::string message) -> std::optional<ParsedWav> {
    if (why != nullptr) *why = std::move(message);
    return std::nullopt;
  };
  if (b.size() < 12 || ReadTag(b, 0) != "RIFF" || ReadTag(b, 8) != "WAVE")
    return fail("not RIFF WAVE");
  ParsedWav wav;
  wav.riff_size = ReadU32(b, 4);
  // The RIFF size leaves out its own tag and size field, 8 bytes together. Trailing bytes after
  // the RIFF chunk are refused too.
  if (wav.riff_size + 8 != b.size()) return fail("RIFF size does not match the file size");
  bool have_format = false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string tag = ReadTag(b, at);
    const std::uint32_t size = ReadU32(b, at + 4);
    const std::size_t body = at + 8;
    if (body + size > b.size()) return fail("chunk " + tag + " runs past the end");
    if (tag == "fmt ") {
      // The fields read below fill 16 bytes; a longer chunk is accepted and its extra bytes are
      // skipped.
      if (size < 16) return fail("short fmt chunk");
      wav.format = ReadU16(b, body);
      wav.channels = ReadU16(b, body + 2);
      wav.sample_rate = ReadU32(b, body + 4);
      wav.byte_rate = ReadU32(b, body + 8);
      wav.block_align = ReadU16(b, body + 12);
      wav.bits = ReadU16(b, body + 14);
      have_format = true;
    } else if (tag == "data") {
      if (!have_format) return fail("data before fmt");
      // The loop reads two bytes per sample, so an odd size would take one byte from beyond the
      // chunk.
      if (wav.bits != 16 || size % 2 != 0) return fail("not 16-bit samples");
      for (std::size_t i = 0; i < size; i += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(ReadU16(b, body + i)));
      }
      return wav;
    }
    // Chunks start on even offsets and the pad byte is not counted in size: a 5-byte chunk with
    // its header at 12 has its body at 20 and its successor at 26.
    at = body + size + (size % 2);
  }
  return fail("no data chunk");
}

}  // namespace paare::test
