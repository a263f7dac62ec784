#pragma once
// The scans of a JPEG file, counted over its markers before any decoder sees the file. A
// progressive JPEG builds its picture in scans, and each scan costs the decoder a pass over the
// whole picture, however few bytes it holds: a file of a few megabytes with thousands of scans
// takes seconds to decode. Every host's decoder refuses the same files by this count.

#include <cstdint>
#include <span>

namespace host {

// The most scans a picture the game takes may have. Real encoders write far fewer: libjpeg's
// progressive mode writes 10 (6 for grey, 18 for CMYK), mozjpeg's searched scripts about as many,
// and a baseline file has one per colour component at most. At this limit a picture of the
// largest size the game takes (8 megapixels) still decodes within a fraction of a second. The
// browsers' own decoder refuses a file of 100 scans or more, so the limit lies just below, for
// every system to take and refuse the same files.
constexpr int kMaxJpegScans = 99;

// The number of scans (start-of-scan markers) of a JPEG file, counted up to stop_at at the most.
// Counting follows the file's segments and the coded data of each scan; where the file is
// damaged or ends early it stops and returns what it counted so far (the decoder refuses such a
// file itself).
int CountJpegScans(std::span<const std::uint8_t> data, int stop_at = kMaxJpegScans + 1);

// True when the file holds more scans than kMaxJpegScans.
inline bool HasTooManyJpegScans(std::span<const std::uint8_t> data) {
  return CountJpegScans(data, kMaxJpegScans + 1) > kMaxJpegScans;
}

}  // namespace host
