#pragma once
// Small drawing toolkit of the asset generator: colours as floating-point triples, signed distance
// functions of the shapes the pictures are made of, and anti-aliased coverage from a distance.

#include <cstdint>
#include <span>

namespace paare::assets {

// A colour with channels from 0 to 255, kept in floating point while it is blended.
struct Colour {
  double r = 0;
  double g = 0;
  double b = 0;
};

constexpr Colour Rgb(std::uint32_t hex) {
  return {static_cast<double>((hex >> 16) & 0xFFu), static_cast<double>((hex >> 8) & 0xFFu),
          static_cast<double>(hex & 0xFFu)};
}

// a where t is 0, b where t is 1.
Colour Mix(Colour a, Colour b, double t);
Colour Scale(Colour c, double factor);
Colour Add(Colour a, Colour b);
// Rounds and clamps into 0x00RRGGBB.
std::uint32_t Pack(Colour c);
Colour Unpack(std::uint32_t xrgb);

struct Vec2 {
  double x = 0;
  double y = 0;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
  return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
  return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator*(Vec2 a, double s) {
  return {a.x * s, a.y * s};
}
double Length(Vec2 v);

// Signed distances: negative inside the shape, positive outside, in the units of the arguments.
double CircleDistance(Vec2 p, Vec2 centre, double radius);
double BoxDistance(Vec2 p, Vec2 centre, Vec2 half_size, double corner_radius = 0);
double SegmentDistance(Vec2 p, Vec2 a, Vec2 b);
// Any simple polygon, vertices in either order.
double PolygonDistance(Vec2 p, std::span<const Vec2> vertices);

// How much of a one-pixel-wide pixel a shape covers, given the signed distance in pixels of the
// pixel's centre from its edge: 1 deep inside, 0 well outside, a linear ramp across the edge.
double Coverage(double distance_in_pixels);

// Deterministic pseudo-random numbers: the same seed gives the same sequence on every run.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in [0, 1).
  double Unit();
  double Range(double low, double high) { return low + (high - low) * Unit(); }

 private:
  std::uint64_t state_;
};

// Smooth value noise in [0, 1] on an integer lattice, and its sum over octaves.
double ValueNoise(double x, double y, std::uint32_t seed);
double FractalNoise(double x, double y, std::uint32_t seed, int octaves);

}  // namespace paare::assets
