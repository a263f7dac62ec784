/*
 * Computes the card faces from formulas, pixel by pixel. For each pixel CardFaceImage starts from
 * the bare card, mixes in a shadow and lays the symbol over it; SymbolDistance tells how far the
 * point is from the symbol's edge, negative inside, and PaintLayer turns that into outline and
 * fill. The face number ties the parts together: it is the index into kSymbols and the case in
 * SymbolDistance and AccentDistance, so moving a table entry without its case gives a symbol the
 * wrong name and colour.
 */
#include "assets/card_faces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "assets/bmp.h"
#include "assets/card_back.h"
#include "assets/paint.h"

namespace paare::assets {
namespace {

constexpr double kPi = std::numbers::pi;
// The distance of a part that a face does not have. CardFaceImage compares with this exact value
// to skip the accent layer.
constexpr double kFar = 1e9;

// Symbols are designed in a unit square from -1 to 1 (y downwards) and drawn this many pixels per
// unit around the middle of the card.
constexpr double kSymbolScale = 30.0;
constexpr Vec2 kSymbolCentre{kCardWidth / 2.0, kCardHeight / 2.0};
constexpr double kOutlineWidth = 1.6;  // pixels

struct Symbol {
  std::string_view name;
  Colour colour;
};

constexpr std::array<Symbol, kFaceCount> kSymbols{{
    {"circle", Rgb(0xD62839)},
    {"square", Rgb(0x1E3A9E)},
    {"triangle", Rgb(0x2A9D3A)},
    {"diamond", Rgb(0xF07A10)},
    {"star", Rgb(0xF5C800)},
    {"heart", Rgb(0xF06AA0)},
    {"cross", Rgb(0x109C9C)},
    {"hexagon", Rgb(0x7B3CC0)},
    {"moon", Rgb(0x7D8793)},
    {"ring", Rgb(0x8CC21C)},
    {"arrow", Rgb(0x0E5E3E)},
    {"lightning", Rgb(0x18C0F0)},
    {"spade", Rgb(0x262626)},
    {"drop", Rgb(0x3070E0)},
    {"flower", Rgb(0xC02CC0)},
    {"house", Rgb(0x8B5A2B)},
}};

constexpr Colour kFlowerHeart = Rgb(0xF5D000);

std::vector<Vec2> RegularPolygon(int corners, double radius, double first_angle) {
  std::vector<Vec2> points;
  for (int i = 0; i < corners; ++i) {
    const double angle = first_angle + 2.0 * kPi * i / corners;
    points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return points;
}

// Corners alternate between the outer and inner radius: 5 points make 10 corners, 36 degrees
// apart. Starting at -90 degrees puts the first tip at the top, since y grows downwards.
std::vector<Vec2> Star(int points, double outer, double inner, Vec2 centre) {
  std::vector<Vec2> result;
  for (int i = 0; i < 2 * points; ++i) {
    const double angle = -kPi / 2 + kPi * i / points;
    const double radius = i % 2 == 0 ? outer : inner;
    result.push_back(centre + Vec2{radius * std::cos(angle), radius * std::sin(angle)});
  }
  return result;
}

// The classic heart curve, point downwards, fitted into -0.94..0.94 by -0.85..0.85.
std::vector<Vec2> Heart() {
  constexpr int kSteps = 160;
  std::vector<Vec2> result;
  for (int i = 0; i < kSteps; ++i) {
    const double t = 2.0 * kPi * i / kSteps;
    const double s = std::sin(t);
    const double x = 16.0 * s * s * s;
    const double y =
        13.0 * std::cos(t) - 5.0 * std::cos(2 * t) - 2.0 * std::cos(3 * t) - std::cos(4 * t);
    // The minus turns the curve to the downward y axis. At t = pi the curve's y is -17, so the tip
    // lands at 17 / 17 - 0.15 = 0.85; the sides reach 16 / 17, about 0.94.
    result.push_back({x / 17.0, -y / 17.0 - 0.15});
  }
  return result;
}

std::vector<Vec2> Transformed(const std::vector<Vec2>& points, double sx, double sy, Vec2 shift) {
  std::vector<Vec2> result;
  for (const Vec2& p : points)
    result.push_back({p.x * sx + shift.x, p.y * sy + shift.y});
  return result;
}

// The shapes, built once: polygon outlines in unit coordinates.
struct Shapes {
  std::vector<Vec2> triangle{{0, -0.92}, {1.0, 0.8}, {-1.0, 0.8}};
  std::vector<Vec2> diamond{{0, -1.0}, {0.74, 0}, {0, 1.0}, {-0.74, 0}};
  std::vector<Vec2> star = Star(5, 1.0, 0.42, {0, 0.08});
  std::vector<Vec2> heart = Heart();
  std::vector<Vec2> cross{{-0.3, -0.92}, {0.3, -0.92}, {0.3, -0.3},   {0.92, -0.3},
                          {0.92, 0.3},   {0.3, 0.3},   {0.3, 0.92},   {-0.3, 0.92},
                          {-0.3, 0.3},   {-0.92, 0.3}, {-0.92, -0.3}, {-0.3, -0.3}};
  std::vector<Vec2> hexagon = RegularPolygon(6, 1.0, -kPi / 2);
  std::vector<Vec2> arrow{{0, -1.0},    {0.82, -0.12}, {0.3, -0.12},  {0.3, 0.95},
                          {-0.3, 0.95}, {-0.3, -0.12}, {-0.82, -0.12}};
  std::vector<Vec2> lightning{{0.2, -1.0},  {0.62, -1.0}, {0.17, -0.17}, {0.58, -0.17},
                              {-0.38, 1.0}, {-0.06, 0.1}, {-0.52, 0.1}};
  // The negative y scale turns the heart over: its tip at 0.85 goes to 0.85 * -0.82 - 0.12, about
  // -0.82, so the leaf points up.
  std::vector<Vec2> spade_leaf = Transformed(Heart(), 0.82, -0.82, {0, -0.12});
  std::vector<Vec2> spade_stem{{0, 0.05}, {0.4, 0.97}, {-0.4, 0.97}};
  std::vector<Vec2> drop_cone;
  std::vector<Vec2> house{{0, -1.0},     {1.0, -0.08},   {0.72, -0.08}, {0.72, 0.92},
                          {-0.72, 0.92}, {-0.72, -0.08}, {-1.0, -0.08}};

  Shapes() {
    // The drop: a circle and the cone from its tip that touches the circle tangentially.
    const Vec2 tip{0, -1.0};
    const Vec2 centre{0, 0.36};
    const double radius = 0.58;
    // At a tangent point the radius meets the cone's side at a right angle, so the angle at the
    // centre has the cosine radius / distance: 0.58 / 1.36 gives about 65 degrees, and the
    // right-hand point is near (0.52, 0.11).
    const double angle = std::acos(radius / Length(centre - tip));
    drop_cone = {tip, centre + Vec2{radius * std::sin(angle), -radius * std::cos(angle)}, centre,
                 centre + Vec2{-radius * std::sin(angle), -radius * std::cos(angle)}};
  }
};

const Shapes& TheShapes() {
  static const Shapes shapes;
  return shapes;
}

// Signed distance, in symbol units, from the edge of a face's symbol.
double SymbolDistance(int face, Vec2 p) {
  const Shapes& s = TheShapes();
  // Shapes are combined through their signed distances: min joins two, and max with a negated
  // distance cuts the second out of the first.
  switch (face) {
    case 0:
      return CircleDistance(p, {0, 0}, 0.8);
    case 1:
      return BoxDistance(p, {0, 0}, {0.78, 0.78}, 0.08);
    case 2:
      return PolygonDistance(p, s.triangle);
    case 3:
      return PolygonDistance(p, s.diamond);
    case 4:
      return PolygonDistance(p, s.star);
    case 5:
      return PolygonDistance(p, s.heart);
    case 6:
      return PolygonDistance(p, s.cross);
    case 7:
      return PolygonDistance(p, s.hexagon);
    case 8:  // a disc with a smaller disc cut out of its upper right
      return std::max(CircleDistance(p, {0, 0}, 0.92), -CircleDistance(p, {0.42, -0.24}, 0.74));
    case 9:
      // The absolute value measures from the circle's line, and up to 0.25 on either side of
      // radius 0.7 counts as inside: a band from 0.45 to 0.95.
      return std::abs(CircleDistance(p, {0, 0}, 0.7)) - 0.25;
    case 10:
      return PolygonDistance(p, s.arrow);
    case 11:
      return PolygonDistance(p, s.lightning);
    case 12:
      return std::min(PolygonDistance(p, s.spade_leaf), PolygonDistance(p, s.spade_stem));
    case 13:
      return std::min(CircleDistance(p, {0, 0.36}, 0.58), PolygonDistance(p, s.drop_cone));
    case 14: {
      double d = CircleDistance(p, {0, 0}, 0.42);
      for (int i = 0; i < 5; ++i) {
        const double angle = -kPi / 2 + 2.0 * kPi * i / 5;
        d = std::min(d, CircleDistance(p, {0.6 * std::cos(angle), 0.6 * std::sin(angle)}, 0.35));
      }
      return d;
    }
    case 15:  // with the door cut out
      // The door runs from 0.30 to 0.94, just past the floor at 0.92, so no sliver of wall is left
      // beneath it.
      return std::max(PolygonDistance(p, s.house), -BoxDistance(p, {0, 0.62}, {0.2, 0.32}));
    default:
      return kFar;
  }
}

// A second part of a symbol drawn in its own colour on top (the flower's yellow heart).
double AccentDistance(int face, Vec2 p) {
  if (face == 14) return CircleDistance(p, {0, 0}, 0.3);
  return kFar;
}

// The card without a symbol: the light face, a dark edge and a thin inner frame.
Colour FaceBackgroundAt(double x, double y) {
  const Colour paper = Unpack(kFaceBackground);
  // CardFaceImage passes pixel middles, so the insets are 0.5, 1.5 and so on, and the two tests
  // below each take exactly one ring of pixels.
  const double inset = std::min({x, y, kCardWidth - x, kCardHeight - y});
  if (inset < 1.0) return Rgb(0x6F6656);
  if (inset < 2.0) return Rgb(0xB8AE98);
  const double frame = std::abs(BoxDistance({x, y}, {40, 50}, {35.5, 45.5}, 6)) - 0.5;
  return Mix(paper, Rgb(0xD9CEB2), Coverage(frame));
}

// Paints one layer of a symbol: a dark outline around a fill shaded lighter at the top.
Colour PaintLayer(Colour under, Colour colour, double distance_px, double y) {
  const Colour outline = Scale(colour, 0.55);
  const double t =
      std::clamp((y - (kSymbolCentre.y - kSymbolScale)) / (2 * kSymbolScale), 0.0, 1.0);
  const Colour top = Mix(colour, Rgb(0xFFFFFF), 0.22);
  const Colour bottom = Scale(colour, 0.88);
  Colour result = Mix(under, outline, Coverage(distance_px));
  // Adding the outline width moves the edge inwards: the fill begins about 1.6 pixels inside, and
  // the outline stays visible in the band between. The fill must therefore be mixed in after the
  // outline.
  return Mix(result, Mix(top, bottom, t), Coverage(distance_px + kOutlineWidth));
}

}  // namespace

std::string_view FaceSymbolName(int face) {
  if (face < 0 || face >= kFaceCount) return {};
  return kSymbols[face].name;
}

host::Image CardFaceImage(int face) {
  host::Image image(kCardWidth, kCardHeight);
  // A face outside 0 to 15 gets an image of card size with nothing painted on it.
  if (face < 0 || face >= kFaceCount) return image;
  const Symbol& symbol = kSymbols[face];
  const Vec2 shadow_offset{1.2, 1.8};
  for (int y = 0; y < kCardHeight; ++y) {
    for (int x = 0; x < kCardWidth; ++x) {
      const Vec2 pixel{x + 0.5, y + 0.5};
      const Vec2 unit = (pixel - kSymbolCentre) * (1.0 / kSymbolScale);
      const Vec2 shadow_unit = (pixel - kSymbolCentre - shadow_offset) * (1.0 / kSymbolScale);

      Colour c = FaceBackgroundAt(pixel.x, pixel.y);
      // A soft shadow below and to the right lifts the symbol off the card.
      const double shadow = SymbolDistance(face, shadow_unit) * kSymbolScale;
      // The shadow fades over 2.5 pixels: strength 0.2 from 1.25 pixels inside its edge, 0.1 on
      // the edge, none from 1.25 pixels outside.
      c = Mix(c, Rgb(0x5A5040), 0.2 * std::clamp(0.5 - shadow / 2.5, 0.0, 1.0));
      c = PaintLayer(c, symbol.colour, SymbolDistance(face, unit) * kSymbolScale, pixel.y);
      const double accent = AccentDistance(face, unit);
      if (accent < kFar) c = PaintLayer(c, kFlowerHeart, accent * kSymbolScale, pixel.y);
      image.At(x, y) = Pack(c);
    }
  }
  return image;
}

std::vector<std::uint8_t> CardFaceBmp(int face) {
  return EncodeBmp24(CardFaceImage(face));
}

}  // namespace paare::assets
