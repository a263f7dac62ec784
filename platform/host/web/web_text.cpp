// Text drawn by the browser, with the fonts the game's page brings (Liberation Sans, the font that
// stands in for Arial on Linux too): the page hands each font to the browser, and the build puts
// what the same font files say of their sizes into web_font_metrics.h.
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
#include "web_font_metrics.h"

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
// Whether the page handed the browser the font of that weight.
EM_JS(int, paare_font_installed, (int weight), {
  return Paare.text.installed.has(weight) ? 1 : 0;
});
// clang-format on

namespace host {
namespace {

using namespace text;

// The family the page declares the fonts under, regular and bold.
constexpr const char* kFamily = "PaareSans";
// Sizes are asked for in ninths of a pixel of em, as the Linux renderer asks SDL_ttf.
constexpr int kSubPixelSteps = 9;

using web_fonts::FaceMetrics;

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
    fitted_.clear();
  }

 private:
  static const FaceMetrics& Face(bool bold) {
    return bold ? web_fonts::kBold : web_fonts::kRegular;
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
  const std::string face = std::string(kFamily) + (bold ? " 700" : " 400");
  return paare_font_installed(bold ? 700 : 400) ? face : std::string();
}

void Fonts::ClearCaches() {
  Cache().Clear();
}

}  // namespace host
