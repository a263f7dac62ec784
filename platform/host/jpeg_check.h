#pragma once
// The checks every JPEG file passes before a decoder that patches over damage sees it. The
// system decoders of Windows and of the browsers decode what they are given as well as they can:
// they fill in the rest of a picture whose data ends early and show a damaged one half-way. The
// game must refuse such files, as libjpeg (told to treat its warnings as errors) refuses them on
// Linux, so the file's structure is walked here first.

#include <cstdint>
#include <span>

namespace host {

// Checks that data is a whole JPEG file: a start marker, segments that fit in the file, one frame
// whose picture is within the limits of image.h, scans whose coded data could hold the frame's
// blocks, and the end marker before the file ends. Returns the reason it is not (nullptr when it
// is).
const char* JpegStructureFault(std::span<const std::uint8_t> data);

// Everything a decoder that patches over damage must be spared: an empty file, a file of more
// scans than any real picture has (jpeg_scans.h), and a damaged structure. Returns the reason
// (nullptr for a file that may be decoded).
const char* JpegFault(std::span<const std::uint8_t> data);

}  // namespace host
