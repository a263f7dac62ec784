/*
 * Parses the generated jingle afresh in each test and measures the sound: format, length,
 * loudness, smooth start and end, and rising pitch. The measurements work on the decoded samples,
 * so the melody can change as long as it stays within these limits.
 */
#include "assets/jingle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/assets/file_parsers.h"

namespace paare::assets {
namespace {

// An ASSERT cannot be used in a function that returns a value, so a parse failure is recorded here
// and an empty ParsedWav returned.
test::ParsedWav ParsedJingle() {
  std::string why;
  auto wav = test::ParseWav(JingleWav(), &why);
  EXPECT_TRUE(wav) << why;
  return wav.value_or(test::ParsedWav{});
}

TEST(Jingle, IsSixteenBitPcmWithConsistentHeader) {
  const test::ParsedWav wav = ParsedJingle();
  EXPECT_EQ(wav.format, 1u);
  EXPECT_EQ(wav.bits, 16u);
  EXPECT_TRUE(wav.channels == 1 || wav.channels == 2) << wav.channels;
  EXPECT_TRUE(wav.sample_rate == 44100 || wav.sample_rate == 22050) << wav.sample_rate;
  EXPECT_EQ(wav.block_align, wav.channels * 2);
  EXPECT_EQ(wav.byte_rate, wav.sample_rate * wav.block_align);
  EXPECT_EQ(wav.samples.size() % wav.channels, 0u);
}

TEST(Jingle, LastsBetweenOneAndAHalfAndThreeSeconds) {
  const test::ParsedWav wav = ParsedJingle();
  // The empty result of a failed parse has rate and channels at zero, which would make the
  // division below meaningless.
  ASSERT_GT(wav.sample_rate * wav.channels, 0u);
  // Interleaved samples count once per channel: 88,200 mono samples at 44,100 Hz last 2 seconds.
  const double seconds = static_cast<double>(wav.samples.size()) / (wav.sample_rate * wav.channels);
  EXPECT_GE(seconds, 1.5);
  EXPECT_LE(seconds, 3.0);
}

TEST(Jingle, IsAudibleWithoutClipping) {
  const test::ParsedWav wav = ParsedJingle();
  ASSERT_FALSE(wav.samples.empty());
  int peak = 0;
  double energy = 0;
  for (std::int16_t s : wav.samples) {
    // Worked out in int, because the magnitude of -32768 does not fit 16 bits.
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    energy += static_cast<double>(s) * s;
  }
  // The root mean square reflects the whole sound, so a single loud spike in near silence passes
  // the peak check but not this one.
  const double rms = std::sqrt(energy / static_cast<double>(wav.samples.size()));
  EXPECT_LT(peak, 32000) << "headroom below full scale";
  EXPECT_GT(peak, 8000) << "loud enough to hear";
  EXPECT_GT(rms, 1000);
}

TEST(Jingle, StartsAndEndsWithoutAClick) {
  const test::ParsedWav wav = ParsedJingle();
  ASSERT_GT(wav.samples.size(), 100u);
  EXPECT_LT(std::abs(static_cast<int>(wav.samples.front())), 100);
  EXPECT_LT(std::abs(static_cast<int>(wav.samples.back())), 100);
  // The sound swells and dies away: no sample jumps by more than a smooth waveform could.
  int jump = 0;
  for (std::size_t i = 1; i < wav.samples.size(); ++i) {
    jump = std::max(jump, std::abs(wav.samples[i] - wav.samples[i - 1]));
  }
  EXPECT_LT(jump, 12000);
}

TEST(Jingle, RisesInPitch) {
  // Zero crossings per second in the first and second quarter: an arpeggio climbs upwards.
  const test::ParsedWav wav = ParsedJingle();
  // The offsets below are time multiplied by sample rate, which points at the right sample only
  // with one channel.
  ASSERT_EQ(wav.channels, 1u);
  const auto crossings = [&](double from, double to) {
    const auto begin = static_cast<std::size_t>(from * wav.sample_rate);
    const auto end = static_cast<std::size_t>(to * wav.sample_rate);
    int count = 0;
    for (std::size_t i = begin + 1; i < end && i < wav.samples.size(); ++i) {
      // Counts sign changes, with zero taken as positive. A 440 Hz tone changes sign about 880
      // times a second.
      count += (wav.samples[i - 1] < 0) != (wav.samples[i] < 0);
    }
    return count / (to - from);
  };
  // Both windows last 0.13 seconds. A start at 440 Hz would have to climb beyond about 660 Hz.
  EXPECT_GT(crossings(0.42, 0.55), crossings(0.0, 0.13) * 1.5);
}

}  // namespace
}  // namespace paare::assets
