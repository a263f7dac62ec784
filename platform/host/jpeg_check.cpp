// The walk over a JPEG file's markers (see jpeg_check.h).

#include "platform/host/jpeg_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/host/image.h"
#include "platform/host/jpeg_scans.h"

namespace host {
namespace {

// What the frame header says about one colour component.
struct Component {
  int id = 0;
  int h = 1;  // sampling factors
  int v = 1;
};

// One Huffman table: how many codes of each length 1 to 16.
struct HuffmanTable {
  bool defined = false;
  int shortest = 0;  // the length of its shortest code
};

struct JpegWalk {
  bool frame_seen = false;
  bool sequential = false;   // baseline or extended Huffman coding: every block is in one scan
  bool progressive = false;  // progressive Huffman coding
  int width = 0;
  int height = 0;
  int max_h = 1;
  int max_v = 1;
  std::vector<Component> components;
  HuffmanTable dc[4];
  HuffmanTable ac[4];
  bool scan_seen = false;
};

std::uint16_t Be16(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

bool IsStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

const char* ReadFrame(std::span<const std::uint8_t> segment, std::uint8_t marker, JpegWalk& walk) {
  if (walk.frame_seen) return "JPEG file holds two frames";
  if (segment.size() < 6) return "damaged JPEG frame header";
  walk.frame_seen = true;
  walk.sequential = marker == 0xC0 || marker == 0xC1;
  walk.progressive = marker == 0xC2;
  walk.height = Be16(segment, 1);
  walk.width = Be16(segment, 3);
  const int count = segment[5];
  if (count == 0 || segment.size() < 6 + static_cast<std::size_t>(count) * 3) {
    return "damaged JPEG frame header";
  }
  for (int i = 0; i < count; ++i) {
    const std::size_t at = 6 + static_cast<std::size_t>(i) * 3;
    Component component{segment[at], segment[at + 1] >> 4, segment[at + 1] & 0x0F};
    if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4) {
      return "damaged JPEG frame header";
    }
    walk.max_h = std::max(walk.max_h, component.h);
    walk.max_v = std::max(walk.max_v, component.v);
    walk.components.push_back(component);
  }
  return nullptr;
}

const char* ReadHuffmanTables(std::span<const std::uint8_t> segment, JpegWalk& walk) {
  std::size_t at = 0;
  while (at < segment.size()) {
    if (segment.size() - at < 17) return "damaged JPEG Huffman table";
    const int table_class = segment[at] >> 4;
    const int id = segment[at] & 0x0F;
    if (table_class > 1 || id > 3) return "damaged JPEG Huffman table";
    HuffmanTable table;
    std::size_t symbols = 0;
    for (int length = 1; length <= 16; ++length) {
      const int codes = segment[at + static_cast<std::size_t>(length)];
      if (codes != 0 && table.shortest == 0) table.shortest = length;
      symbols += static_cast<std::size_t>(codes);
    }
    at += 17;
    if (segment.size() - at < symbols) return "damaged JPEG Huffman table";
    at += symbols;
    table.defined = table.shortest != 0;
    (table_class == 0 ? walk.dc : walk.ac)[id] = table;
  }
  return nullptr;
}

// Blocks of 8 x 8 samples of a component that a scan of it alone codes.
std::int64_t BlocksOf(const JpegWalk& walk, const Component& component) {
  const std::int64_t samples_x =
      (static_cast<std::int64_t>(walk.width) * component.h + walk.max_h - 1) / walk.max_h;
  const std::int64_t samples_y =
      (static_cast<std::int64_t>(walk.height) * component.v + walk.max_v - 1) / walk.max_v;
  return ((samples_x + 7) / 8) * ((samples_y + 7) / 8);
}

// The fewest bits of entropy-coded data a scan can have: every block of a sequential scan codes
// its DC difference and at least one AC code, every block of a progressive DC scan its DC
// difference (or one bit when the scan refines it). Progressive AC scans can skip whole bands of
// blocks with one code, so they give no bound (0). -1 when the scan header is damaged.
std::int64_t FewestScanBits(std::span<const std::uint8_t> header, const JpegWalk& walk) {
  if (header.empty()) return -1;
  const std::size_t count = header[0];
  if (count == 0 || count > 4 || header.size() < 1 + count * 2 + 3) return -1;
  const std::uint8_t spectral_start = header[1 + count * 2];
  const std::uint8_t approximation_high = header[1 + count * 2 + 2] >> 4;
  const bool dc_only = walk.progressive && spectral_start == 0;
  if (!walk.sequential && !dc_only) return 0;

  std::int64_t mcus = 0;
  std::int64_t bits_per_mcu = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int id = header[1 + i * 2];
    const int dc_table = header[2 + i * 2] >> 4;
    const int ac_table = header[2 + i * 2] & 0x0F;
    const auto found = std::find_if(walk.components.begin(), walk.components.end(),
                                    [id](const Component& c) { return c.id == id; });
    if (found == walk.components.end() || dc_table > 3 || ac_table > 3) return -1;
    int per_block = 0;
    if (dc_only && approximation_high != 0) {
      per_block = 1;
    } else {
      if (!walk.dc[dc_table].defined) return 0;  // the decoder will refuse the scan itself
      per_block = walk.dc[dc_table].shortest;
      if (walk.sequential) {
        if (!walk.ac[ac_table].defined) return 0;
        per_block += walk.ac[ac_table].shortest;
      }
    }
    if (count == 1) {
      mcus = BlocksOf(walk, *found);
      bits_per_mcu = per_block;
    } else {
      // Interleaved: a minimum coded unit holds h x v blocks of every component.
      mcus = ((walk.width + 8 * walk.max_h - 1) / (8 * walk.max_h)) *
             static_cast<std::int64_t>((walk.height + 8 * walk.max_v - 1) / (8 * walk.max_v));
      bits_per_mcu += static_cast<std::int64_t>(per_block) * found->h * found->v;
    }
  }
  return mcus * bits_per_mcu;
}

}  // namespace

const char* JpegStructureFault(std::span<const std::uint8_t> data) {
  if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8) return "not a JPEG file";
  JpegWalk walk;
  std::size_t at = 2;
  while (true) {
    if (at >= data.size()) return "truncated JPEG file";
    if (data[at] != 0xFF) return "damaged JPEG file: data between its segments";
    while (at < data.size() && data[at] == 0xFF)
      ++at;  // fill bytes
    if (at >= data.size()) return "truncated JPEG file";
    const std::uint8_t marker = data[at++];
    if (marker == 0xD9) {
      return walk.scan_seen ? nullptr : "JPEG file holds no picture";
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0x00 || marker == 0xD8) return "damaged JPEG file: unexpected marker";
    if (data.size() - at < 2) return "truncated JPEG file";
    const std::size_t length = Be16(data, at);
    if (length < 2) return "damaged JPEG segment length";
    if (data.size() - at < length) return "truncated JPEG file";
    const std::span<const std::uint8_t> segment = data.subspan(at + 2, length - 2);
    at += length;

    if (IsStartOfFrame(marker)) {
      if (const char* why = ReadFrame(segment, marker, walk)) return why;
      if (walk.width == 0 || walk.height == 0) return "JPEG picture is empty";
      if (walk.width > kMaxImageSide || walk.height > kMaxImageSide ||
          static_cast<std::int64_t>(walk.width) * walk.height > kMaxImagePixels) {
        return "JPEG picture too large";
      }
    } else if (marker == 0xC4) {
      if (const char* why = ReadHuffmanTables(segment, walk)) return why;
    } else if (marker == 0xDA) {
      if (!walk.frame_seen) return "damaged JPEG file: a scan before the frame";
      const std::int64_t fewest_bits = FewestScanBits(segment, walk);
      if (fewest_bits < 0) return "damaged JPEG scan header";
      // The coded data runs to the next marker that is neither a stuffed 0xFF nor a restart.
      std::int64_t coded_bytes = 0;
      while (true) {
        if (at >= data.size()) return "truncated JPEG file";
        if (data[at] != 0xFF) {
          ++coded_bytes;
          ++at;
          continue;
        }
        if (at + 1 >= data.size()) return "truncated JPEG file";
        const std::uint8_t next = data[at + 1];
        if (next == 0x00) {
          ++coded_bytes;
          at += 2;
        } else if (next >= 0xD0 && next <= 0xD7) {
          at += 2;
        } else if (next == 0xFF) {
          ++at;  // a fill byte before a marker
        } else {
          break;
        }
      }
      if (coded_bytes * 8 < fewest_bits) return "JPEG data ends before the picture does";
      walk.scan_seen = true;
    }
  }
}

const char* JpegFault(std::span<const std::uint8_t> data) {
  if (data.empty()) return "empty JPEG file";
  if (HasTooManyJpegScans(data)) return "JPEG file with too many scans";
  return JpegStructureFault(data);
}

}  // namespace host
