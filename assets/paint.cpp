/*
 * Supplies the arithmetic behind the generated pictures. A painter measures the distance from a
 * pixel's centre to a shape, turns it into a weight with Coverage and blends colours by that
 * weight. Colours stay unclamped until Pack. Only Random carries state, so the order of its draws
 * is part of the result; the noise functions depend on nothing but their arguments.
 */
#include "assets/paint.h"

#include <algorithm>
#include <cmath>

namespace paare::assets {

// t is not limited: values outside 0 to 1 extrapolate beyond a or b.
Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, double factor) {
  return {c.r * factor, c.g * factor, c.b * factor};
}

Colour Add(Colour a, Colour b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}

std::uint32_t Pack(Colour c) {
  const auto channel = [](double v) {
    // Clamping before rounding keeps a channel within eight bits; otherwise 300 would spill into
    // its neighbour when packed.
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
  };
  return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

Colour Unpack(std::uint32_t xrgb) {
  return Rgb(xrgb);
}

double Length(Vec2 v) {
  return std::hypot(v.x, v.y);
}

double CircleDistance(Vec2 p, Vec2 centre, double radius) {
  return Length(p - centre) - radius;
}

// corner_radius should not exceed either half size. For half size 10 by 5 and radius 0, the offset
// (13, 9) gives the corner distance hypot(3, 4) = 5, and the centre gives -5.
double BoxDistance(Vec2 p, Vec2 centre, Vec2 half_size, double corner_radius) {
  const double qx = std::abs(p.x - centre.x) - half_size.x + corner_radius;
  const double qy = std::abs(p.y - centre.y) - half_size.y + corner_radius;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  const double inside = std::min(std::max(qx, qy), 0.0);
  return outside + inside - corner_radius;
}

// Never negative, so callers subtract half a line width. Clamping t rounds the ends, and a segment
// of zero length acts as the point a.
double SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 pa = p - a;
  const Vec2 ba = b - a;
  const double length2 = ba.x * ba.x + ba.y * ba.y;
  const double t = length2 > 0 ? std::clamp((pa.x * ba.x + pa.y * ba.y) / length2, 0.0, 1.0) : 0.0;
  return Length(pa - ba * t);
}

double PolygonDistance(Vec2 p, std::span<const Vec2> v) {
  if (v.empty()) return 1e9;
  // Holds the squared distance, so one square root after the loop is enough.
  double nearest = 1e18;
  bool inside = false;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const Vec2 edge = v[j] - v[i];
    const Vec2 w = p - v[i];
    const double length2 = edge.x * edge.x + edge.y * edge.y;
    const double t =
        length2 > 0 ? std::clamp((w.x * edge.x + w.y * edge.y) / length2, 0.0, 1.0) : 0.0;
    const Vec2 off = w - edge * t;
    nearest = std::min(nearest, off.x * off.x + off.y * off.y);
    // Even-odd rule: count the edges a ray towards +x crosses.
    const bool above_i = p.y >= v[i].y;
    // Including one end of the height range and excluding the other counts a vertex shared by two
    // edges once.
    const bool below_j = p.y < v[j].y;
    const bool left = edge.x * w.y > edge.y * w.x;
    if ((above_i && below_j && left) || (!above_i && !below_j && !left)) inside = !inside;
  }
  const double distance = std::sqrt(nearest);
  return inside ? -distance : distance;
}

double Coverage(double distance_in_pixels) {
  return std::clamp(0.5 - distance_in_pixels, 0.0, 1.0);
}

std::uint64_t Random::Next() {
  // SplitMix64.
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Random::Unit() {
  // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2 to the power -53, so
  // 1 is never returned.
  return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}

namespace {

double LatticeValue(std::int64_t x, std::int64_t y, std::uint32_t seed) {
  // The unsigned casts make negative coordinates wrap in a defined way.
  std::uint64_t h = static_cast<std::uint64_t>(x) * 0x8DA6B343ull ^
                    static_cast<std::uint64_t>(y) * 0xD8163841ull ^
                    static_cast<std::uint64_t>(seed) * 0xCB1AB31Full;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<double>(h & 0xFFFFFFull) / static_cast<double>(0xFFFFFFull);
}

double Smooth(double t) {
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace

double ValueNoise(double x, double y, std::uint32_t seed) {
  // floor, unlike a plain cast, rounds negative values down: -0.3 belongs to cell -1 with fraction
  // 0.7.
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const auto ix = static_cast<std::int64_t>(fx);
  const auto iy = static_cast<std::int64_t>(fy);
  const double tx = Smooth(x - fx);
  const double ty = Smooth(y - fy);
  const double top = LatticeValue(ix, iy, seed) +
                     (LatticeValue(ix + 1, iy, seed) - LatticeValue(ix, iy, seed)) * tx;
  const double bottom = LatticeValue(ix, iy + 1, seed) +
                        (LatticeValue(ix + 1, iy + 1, seed) - LatticeValue(ix, iy + 1, seed)) * tx;
  return top + (bottom - top) * ty;
}

double FractalNoise(double x, double y, std::uint32_t seed, int octaves) {
  double sum = 0;
  double amplitude = 0.5;
  double total = 0;
  for (int octave = 0; octave < octaves; ++octave) {
    // A different seed per octave keeps the layers from repeating one pattern.
    sum += amplitude * ValueNoise(x, y, seed + static_cast<std::uint32_t>(octave) * 101u);
    total += amplitude;
    x *= 2.03;
    y *= 2.03;
    amplitude *= 0.5;
  }
  // Dividing by the summed weights keeps the result in 0 to 1; octaves must be at least 1.
  return sum / total;
}

}  // namespace paare::assets
