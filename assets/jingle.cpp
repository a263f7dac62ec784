#include "assets/jingle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "assets/wav.h"

namespace paare::assets {
namespace {

constexpr double kDuration = 2.4;  // seconds
constexpr double kFadeOut = 0.35;  // seconds at the end faded to silence
constexpr double kPeak = 0.70;     // of full scale, about -3 dBFS
constexpr double kAttack = 0.012;  // seconds

struct Note {
  double frequency;  // Hz
  double start;      // seconds
  double loudness;
  double decay;  // seconds for the fundamental to fall to 1/e
};

// G4 C5 E5 G5 rising, then C4 C5 E5 G5 C6 struck together.
constexpr std::array<Note, 9> kNotes{{
    {392.00, 0.00, 0.8, 0.45},
    {523.25, 0.14, 0.8, 0.45},
    {659.26, 0.28, 0.8, 0.45},
    {783.99, 0.42, 0.85, 0.45},
    {261.63, 0.60, 0.55, 1.1},
    {523.25, 0.60, 0.6, 1.0},
    {659.26, 0.60, 0.55, 1.0},
    {783.99, 0.60, 0.55, 1.0},
    {1046.50, 0.60, 0.7, 0.9},
}};

// Relative strength of the partials; the higher ones die away faster, as on a struck bar.
constexpr std::array<double, 5> kPartials{1.0, 0.42, 0.2, 0.09, 0.04};

double NoteAt(const Note& note, double t) {
  if (t < 0) return 0;
  // A raised-cosine attack avoids a click at the start of every note.
  const double attack = t < kAttack ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / kAttack) : 1.0;
  double value = 0;
  for (std::size_t k = 0; k < kPartials.size(); ++k) {
    const double harmonic = static_cast<double>(k + 1);
    const double decay = note.decay / std::pow(harmonic, 0.8);
    value += kPartials[k] * std::exp(-t / decay) *
             std::sin(2.0 * std::numbers::pi * note.frequency * harmonic * t);
  }
  // A slightly detuned twin gives the tone a gentle shimmer.
  value += 0.25 * std::exp(-t / note.decay) *
           std::sin(2.0 * std::numbers::pi * note.frequency * 1.003 * t);
  return note.loudness * attack * value;
}

}  // namespace

std::vector<std::int16_t> JingleSamples() {
  const auto count = static_cast<std::size_t>(kDuration * kJingleSampleRate);
  std::vector<double> mix(count);
  double peak = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kJingleSampleRate;
    double value = 0;
    for (const Note& note : kNotes)
      value += NoteAt(note, t - note.start);
    const double left = kDuration - t;
    if (left < kFadeOut) value *= 0.5 - 0.5 * std::cos(std::numbers::pi * left / kFadeOut);
    mix[i] = value;
    peak = std::max(peak, std::abs(value));
  }
  std::vector<std::int16_t> samples(count);
  const double gain = peak > 0 ? kPeak * 32767.0 / peak : 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<std::int16_t>(std::lround(mix[i] * gain));
  }
  return samples;
}

std::vector<std::uint8_t> JingleWav() {
  return EncodeWavPcm16(JingleSamples(), kJingleChannels, kJingleSampleRate);
}

}  // namespace paare::assets
