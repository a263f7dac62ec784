#pragma once
// Encoder of RIFF WAVE files holding 16-bit PCM samples, the format of the game's sounds.

#include <cstdint>
#include <vector>

namespace paare::assets {

// Interleaved samples (one per channel per frame) into a canonical 44-byte-header WAVE file.
std::vector<std::uint8_t> EncodeWavPcm16(const std::vector<std::int16_t>& samples, int channels,
                                         int sample_rate);

}  // namespace paare::assets
