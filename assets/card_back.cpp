#include "assets/card_back.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "assets/paint.h"

namespace paare::assets {
namespace {

constexpr Colour kOutline = Rgb(0x0A1430);
constexpr Colour kNavy = Rgb(0x142A5C);
constexpr Colour kNavyLight = Rgb(0x1C3A78);
constexpr Colour kTeal = Rgb(0x2BB3A3);
constexpr Colour kGold = Rgb(0xE3B448);
constexpr Colour kCream = Rgb(0xF7E8B5);

PaletteEntry Entry(Colour c) {
  const std::uint32_t packed = Pack(c);
  return {static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
          static_cast<std::uint8_t>(packed)};
}

// The card back's colours and the blends its anti-aliased edges need, 24 in all.
std::array<Colour, 24> CardShades() {
  return {kOutline,
          kNavy,
          kNavyLight,
          kTeal,
          kGold,
          kCream,
          Mix(kNavy, kTeal, 0.25),
          Mix(kNavy, kTeal, 0.5),
          Mix(kNavy, kTeal, 0.75),
          Mix(kNavyLight, kTeal, 0.25),
          Mix(kNavyLight, kTeal, 0.5),
          Mix(kNavyLight, kTeal, 0.75),
          Mix(kNavy, kGold, 0.25),
          Mix(kNavy, kGold, 0.5),
          Mix(kNavy, kGold, 0.75),
          Mix(kNavyLight, kGold, 1.0 / 3.0),
          Mix(kNavyLight, kGold, 2.0 / 3.0),
          Mix(kOutline, kGold, 0.25),
          Mix(kOutline, kGold, 0.5),
          Mix(kOutline, kGold, 0.75),
          Mix(kOutline, kNavy, 0.5),
          Mix(kGold, kCream, 0.5),
          Mix(kTeal, kGold, 0.5),
          Mix(kOutline, kTeal, 0.5)};
}

Palette BuildPalette() {
  Palette palette{};
  int index = 0;
  palette[index++] = {0, 0, 0};
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        const bool black = r == 0 && g == 0 && b == 0;
        const bool white = r == 5 && g == 5 && b == 5;
        if (black || white) continue;
        palette[index++] = {static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                            static_cast<std::uint8_t>(b * 51)};
      }
    }
  }
  // Greys between the cube's own six levels.
  for (int k = 1; k <= 16; ++k) {
    const auto level = static_cast<std::uint8_t>(k * 15);
    palette[index++] = {level, level, level};
  }
  for (const Colour& shade : CardShades())
    palette[index++] = Entry(shade);
  palette[index] = {255, 255, 255};
  return palette;
}

// Distance in pixels from the edge of a rhombus with the given half-diagonals (negative inside).
double RhombusDistance(double dx, double dy, double half_width, double half_height) {
  const double f = std::abs(dx) / half_width + std::abs(dy) / half_height - 1.0;
  return f / std::hypot(1.0 / half_width, 1.0 / half_height);
}

// The colour at a point of the card (x to the right, y downwards, in pixels).
Colour CardBackAt(double x, double y) {
  const double inset = std::min({x, y, kCardWidth - x, kCardHeight - y});
  if (inset < 1.0) return kOutline;
  if (inset < 3.5) return inset < 1.8 ? Mix(kGold, kCream, 0.5) : kGold;
  if (inset < 5.0) return kOutline;

  const double dx = x - kCardWidth / 2.0;
  const double dy = y - kCardHeight / 2.0;

  // Medallion in the middle: a dark-edged gold rhombus around a navy rhombus holding a teal one.
  const double medallion = RhombusDistance(dx, dy, 19, 25);
  if (medallion < 1.2) {
    if (medallion > -0.2) return kOutline;
    if (medallion > -2.6) return kGold;
    if (medallion > -3.6) return kOutline;
    if (std::hypot(dx, dy) < 2.6) return kGold;
    const double inner = RhombusDistance(dx, dy, 9, 12);
    if (inner < 0) return inner > -1.2 ? kGold : kTeal;
    return kNavy;
  }

  // Thin teal frame just inside the gold one.
  if (std::abs(BoxDistance({x, y}, {40, 50}, {32.5, 42.5}, 3)) < 0.6) return kTeal;

  // Diamond lattice: cells 20 pixels wide and 25 high, centred on the card, alternately shaded,
  // with teal lines and gold studs where the lines cross.
  const double a = dx / 10.0 + dy / 12.5;
  const double b = dx / 10.0 - dy / 12.5;
  const double gradient = std::hypot(1.0 / 10.0, 1.0 / 12.5);
  const double ra = std::round(a);
  const double rb = std::round(b);
  const double stud_x = 5.0 * (ra + rb);
  const double stud_y = 6.25 * (ra - rb);
  if (std::hypot(dx - stud_x, dy - stud_y) < 1.9) return kGold;
  const double line = std::min(std::abs(a - ra), std::abs(b - rb)) / gradient;
  if (line < 0.65) return kTeal;
  const bool light = (static_cast<long>(std::floor(a)) + static_cast<long>(std::floor(b))) % 2 != 0;
  return light ? kNavyLight : kNavy;
}

}  // namespace

const Palette& CardBackPalette() {
  static const Palette palette = BuildPalette();
  return palette;
}

std::uint8_t NearestPaletteIndex(const Palette& palette, std::uint32_t xrgb) {
  const auto r = static_cast<int>((xrgb >> 16) & 0xFFu);
  const auto g = static_cast<int>((xrgb >> 8) & 0xFFu);
  const auto b = static_cast<int>(xrgb & 0xFFu);
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    const int dr = r - palette[i].r;
    const int dg = g - palette[i].g;
    const int db = b - palette[i].b;
    // The eye is most sensitive to green and least to blue.
    const long distance = 3L * dr * dr + 4L * dg * dg + 2L * db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

IndexedImage CardBackImage() {
  constexpr int kSamples = 4;
  const Palette& palette = CardBackPalette();
  IndexedImage image(kCardWidth, kCardHeight);
  for (int y = 0; y < kCardHeight; ++y) {
    for (int x = 0; x < kCardWidth; ++x) {
      Colour sum;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          sum = Add(sum, CardBackAt(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples));
        }
      }
      image.At(x, y) = NearestPaletteIndex(palette, Pack(Scale(sum, 1.0 / (kSamples * kSamples))));
    }
  }
  return image;
}

std::vector<std::uint8_t> CardBackBmp() {
  return EncodeBmp8(CardBackImage(), CardBackPalette());
}

}  // namespace paare::assets
