/*
 * Walks the file with a single offset that only moves forward: segments are skipped by their
 * length field, a scan's coded data by searching for the next real marker.
 */
#include "platform/host/jpeg_scans.h"

#include <algorithm>
#include <cstddef>

namespace host {
namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;

bool IsRestart(std::uint8_t code) {
  return code >= 0xD0 && code <= 0xD7;
}

}  // namespace

int CountJpegScans(std::span<const std::uint8_t> data, int stop_at) {
  if (data.size() < 2 || data[0] != kMarker || data[1] != kStartOfImage) return 0;
  const std::size_t size = data.size();
  std::size_t at = 2;
  int scans = 0;
  while (scans < stop_at) {
    if (at >= size || data[at] != kMarker) return scans;
    while (at < size && data[at] == kMarker)
      ++at;  // fill bytes
    if (at >= size) return scans;
    const std::uint8_t code = data[at++];
    if (code == kEndOfImage) return scans;
    if (code == 0x01 || IsRestart(code)) continue;  // markers without a segment
    // at never exceeds size here, so the subtraction cannot wrap.
    if (size - at < 2) return scans;
    // Big-endian, and it counts its own two bytes: 00 02 is an empty segment.
    const std::size_t length = static_cast<std::size_t>(data[at] << 8 | data[at + 1]);
    if (length < 2 || size - at < length) return scans;
    at += length;
    if (code != kStartOfScan) continue;
    ++scans;
    // The scan's coded data runs to the next marker that is neither a stuffed 0xFF nor a restart.
    for (;;) {
      const auto next =
          std::find(data.begin() + static_cast<std::ptrdiff_t>(at), data.end(), kMarker);
      at = static_cast<std::size_t>(next - data.begin());
      // Covers both no 0xFF found (at == size) and a lone one as the last byte; the scan stays
      // counted.
      if (at + 1 >= size) return scans;
      const std::uint8_t after = data[at + 1];
      if (after == 0x00 || IsRestart(after)) {
        at += 2;
      } else if (after == kMarker) {
        // In FF FF D9 the second 0xFF may start the marker, so only one byte is skipped.
        ++at;
      } else {
        // at stays on the 0xFF, where the outer loop expects a marker.
        break;
      }
    }
  }
  return scans;
}

}  // namespace host
