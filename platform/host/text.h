#pragma once
// Text rendering for the canvas: the machine's fonts (on Linux looked up through fontconfig and
// rasterised by SDL_ttf, on Windows GDI's), with a cache of opened fonts and of rendered text.
// Nothing in this header depends on either system.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A font as the canvas asks for it.
struct FontSpec {
  std::string name;  // family name as the game spells it, e.g. "Ariel"
  // The form library's convention: a negative height is the character height (the em) in pixels,
  // a positive one the whole cell (ascent + descent). 0 means the default of 13 pixels of cell.
  int height = -11;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;

  bool operator==(const FontSpec&) const = default;
};

// One rendered line of text: the coverage of its whole cell, width x height bytes (0 = background,
// 255 = full ink), row-major, the cell's top-left corner first.
struct TextRun {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
  // Where the ink is: the stretches of each row whose coverage is not 0, row by row from the top,
  // left to right within a row. Drawing needs to look at these pixels only.
  struct Ink {
    int row = 0;
    int column = 0;
    int length = 0;
  };
  std::vector<Ink> ink;
};

class Fonts {
 public:
  // Width in pixels of text (Windows-1252 bytes) in the font. 0 when no font could be found.
  static int TextWidth(const FontSpec& font, std::string_view text);
  // Height in pixels of the font's cell (ascent + descent).
  static int CellHeight(const FontSpec& font);
  // The rendered cell of text. Never null; empty (width 0) when nothing can be drawn.
  static std::shared_ptr<const TextRun> Render(const FontSpec& font, std::string_view text);
  // The font that stands in for a family name: on Linux its file, on Windows the face GDI
  // selects. "Ariel" (and "Arial") is Arial on Windows, Liberation Sans (same metrics) where there
  // is no Arial, falling back to DejaVu Sans; other names go through the system's own
  // substitution. Empty when the machine has no usable font at all.
  static std::string FontFile(const std::string& family, bool bold, bool italic);
  // Closes every cached font and forgets every rendered run.
  static void ClearCaches();
};

}  // namespace host
