#pragma once
// The tune played when a round is won: a rising major arpeggio of soft bell-like notes that
// lands on a full chord and dies away.

#include <cstdint>
#include <vector>

namespace paare::assets {

constexpr int kJingleSampleRate = 44100;
constexpr int kJingleChannels = 1;

std::vector<std::int16_t> JingleSamples();
std::vector<std::uint8_t> JingleWav();

}  // namespace paare::assets
