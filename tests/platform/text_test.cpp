#include "platform/host/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using host::Fonts;
using host::FontSpec;
using host::TextRun;

FontSpec Ariel(int height, bool bold = false) {
  FontSpec font;
  font.name = "Ariel";
  font.height = height;
  font.bold = bold;
  return font;
}

// The rows that carry ink of at least `threshold`: first and last, or -1 when there is none.
struct InkRows {
  int top = -1;
  int bottom = -1;
  int Height() const { return top < 0 ? 0 : bottom - top + 1; }
};

InkRows FindInkRows(const TextRun& run, int threshold) {
  InkRows rows;
  for (int y = 0; y < run.height; ++y) {
    const auto begin = run.coverage.begin() + static_cast<std::ptrdiff_t>(y) * run.width;
    if (std::any_of(begin, begin + run.width, [&](std::uint8_t c) { return c >= threshold; })) {
      if (rows.top < 0) rows.top = y;
      rows.bottom = y;
    }
  }
  return rows;
}

long TotalInk(const TextRun& run) {
  long sum = 0;
  for (std::uint8_t c : run.coverage)
    sum += c;
  return sum;
}

void ExpectWellFormed(const TextRun& run) {
  EXPECT_EQ(run.coverage.size(), static_cast<std::size_t>(run.width) * run.height);
}

TEST(FontsLookup, OtherFamiliesGoThroughSubstitution) {
  for (const char* family : {"MS Sans Serif", "No Such Family Qx", ""}) {
    SCOPED_TRACE(family);
    EXPECT_FALSE(Fonts::FontFile(family, false, false).empty());

    FontSpec font;
    font.name = family;
    font.height = -16;
    const auto run = Fonts::Render(font, "Abc");
    EXPECT_GT(run->width, 0);
    EXPECT_GT(TotalInk(*run), 0);
  }
}

TEST(FontsSize, NegativeHeightIsTheEmInPixels) {
  // Liberation Sans has capitals 1409/2048 em tall; hinting may round by a pixel.
  for (int em : {8, 16, 19}) {
    SCOPED_TRACE(em);
    const auto run = Fonts::Render(Ariel(-em), "H");
    const double expected = 1409.0 / 2048.0 * em;
    const int ink = FindInkRows(*run, 128).Height();
    EXPECT_GE(ink, std::floor(expected) - 1);
    EXPECT_LE(ink, std::ceil(expected) + 1);
  }
}

TEST(FontsSize, PositiveHeightOpensTheEmOfThatCell) {
  // Arial's cell is (1854 + 434) / 2048 em, so a cell of c pixels holds an em of about
  // c * 2048 / 2288 pixels: 48 -> 43, whose ascent and descent (39 + 9) fill the cell exactly even
  // though the rounding of their sum makes the font's own height 49. The positive height must
  // give the very font the negative one gives, cut to the asked cell.
  struct Case {
    int cell;
    int em;
  };
  const std::string text = "The quick brown fox jumps over the lazy dog 0123456789";
  for (const Case& c : {Case{13, 12}, Case{20, 18}, Case{28, 25}, Case{48, 43}}) {
    for (bool bold : {false, true}) {
      SCOPED_TRACE(std::to_string(c.cell) + (bold ? " bold" : ""));
      EXPECT_EQ(Fonts::TextWidth(Ariel(c.cell, bold), text),
                Fonts::TextWidth(Ariel(-c.em, bold), text));
      const auto cell = Fonts::Render(Ariel(c.cell, bold), "Hg");
      const auto em = Fonts::Render(Ariel(-c.em, bold), "Hg");
      ASSERT_EQ(cell->width, em->width);
      ASSERT_EQ(cell->height, c.cell);
      ASSERT_GE(em->height, c.cell);
      const auto rows = cell->coverage.size();
      EXPECT_TRUE(std::equal(cell->coverage.begin(), cell->coverage.end(), em->coverage.begin(),
                             em->coverage.begin() + static_cast<std::ptrdiff_t>(rows)));
    }
  }
}

TEST(FontsSize, CellHeights) {
  struct Case {
    FontSpec font;
    int low;
    int high;
  };
  FontSpec underlined = Ariel(-16);
  underlined.underline = true;
  FontSpec italic = Ariel(28);
  italic.italic = true;
  FontSpec fallback = Ariel(48);
  fallback.name = "MS Sans Serif";
  const Case cases[] = {
      // Arial 12 pt at 96 dpi has an 18-pixel cell on Windows.
      {Ariel(-16), 17, 19},
      {underlined, 17, 19},
      {Ariel(-8), 9, 10},
      {Ariel(-19), 21, 23},
      // Positive heights are the whole cell, exactly.
      {Ariel(28), 28, 28},
      {Ariel(48), 48, 48},
      {Ariel(48, true), 48, 48},
      {Ariel(10), 10, 10},
      {Ariel(20), 20, 20},
      {italic, 28, 28},
      {fallback, 48, 48},
      {Ariel(0), 13, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font.name + " " + std::to_string(c.font.height));
    const int cell = Fonts::CellHeight(c.font);
    EXPECT_GE(cell, c.low);
    EXPECT_LE(cell, c.high);
    const auto run = Fonts::Render(c.font, "Hg");
    EXPECT_EQ(run->height, cell);
    ExpectWellFormed(*run);
  }
}

TEST(FontsSize, PositiveHeightSizesTheFontToFillTheCell) {
  // The em of a 48-pixel cell is about 43 pixels, so capitals are about 30 pixels tall; a font
  // opened at 48 pixels of em would have them 33 tall.
  const auto run = Fonts::Render(Ariel(48), "H");
  const int ink = FindInkRows(*run, 128).Height();
  EXPECT_GE(ink, 29);
  EXPECT_LE(ink, 31);
  // The descender of a "g" stays inside the cell.
  const auto descender = Fonts::Render(Ariel(48), "g");
  EXPECT_LT(FindInkRows(*descender, 1).bottom, descender->height);
  EXPECT_GT(FindInkRows(*descender, 128).bottom, FindInkRows(*run, 128).bottom);
}

TEST(FontsWidth, MatchesTheRenderedRun) {
  FontSpec underlined = Ariel(-16);
  underlined.underline = true;
  FontSpec struck = Ariel(-12);
  struck.strikeout = true;
  FontSpec italic = Ariel(-16);
  italic.italic = true;
  const std::pair<FontSpec, std::string> cases[] = {
      {Ariel(48, true), "H I G H S C O R E "},
      {Ariel(-16), "150"},
      {Ariel(-8), "Punkte: 1234"},
      {underlined, "unterstrichen"},
      {struck, "gestrichen"},
      {italic, "jflf"},
      {Ariel(-19), "\xC4\xD6\xDC\xE4\xF6\xFC\xDF \x80"},
  };
  for (const auto& [font, text] : cases) {
    SCOPED_TRACE(text);
    const int width = Fonts::TextWidth(font, text);
    EXPECT_GT(width, 0);
    const auto run = Fonts::Render(font, text);
    EXPECT_EQ(run->width, width);
    EXPECT_EQ(run->height, Fonts::CellHeight(font));
    ExpectWellFormed(*run);
    // Measuring again after rendering gives the same.
    EXPECT_EQ(Fonts::TextWidth(font, text), width);
  }
}

TEST(FontsWidth, PlausibleForTheHighscoreTitle) {
  // 9 bold capitals and 9 spaces at about 43 pixels of em.
  const int width = Fonts::TextWidth(Ariel(48, true), "H I G H S C O R E ");
  EXPECT_GT(width, 300);
  EXPECT_LT(width, 550);
}

TEST(FontsWidth, GrowsWithTextSizeAndWeight) {
  EXPECT_LT(Fonts::TextWidth(Ariel(-16), "150"), Fonts::TextWidth(Ariel(-16), "1500"));
  EXPECT_LT(Fonts::TextWidth(Ariel(-16), "i"), Fonts::TextWidth(Ariel(-16), "W"));
  EXPECT_LT(Fonts::TextWidth(Ariel(-16), "150"), Fonts::TextWidth(Ariel(-19), "150"));
  EXPECT_LT(Fonts::TextWidth(Ariel(-16), "Sieger"), Fonts::TextWidth(Ariel(-16, true), "Sieger"));
  // Digits are a tabular 0.556 em: three of them at 16 pixels make 26 to 28 pixels.
  EXPECT_GE(Fonts::TextWidth(Ariel(-16), "150"), 26);
  EXPECT_LE(Fonts::TextWidth(Ariel(-16), "150"), 28);
}

TEST(FontsWidth, BoldUsesTheRealBoldFace) {
  // Liberation Sans Bold gives "H" the same advance as the regular face, as Arial does; a bold
  // made up by thickening the regular outlines would widen every letter.
  for (int height : {-16, 48}) {
    SCOPED_TRACE(height);
    const int regular = Fonts::TextWidth(Ariel(height), "HHHHHHHHHH");
    const int bold = Fonts::TextWidth(Ariel(height, true), "HHHHHHHHHH");
    EXPECT_NEAR(bold, regular, regular / 50 + 1);
  }
}

TEST(FontsRender, EmptyTextIsAnEmptyRun) {
  EXPECT_EQ(Fonts::TextWidth(Ariel(-16), ""), 0);
  const auto run = Fonts::Render(Ariel(-16), "");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->width, 0);
  EXPECT_TRUE(run->coverage.empty());
}

TEST(FontsRender, CoverageIsZeroWhereThereIsNoInk) {
  const auto spaces = Fonts::Render(Ariel(-16), "   ");
  EXPECT_GT(spaces->width, 0);
  EXPECT_EQ(spaces->height, Fonts::CellHeight(Ariel(-16)));
  ExpectWellFormed(*spaces);
  EXPECT_EQ(TotalInk(*spaces), 0);

  const auto h = Fonts::Render(Ariel(-16), "H");
  ExpectWellFormed(*h);
  EXPECT_EQ(*std::max_element(h->coverage.begin(), h->coverage.end()), 255);
  // The corners of the cell around an "H" are background.
  EXPECT_EQ(h->coverage.front(), 0);
  EXPECT_EQ(h->coverage.back(), 0);
}

TEST(FontsRender, BaselineSitsAtTheAscentWhateverTheAccents) {
  // Accented capitals reach above the font's ascent at several sizes; they must still stand on
  // the same baseline as plain letters, in a cell of the same height.
  for (int height : {-8, -11, -12, -16, -19, 28}) {
    SCOPED_TRACE(height);
    const auto plain = Fonts::Render(Ariel(height), "E");
    for (const char* accented : {"\xC9", "\xCA", "\xC5", "\xDD", "\x8A"}) {
      SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(*accented)));
      const auto run = Fonts::Render(Ariel(height), accented);
      EXPECT_EQ(run->height, plain->height);
      EXPECT_EQ(FindInkRows(*run, 128).bottom, FindInkRows(*plain, 128).bottom);
      // And the accent is drawn, above the capital. (At 8 pixels of em GDI's cell has less than
      // a row above the capitals and TextOut cuts the accents off, as Windows shows them;
      // text_linux_test checks that SDL_ttf's taller cell keeps them.)
      if (height != -8) {
        EXPECT_LT(FindInkRows(*run, 64).top, FindInkRows(*plain, 64).top);
      }
    }
  }
}

TEST(FontsRender, DecorationsAddInkInsideTheCell) {
  FontSpec underlined = Ariel(-16);
  underlined.underline = true;
  FontSpec struck = Ariel(-16);
  struck.strikeout = true;
  const auto plain = Fonts::Render(Ariel(-16), "nnnn");
  const InkRows plain_rows = FindInkRows(*plain, 128);
  const auto under = Fonts::Render(underlined, "nnnn");
  const auto through = Fonts::Render(struck, "nnnn");
  EXPECT_GT(TotalInk(*under), TotalInk(*plain));
  EXPECT_GT(TotalInk(*through), TotalInk(*plain));
  // The underline runs below the baseline, the strikeout line through the letters.
  EXPECT_GT(FindInkRows(*under, 128).bottom, plain_rows.bottom);
  EXPECT_EQ(FindInkRows(*through, 128).bottom, plain_rows.bottom);
}

TEST(FontsRender, Windows1252LettersHaveInk) {
  // ü, ß and the euro sign are single Windows-1252 bytes.
  for (const char* text : {"\xFC", "\xDF", "\x80"}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(*text)));
    const auto run = Fonts::Render(Ariel(-16), text);
    EXPECT_GT(run->width, 0);
    EXPECT_GT(TotalInk(*run), 0);
  }
  // The dots make ü taller than u.
  const auto u = Fonts::Render(Ariel(-16), "u");
  const auto umlaut = Fonts::Render(Ariel(-16), "\xFC");
  EXPECT_LT(FindInkRows(*umlaut, 128).top, FindInkRows(*u, 128).top);
}

TEST(FontsCache, SameTextAndFontGiveTheSameRun) {
  const auto first = Fonts::Render(Ariel(-16), "Zeit: 12");
  EXPECT_EQ(Fonts::Render(Ariel(-16), "Zeit: 12"), first);
  EXPECT_NE(Fonts::Render(Ariel(-16), "Zeit: 13"), first);
  EXPECT_NE(Fonts::Render(Ariel(-16, true), "Zeit: 12"), first);
  EXPECT_NE(Fonts::Render(Ariel(-19), "Zeit: 12"), first);
}

TEST(FontsCache, ClearingKeepsHandedOutRunsAndRendersTheSame) {
  const auto before = Fonts::Render(Ariel(20), "Runde 3");
  const std::vector<std::uint8_t> coverage = before->coverage;
  Fonts::ClearCaches();
  const auto after = Fonts::Render(Ariel(20), "Runde 3");
  EXPECT_NE(after, before);
  EXPECT_EQ(before->coverage, coverage);
  EXPECT_EQ(after->width, before->width);
  EXPECT_EQ(after->height, before->height);
  EXPECT_EQ(after->coverage, coverage);
  EXPECT_EQ(Fonts::CellHeight(Ariel(20)), 20);
}

TEST(FontsCache, ManyDistinctTextsStillRenderCorrectly) {
  // More texts than the cache keeps: older runs are dropped and rendered again when asked.
  const auto first = Fonts::Render(Ariel(-12), "0");
  const std::vector<std::uint8_t> coverage = first->coverage;
  for (int i = 1; i < 2000; ++i) {
    const std::string text = std::to_string(i);
    ASSERT_EQ(Fonts::Render(Ariel(-12), text)->width, Fonts::TextWidth(Ariel(-12), text));
  }
  EXPECT_EQ(first->coverage, coverage);
  EXPECT_EQ(Fonts::Render(Ariel(-12), "0")->coverage, coverage);
}

TEST(FontsRobustness, ExtremeHeightsDoNotBreak) {
  for (int height : {INT_MIN, -100000, -1, 1, 2, 100000, INT_MAX}) {
    SCOPED_TRACE(height);
    const FontSpec font = Ariel(height);
    const int cell = Fonts::CellHeight(font);
    EXPECT_GE(cell, 0);
    EXPECT_LE(cell, 1200);
    const auto run = Fonts::Render(font, "W");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->width, Fonts::TextWidth(font, "W"));
    ExpectWellFormed(*run);
  }
}

}  // namespace
