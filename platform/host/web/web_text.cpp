// Text drawn by the browser, with the fonts the game's page brings (Liberation Sans, the font that
// stands in for Arial on Linux too): the page hands each font to the browser and puts its file
// into the game's file system under /fonts, where its metrics are read here.
//
// The sizes follow the same conventions as the other systems' renderers (text_runs.h), and the
// cell of a size is computed here exactly as FreeType and SDL_ttf compute it on Linux, from the
// font's own metrics: the em asked for in steps of a ninth of a pixel, the ascent, the descent and
// the height of the cell each rounded up from the fractional size, while the glyphs are drawn at
// the nearest whole pixel em, as TrueType fonts that ask for whole-pixel sizes are drawn there.
// So a text has the same cell, baseline and size on every system; only the smoothing of its
// edges is the browser's own.

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/host/codepage.h"
#include "platform/host/text.h"
#include "platform/host/text_runs.h"

// clang-format off
// The width of text (UTF-8) in the CSS font, in pixels, as the browser lays it out.
EM_JS(double, paare_text_width, (const char* css, const char* text), {
  return Paare.text.width(UTF8ToString(css), UTF8ToString(text));
});
// Draws text into a cell of width x height with its baseline at row `baseline`, and lines across
// it (underline, strikeout; height 0: none); the coverage goes to out, one byte a pixel.
EM_JS(void, paare_text_render, (const char* css, const char* text, int width, int height,
                                int baseline, int under_top, int under_height, int strike_top,
                                int strike_height, std::uint8_t* out), {
  Paare.text.render(UTF8ToString(css), UTF8ToString(text), width, height, baseline,
                    under_top, under_height, strike_top, strike_height, out);
});
// clang-format on

namespace host {
namespace {

using namespace text;

constexpr const char* kRegularFile = "/fonts/LiberationSans-Regular.ttf";
constexpr const char* kBoldFile = "/fonts/LiberationSans-Bold.ttf";
// The family the page declares the fonts under, regular and bold.
constexpr const char* kFamily = "PaareSans";
// Sizes are asked for in ninths of a pixel of em, as the Linux renderer asks SDL_ttf.
constexpr int kSubPixelSteps = 9;

// What a font file says of its size: its units, its ascender and descender, and where its
// underline and strikeout lie.
struct FaceMetrics {
  bool valid = false;
  int units_per_em = 2048;
  int ascender = 0;
  int descender = 0;
  int underline_position = 0;
  int underline_thickness = 0;
};

std::uint16_t Be16(const std::vector<std::uint8_t>& data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

std::uint32_t Be32(const std::vector<std::uint8_t>& data, std::size_t at) {
  return static_cast<std::uint32_t>(Be16(data, at)) << 16 | Be16(data, at + 2);
}

std::int16_t BeSigned16(const std::vector<std::uint8_t>& data, std::size_t at) {
  return static_cast<std::int16_t>(Be16(data, at));
}

FaceMetrics ReadMetrics(const std::string& path) {
  FaceMetrics metrics;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return metrics;
  std::vector<std::uint8_t> data;
  std::uint8_t chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && data.size() < (16u << 20))
    data.insert(data.end(), chunk, chunk + got);
  std::fclose(file);
  if (data.size() < 12) return metrics;
  // The table directory: where head, hhea, post and OS/2 are.
  const std::size_t tables = Be16(data, 4);
  std::map<std::string, std::pair<std::size_t, std::size_t>> found;
  for (std::size_t i = 0; i < tables && 12 + 16 * (i + 1) <= data.size(); ++i) {
    const std::size_t entry = 12 + 16 * i;
    const std::string tag(reinterpret_cast<const char*>(data.data() + entry), 4);
    const std::size_t offset = Be32(data, entry + 8);
    const std::size_t length = Be32(data, entry + 12);
    if (offset <= data.size() && length <= data.size() - offset) found[tag] = {offset, length};
  }
  const auto table = [&](const char* tag, std::size_t needed) -> std::size_t {
    const auto it = found.find(tag);
    return it != found.end() && it->second.second >= needed ? it->second.first : 0;
  };
  const std::size_t head = table("head", 54);
  const std::size_t hhea = table("hhea", 36);
  if (head == 0 || hhea == 0) return metrics;
  metrics.units_per_em = Be16(data, head + 18);
  metrics.ascender = BeSigned16(data, hhea + 4);
  metrics.descender = BeSigned16(data, hhea + 6);
  if (const std::size_t os2 = table("OS/2", 78);
      os2 != 0 && metrics.ascender == 0 && metrics.descender == 0) {
    // FreeType's own fallback where hhea leaves the lines out: the typographic ones, then the
    // Windows ones.
    metrics.ascender = BeSigned16(data, os2 + 68);
    metrics.descender = BeSigned16(data, os2 + 70);
    if (metrics.ascender == 0 && metrics.descender == 0) {
      metrics.ascender = Be16(data, os2 + 74);
      metrics.descender = -static_cast<int>(Be16(data, os2 + 76));
    }
  }
  if (const std::size_t post = table("post", 12)) {
    metrics.underline_position = BeSigned16(data, post + 8);
    metrics.underline_thickness = BeSigned16(data, post + 10);
  }
  metrics.valid = metrics.units_per_em >= 16 && metrics.ascender > metrics.descender;
  return metrics;
}

// FreeType's fixed-point arithmetic, 16.16 and 26.6, rounded as FreeType rounds.
std::int64_t DivFix(std::int64_t a, std::int64_t b) {
  const bool negative = (a < 0) != (b < 0);
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  const std::int64_t q = ((a << 16) + (b >> 1)) / b;
  return negative ? -q : q;
}

std::int64_t MulFix(std::int64_t a, std::int64_t b) {
  const bool negative = (a < 0) != (b < 0);
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  const std::int64_t p = (a * b + 0x8000) >> 16;
  return negative ? -p : p;
}

int Ceil26(std::int64_t value) {
  return static_cast<int>((value + 63) >> 6);
}

int Floor26(std::int64_t value) {
  return static_cast<int>(value >> 6);
}

// A font opened at a size: what SDL_ttf reports of it on Linux, and the em its glyphs are drawn
// at.
struct Sized {
  int height = 0;
  int ascent = 0;
  int descent = 0;  // negative below the baseline
  int underline_offset = 0;
  int line_thickness = 1;
  int em = 0;  // whole pixels
};

Sized SizeAt(const FaceMetrics& metrics, int steps) {
  // An em of steps / 9 pixels: a point size of steps at 8 dots per inch, as FreeType takes it.
  const std::int64_t em26 = (static_cast<std::int64_t>(steps) * 64 * 8 + 36) / 72;
  const std::int64_t scale = DivFix(em26, metrics.units_per_em);
  Sized sized;
  sized.ascent = Ceil26(MulFix(metrics.ascender, scale));
  sized.descent = Ceil26(MulFix(metrics.descender, scale));
  sized.height = Ceil26(MulFix(metrics.ascender - metrics.descender, scale));
  sized.underline_offset = Floor26(MulFix(metrics.underline_position, scale));
  sized.line_thickness = std::max(1, Floor26(MulFix(metrics.underline_thickness, scale)));
  sized.em = static_cast<int>(std::max<std::int64_t>(1, (em26 + 32) >> 6));
  return sized;
}

// What a FontSpec comes to.
struct Resolved {
  bool drawable = false;
  std::string css;  // the CSS font the browser draws with
  int cell = 0;
  Sized sized;
};

class TextCache {
 public:
  int Width(const FontSpec& font, std::string_view text) { return Entry(font, text).width; }

  int Cell(const FontSpec& font) { return Resolve(font).cell; }

  std::shared_ptr<const TextRun> Render(const FontSpec& font, std::string_view text) {
    RunEntry& entry = Entry(font, text);
    if (entry.run == nullptr) entry.run = Rasterise(entry);
    return entry.run;
  }

  void Clear() {
    runs_.Clear();
    resolved_.clear();
    faces_.clear();
    fitted_.clear();
  }

 private:
  const FaceMetrics& Face(bool bold) {
    const std::string file = bold ? kBoldFile : kRegularFile;
    if (auto it = faces_.find(file); it != faces_.end()) return it->second;
    FaceMetrics metrics = ReadMetrics(file);
    if (!metrics.valid) SayNoFont();
    return faces_.emplace(file, metrics).first->second;
  }

  // The largest size (in steps) whose cell is `cell` pixels; where the font skips that cell, the
  // next larger one when its ascent and descent fit in the cell (only the rounding of their sum
  // overshoots), else the smaller one: as the Linux renderer fits a cell.
  int FitCell(bool bold, const FaceMetrics& metrics, int cell) {
    const auto key = std::make_tuple(bold, cell);
    if (auto it = fitted_.find(key); it != fitted_.end()) return it->second;
    const int max_steps = kMaxPixelSize * kSubPixelSteps * 2;
    int lo = 1;
    int hi = max_steps;
    if (SizeAt(metrics, lo).height > cell) return fitted_[key] = lo;
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      (SizeAt(metrics, mid).height <= cell ? lo : hi) = mid;
    }
    int steps = lo;
    if (SizeAt(metrics, lo).height != cell) {
      const Sized larger = SizeAt(metrics, hi);
      if (larger.ascent - larger.descent <= cell) steps = hi;
    }
    return fitted_[key] = steps;
  }

  const Resolved& Resolve(const FontSpec& spec) {
    if (auto it = resolved_.find(spec); it != resolved_.end()) return it->second;
    Resolved resolved;
    // Every family is the sans-serif the page brings: "Ariel" (and Arial) is Liberation Sans on
    // Linux too, and the page has no other font.
    const FaceMetrics& metrics = Face(spec.bold);
    if (metrics.valid) {
      const int height = spec.height == 0 ? kDefaultCellHeight : spec.height;
      const bool em_given = height < 0;
      const int pixels = em_given ? (height < -kMaxPixelSize ? kMaxPixelSize : -height)
                                  : std::min(height, kMaxPixelSize);
      const int steps = em_given ? pixels * kSubPixelSteps : FitCell(spec.bold, metrics, pixels);
      resolved.sized = SizeAt(metrics, steps);
      resolved.cell = em_given ? resolved.sized.height : pixels;
      resolved.css = std::string(spec.italic ? "italic " : "") + (spec.bold ? "700 " : "400 ") +
                     std::to_string(resolved.sized.em) + "px " + kFamily;
      resolved.drawable = resolved.cell > 0;
    }
    return resolved_.emplace(spec, resolved).first->second;
  }

  RunEntry& Entry(const FontSpec& font, std::string_view text) {
    return runs_.Entry(font, text, [this](const RunEntry& entry) { return Measure(entry); });
  }

  int Measure(const RunEntry& entry) {
    if (entry.text.empty()) return 0;
    const Resolved& resolved = Resolve(entry.font);
    if (!resolved.drawable) return 0;
    const std::string utf8 = Cp1252ToUtf8(entry.text);
    const double width = paare_text_width(resolved.css.c_str(), utf8.c_str());
    return width > 0 ? static_cast<int>(width + 0.5) : 0;
  }

  std::shared_ptr<const TextRun> Rasterise(const RunEntry& entry) {
    auto run = std::make_shared<TextRun>();
    if (entry.width <= 0) return run;
    const Resolved& resolved = Resolve(entry.font);
    if (!resolved.drawable) return run;
    run->width = entry.width;
    run->height = resolved.cell;
    run->coverage.assign(static_cast<std::size_t>(run->width) * run->height, 0);
    const Sized& sized = resolved.sized;
    // The lines where SDL_ttf draws them: the underline below the baseline by the font's
    // underline position, the strikeout through the middle of the cell.
    const int thickness = sized.line_thickness;
    const int under_top = entry.font.underline ? sized.ascent - sized.underline_offset - 1 : 0;
    const int strike_top = entry.font.strikeout ? sized.height / 2 : 0;
    const std::string utf8 = Cp1252ToUtf8(entry.text);
    paare_text_render(resolved.css.c_str(), utf8.c_str(), run->width, run->height, sized.ascent,
                      under_top, entry.font.underline ? thickness : 0, strike_top,
                      entry.font.strikeout ? thickness : 0, run->coverage.data());
    FindInk(*run);
    return run;
  }

  std::map<std::string, FaceMetrics> faces_;
  std::map<std::tuple<bool, int>, int> fitted_;
  std::unordered_map<FontSpec, Resolved, SpecHash> resolved_;
  RunCache runs_{kMaxRuns};
};

TextCache& Cache() {
  static TextCache* cache = new TextCache;
  return *cache;
}

}  // namespace

int Fonts::TextWidth(const FontSpec& font, std::string_view text) {
  if (text.empty()) return 0;
  return Cache().Width(font, text);
}

int Fonts::CellHeight(const FontSpec& font) {
  return Cache().Cell(font);
}

std::shared_ptr<const TextRun> Fonts::Render(const FontSpec& font, std::string_view text) {
  if (text.empty()) {
    static const auto empty = std::make_shared<const TextRun>();
    return empty;
  }
  return Cache().Render(font, text);
}

std::string Fonts::FontFile(const std::string&, bool bold, bool) {
  std::FILE* file = std::fopen(bold ? kBoldFile : kRegularFile, "rb");
  if (file == nullptr) return std::string();
  std::fclose(file);
  return bold ? kBoldFile : kRegularFile;
}

void Fonts::ClearCaches() {
  Cache().Clear();
}

}  // namespace host
