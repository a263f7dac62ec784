/*
 * Paints the background back to front on one shared floating-point canvas and converts it to
 * packed pixels at the end. Each painter draws over what the earlier ones left, so the call order
 * in BackgroundImage decides what hides what. The lake builds its reflection by reading the rows
 * above the waterline, so anything to be mirrored must be painted before it, while the reeds come
 * after it and cast no reflection. Random draws and noise start from constant seeds, which makes
 * the picture repeatable.
 */
#include "assets/landscape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "assets/paint.h"

namespace paare::assets {
namespace {

constexpr int kW = kBackgroundWidth;
constexpr int kH = kBackgroundHeight;
constexpr int kHorizon = 400;  // first row of the lake
// With radius 32 the disc spans rows 320 to 384, clear of the horizon. The valley, cloud light,
// rim light and glitter path are centred on this x too, so they move with the sun.
constexpr Vec2 kSun{560, 352};
constexpr double kSunRadius = 32;

// Horizontal samples per pixel along the mountain ridges, for smooth slopes.
constexpr int kRidgeSamples = 4;

// Channels are not clamped here: glows and glints may push them past 255, and later mixing works
// on the full value until Pack cuts it.
class Canvas {
 public:
  Canvas() : pixels_(static_cast<std::size_t>(kW) * kH) {}
  // No bounds check: x and y must lie inside the picture. Painters whose shapes can stick out go
  // through Blend instead.
  Colour& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * kW + x]; }
  const Colour& At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * kW + x]; }

  // Bilinear sample, clamped to the picture.
  Colour Sample(double x, double y) const {
    x = std::clamp(x, 0.0, kW - 1.0);
    y = std::clamp(y, 0.0, kH - 1.0);
    // Stopping at the last column but one keeps x0 + 1 valid: x = 799 gives x0 = 798 and tx = 1,
    // which is exactly column 799.
    const int x0 = std::min(static_cast<int>(x), kW - 2);
    const int y0 = std::min(static_cast<int>(y), kH - 2);
    const double tx = x - x0;
    const double ty = y - y0;
    const Colour top = Mix(At(x0, y0), At(x0 + 1, y0), tx);
    const Colour bottom = Mix(At(x0, y0 + 1), At(x0 + 1, y0 + 1), tx);
    return Mix(top, bottom, ty);
  }

  // Drops pixels outside the picture, so painters may loop over boxes that cross its edges, and
  // caps amount at 1 because summed weights, such as a twinkling star's, can exceed it.
  void Blend(int x, int y, Colour c, double amount) {
    if (x < 0 || y < 0 || x >= kW || y >= kH || amount <= 0) return;
    At(x, y) = Mix(At(x, y), c, std::min(amount, 1.0));
  }
  void Lighten(int x, int y, Colour c, double amount) {
    if (x < 0 || y < 0 || x >= kW || y >= kH || amount <= 0) return;
    At(x, y) = Add(At(x, y), Scale(c, amount));
  }

 private:
  std::vector<Colour> pixels_;
};

struct Stop {
  double at;
  Colour colour;
};

// Stops must ascend in at. Reaching stop i means t lies above stop i - 1, so the divisor is
// positive. Between stops the weight is eased: u = 0.25 gives 0.156.
Colour Gradient(const std::array<Stop, 6>& stops, double t) {
  if (t <= stops.front().at) return stops.front().colour;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at) {
      const double u = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
      return Mix(stops[i - 1].colour, stops[i].colour, u * u * (3 - 2 * u));
    }
  }
  return stops.back().colour;
}

// The edges must differ but may descend: SmoothStep(300, 60, y) is 0 from row 300 down, 0.5 at row
// 180 and 1 from row 60 up.
double SmoothStep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

void PaintSky(Canvas& canvas) {
  const std::array<Stop, 6> sky{{{0.0, Rgb(0x0B1030)},
                                 {0.3, Rgb(0x2C1F5C)},
                                 {0.55, Rgb(0x7A3270)},
                                 {0.76, Rgb(0xD4545A)},
                                 {0.9, Rgb(0xF39A4A)},
                                 {1.0, Rgb(0xFFD680)}}};
  const Colour glow = Rgb(0xFFB060);
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Vec2 p{x + 0.5, y + 0.5};
      Colour c = Gradient(sky, p.y / kHorizon);
      const double distance = Length(p - kSun);
      c = Add(c, Scale(glow, 0.5 * std::exp(-distance / 60.0) + 0.3 * std::exp(-distance / 200.0)));
      // The sun's disc, white-hot in the middle and golden at the rim.
      const double disc = Coverage(distance - kSunRadius);
      // Far outside the disc this weight exceeds 1 and the colour is meaningless, but disc is 0
      // there and the sky stays unchanged.
      const Colour sun = Mix(Rgb(0xFFF8DC), Rgb(0xFFC460), std::pow(distance / kSunRadius, 2.0));
      canvas.At(x, y) = Mix(c, sun, disc);
    }
  }
}

void PaintStars(Canvas& canvas) {
  // All stars share one sequence, so adding, removing or reordering a draw in the loop changes
  // every later star.
  Random random(0x57A25);
  for (int i = 0; i < 240; ++i) {
    const double x = random.Range(0, kW);
    // The exponent crowds stars towards the top: a draw of 0.5 lands near row 99, not 150.
    const double y = std::pow(random.Unit(), 1.6) * 300.0;
    const double brightness = random.Range(0.25, 1.0);
    const double size = random.Range(0.45, 0.9);
    // Stars fade out towards the bright horizon.
    const double fade = brightness * SmoothStep(300, 60, y);
    const Colour tint = random.Unit() < 0.3 ? Rgb(0xFFE8C8) : Rgb(0xE0E8FF);
    for (int py = static_cast<int>(y) - 3; py <= static_cast<int>(y) + 3; ++py) {
      for (int px = static_cast<int>(x) - 3; px <= static_cast<int>(x) + 3; ++px) {
        const double dx = px + 0.5 - x;
        const double dy = py + 0.5 - y;
        double amount = std::exp(-(dx * dx + dy * dy) / (2 * size * size));
        // The brightest stars twinkle with a small cross.
        if (brightness > 0.93) {
          amount += 0.35 * std::exp(-std::abs(dx) * 1.2 - dy * dy * 4) +
                    0.35 * std::exp(-std::abs(dy) * 1.2 - dx * dx * 4);
        }
        canvas.Blend(px, py, tint, fade * amount);
      }
    }
  }
}

void PaintClouds(Canvas& canvas) {
  const Colour shade = Rgb(0x4A2A5E);
  const Colour lit = Rgb(0xFFAE7A);
  for (int y = 150; y < kHorizon; ++y) {
    // Fades clouds in over rows 150 to 250 and out over rows 320 to 390, so none touches the
    // waterline.
    const double band = SmoothStep(150, 250, y) * SmoothStep(390, 320, y);
    for (int x = 0; x < kW; ++x) {
      // Noise cells are 15 times wider than high, which draws the clouds out into streaks. Density
      // up to 0.53 leaves clear sky; 0.63 gives 0.32 before the band and the 0.8 limit.
      const double density = FractalNoise(x / 240.0, y / 16.0, 7, 5);
      const double amount = std::clamp((density - 0.53) * 3.2, 0.0, 1.0) * band * 0.8;
      if (amount <= 0) continue;
      const double light = std::clamp(1.0 - (kSun.y - y) / 220.0, 0.0, 1.0) *
                           (0.55 + 0.45 * std::exp(-std::abs(x - kSun.x) / 220.0));
      canvas.Blend(x, y, Mix(shade, lit, light), amount);
    }
  }
}

// Heights of a mountain ridge, one per horizontal sample: sharp-crested noise that dips in a
// valley around the sun so that the sun stays in view.
std::vector<double> Ridge(double base, double amplitude, double period, std::uint32_t seed) {
  std::vector<double> ridge(static_cast<std::size_t>(kW) * kRidgeSamples);
  for (std::size_t i = 0; i < ridge.size(); ++i) {
    // Samples sit at the centres of quarter pixels: 0.125, 0.375, 0.625 and 0.875 for column 0.
    const double x = (static_cast<double>(i) + 0.5) / kRidgeSamples;
    double height = 0;
    double weight = 1;
    double total = 0;
    double frequency = 1.0 / period;
    for (int octave = 0; octave < 6; ++octave) {
      const double n =
          ValueNoise(x * frequency, 0.37 * octave, seed + static_cast<std::uint32_t>(octave));
      // Folds the noise at its middle: n = 0.5 gives a crest of 1, n = 0 or 1 gives 0. The fold
      // leaves a crease, which makes the ridge line sharp.
      const double crest = 1.0 - std::abs(2.0 * n - 1.0);
      height += weight * crest * crest;
      total += weight;
      weight *= 0.5;
      frequency *= 2.1;
    }
    // Brings the height back to 0 to 1, so a ridge never rises above row base - amplitude, 180 for
    // the farthest range.
    height /= total;
    // Lowers the ridge to 45 percent of its height at the sun's column and leaves it almost
    // untouched a few hundred pixels away.
    const double valley = 1.0 - 0.55 * std::exp(-std::pow((x - kSun.x) / 150.0, 2.0));
    ridge[i] = base - amplitude * height * valley;
  }
  return ridge;
}

struct Range {
  double base;
  double amplitude;
  double period;
  std::uint32_t seed;
  Colour colour;
  Colour mist;
  double rim;  // strength of the sunlit edge
};

void PaintMountains(Canvas& canvas) {
  // Ordered from far to near, since each range is painted over the one before.
  const std::array<Range, 4> ranges{{
      {370, 190, 280, 101, Rgb(0x8A5A8C), Rgb(0xE08A80), 0.45},
      {392, 150, 210, 202, Rgb(0x5E3C72), Rgb(0xB86A7E), 0.35},
      {404, 105, 150, 303, Rgb(0x3A2550), Rgb(0x8A5070), 0.25},
      {414, 60, 110, 404, Rgb(0x1C1430), Rgb(0x4A3050), 0.12},
  }};
  for (const Range& range : ranges) {
    const std::vector<double> ridge = Ridge(range.base, range.amplitude, range.period, range.seed);
    for (int x = 0; x < kW; ++x) {
      const double top = *std::min_element(ridge.begin() + x * kRidgeSamples,
                                           ridge.begin() + (x + 1) * kRidgeSamples);
      const double mean_top = [&] {
        double sum = 0;
        for (int s = 0; s < kRidgeSamples; ++s)
          sum += ridge[x * kRidgeSamples + s];
        return sum / kRidgeSamples;
      }();
      const double sun_side = std::exp(-std::abs(x - kSun.x) / 260.0);
      for (int y = std::max(0, static_cast<int>(top) - 1); y < kHorizon; ++y) {
        double cover = 0;
        for (int s = 0; s < kRidgeSamples; ++s) {
          // Each sample contributes the part of this pixel row lying below the ridge. For row 200
          // and ridges at 200.25, 200.5, 200.75 and 201.25 the average is 0.375, which smooths the
          // slope.
          cover += std::clamp(y + 1.0 - ridge[x * kRidgeSamples + s], 0.0, 1.0);
        }
        cover /= kRidgeSamples;
        if (cover <= 0) continue;
        const double depth = y - mean_top;
        // The lower limit of 1 prevents a division by zero where the ridge reaches or sinks below
        // the horizon. Squaring keeps the mist near the foot: halfway down it is 0.25.
        const double mist =
            std::pow(std::clamp(depth / std::max(kHorizon - mean_top, 1.0), 0.0, 1.0), 2.0);
        Colour c = Mix(range.colour, range.mist, 0.6 * mist);
        c = Scale(c, 0.94 + 0.12 * FractalNoise(x / 18.0, y / 9.0, range.seed + 9, 3));
        c = Add(c,
                Scale(Rgb(0xFFB070), range.rim * sun_side * std::exp(-std::max(depth, 0.0) / 2.0)));
        canvas.Blend(x, y, c, cover);
      }
    }
  }
}

void PaintPines(Canvas& canvas) {
  const Colour dark = Rgb(0x120C20);
  Random random(0x9173);
  for (int i = 0; i < 34; ++i) {
    // Two groves: a large one on the left shore and a small one on the right.
    const bool left = i < 24;
    const double x = left ? random.Range(-10, 250) : random.Range(660, 810);
    const double height = random.Range(28, 74) * (left ? 1.0 : 0.8);
    const double width = height * random.Range(0.3, 0.4);
    const double base = kHorizon + random.Range(0.0, 2.0);
    const double top = base - height;
    for (int y = static_cast<int>(top); y < kHorizon; ++y) {
      const double v = std::clamp((y + 0.5 - top) / height, 0.0, 1.0);
      // The fraction of v * 5 makes five tiers, each widening from half to full envelope and then
      // snapping back. At v = 0.5 the result is 0.55 * 0.75, about 0.41 of width.
      double half = width * (0.1 + 0.9 * v) * (0.5 + 0.5 * (v * 5.0 - std::floor(v * 5.0)));
      if (v > 0.93) half = width * 0.09;  // the trunk
      for (int px = static_cast<int>(x - width) - 1; px <= static_cast<int>(x + width) + 1; ++px) {
        canvas.Blend(px, y, dark, Coverage(std::abs(px + 0.5 - x) - half));
      }
    }
  }
}

void PaintBirds(Canvas& canvas) {
  const Colour dark = Rgb(0x1A1028);
  Random random(0xB1D5);
  for (int i = 0; i < 7; ++i) {
    // Braces guarantee that x is drawn before y. Function-call arguments have no fixed order, so
    // moving the draws into a call could change the birds between compilers.
    const Vec2 centre{random.Range(400, 540), random.Range(215, 300)};
    const double span = random.Range(5, 10);
    const double flap = random.Range(0.3, 0.7);
    const std::array<Vec2, 5> wing{
        {centre + Vec2{-span, -0.2 * span}, centre + Vec2{-0.5 * span, -flap * span}, centre,
         centre + Vec2{0.5 * span, -flap * span}, centre + Vec2{span, -0.2 * span}}};
    for (int y = static_cast<int>(centre.y - span) - 2; y <= static_cast<int>(centre.y) + 2; ++y) {
      for (int x = static_cast<int>(centre.x - span) - 2;
           x <= static_cast<int>(centre.x + span) + 2; ++x) {
        const Vec2 p{x + 0.5, y + 0.5};
        double d = 1e9;
        for (std::size_t s = 0; s + 1 < wing.size(); ++s) {
          d = std::min(d, SegmentDistance(p, wing[s], wing[s + 1]));
        }
        // The wings are strokes of 0.55 pixels half width, since a segment distance has no inside
        // of its own.
        canvas.Blend(x, y, dark, Coverage(d - 0.55));
      }
    }
  }
}

void PaintLake(Canvas& canvas) {
  const Colour water = Rgb(0x1A2440);
  const Colour glitter = Rgb(0xFFD890);
  for (int y = kHorizon; y < kH; ++y) {
    const double depth = (y - kHorizon) / static_cast<double>(kH - kHorizon);
    for (int x = 0; x < kW; ++x) {
      // The scene above, mirrored at the waterline and broken up by ripples that grow towards
      // the viewer.
      const double dx = (FractalNoise(x / 70.0, y / 3.5, 21, 3) - 0.5) * (3 + 28 * depth);
      const double dy = (ValueNoise(x / 90.0, y / 2.5, 22) - 0.5) * (1 + 5 * depth);
      // Before the ripple, row 400 shows row 399, row 401 shows row 398, and the last row, 599,
      // shows row 200.
      const double mirrored = 2.0 * kHorizon - 1.0 - y + dy;
      // The limit stops a ripple from reaching into the lake, whose rows are being overwritten in
      // this same pass.
      Colour c = Scale(canvas.Sample(x + dx, std::min(mirrored, kHorizon - 1.0)), 0.8);
      c = Mix(c, water, 0.12 + 0.5 * depth);
      // The sun's path on the water: broken horizontal glints that widen towards the viewer.
      const double path = std::exp(-std::pow((x - kSun.x) / (26 + 110 * depth), 2.0));
      // The fourth power leaves only isolated glints: noise of 0.5 drops to 0.06, while 0.9 keeps
      // 0.66.
      const double glint = std::pow(FractalNoise(x / 12.0, y / 1.4, 33, 2), 4.0);
      c = Add(c, Scale(glitter, path * glint * 2.2 * (1.0 - 0.5 * depth)));
      // Faint light streaks of the sky on the ripples.
      c = Add(c, Scale(Rgb(0xC08090), 0.18 * std::pow(ValueNoise(x / 110.0, y / 1.8, 44), 6.0)));
      canvas.At(x, y) = c;
    }
  }
}

void PaintReeds(Canvas& canvas) {
  const Colour dark = Rgb(0x0C0816);
  Random random(0x2EED);
  for (int i = 0; i < 46; ++i) {
    const bool left = i < 30;
    const double base_x = left ? random.Range(-10, 140) : random.Range(700, 810);
    const double height = random.Range(40, 110) * (left ? 1.0 : 0.75);
    const double lean = random.Range(-18, 18);
    const bool cattail = random.Unit() < 0.18;
    // The foot lies below the last row, so the blade runs off the picture instead of ending in
    // view.
    const Vec2 foot{base_x, kH + 2.0};
    const Vec2 tip{base_x + lean, kH - height};
    const Vec2 bend{base_x + lean * 0.25, kH - height * 0.55};
    const int x0 = static_cast<int>(std::min(base_x, base_x + lean)) - 6;
    const int x1 = static_cast<int>(std::max(base_x, base_x + lean)) + 6;
    // The margins of 8 rows and 6 columns leave room for the cattail head and the soft edges.
    for (int y = static_cast<int>(tip.y) - 8; y < kH; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const Vec2 p{x + 0.5, y + 0.5};
        // Blades taper from the foot to the tip.
        const double along = std::clamp((foot.y - p.y) / height, 0.0, 1.0);
        const double d = std::min(SegmentDistance(p, foot, bend), SegmentDistance(p, bend, tip));
        // Half the blade's width shrinks from 1.75 pixels at the foot to 0.35 at the tip.
        double cover = Coverage(d - (1.4 * (1.0 - along) + 0.35));
        if (cattail) {
          const Vec2 head = bend + (tip - bend) * 0.78;
          // Dividing by the half axes turns the ellipse into a unit circle. Multiplying by 2.6
          // below restores pixels across the narrow axis, so the soft edge is right at the sides
          // and only approximate at the ends.
          const double ellipse = Length({(p.x - head.x) / 2.6, (p.y - head.y) / 8.0}) - 1.0;
          cover = std::max(cover, Coverage(ellipse * 2.6));
        }
        canvas.Blend(x, y, dark, cover);
      }
    }
  }
}

void Vignette(Canvas& canvas) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Both offsets run from -0.5 to 0.5, so the middle keeps its brightness and the corners fall
      // to about 0.725. Running last, this darkens the reeds as well.
      const double u = (x + 0.5) / kW - 0.5;
      const double v = (y + 0.5) / kH - 0.5;
      canvas.At(x, y) = Scale(canvas.At(x, y), 1.0 - 0.55 * (u * u + v * v));
    }
  }
}

}  // namespace

host::Image BackgroundImage() {
  Canvas canvas;
  PaintSky(canvas);
  PaintStars(canvas);
  PaintClouds(canvas);
  PaintMountains(canvas);
  PaintPines(canvas);
  PaintBirds(canvas);
  PaintLake(canvas);
  PaintReeds(canvas);
  Vignette(canvas);

  host::Image image(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x)
      image.At(x, y) = Pack(canvas.At(x, y));
  }
  return image;
}

std::vector<std::uint8_t> BackgroundJpeg() {
  return host::EncodeJpeg(BackgroundImage(), kBackgroundJpegQuality);
}

}  // namespace paare::assets
