#include "platform/host/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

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

TEST(FontsLookup, ArielAndArialAreLiberationSansInEveryStyle) {
  struct Case {
    const char* family;
    bool bold;
    bool italic;
    const char* file;
  };
  const Case cases[] = {
      {"Ariel", false, false, "LiberationSans-Regular.ttf"},
      {"Ariel", true, false, "LiberationSans-Bold.ttf"},
      {"Ariel", false, true, "LiberationSans-Italic.ttf"},
      {"Ariel", true, true, "LiberationSans-BoldItalic.ttf"},
      {"Arial", false, false, "LiberationSans-Regular.ttf"},
      {"ARIEL", true, false, "LiberationSans-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
    const std::string file = Fonts::FontFile(c.family, c.bold, c.italic);
    EXPECT_EQ(std::filesystem::path(file).filename(), c.file) << file;
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  }
}

TEST(FontsLookup, OtherFamiliesGoThroughSubstitution) {
  for (const char* family : {"MS Sans Serif", "No Such Family Qx", ""}) {
    SCOPED_TRACE(family);
    const std::string file = Fonts::FontFile(family, false, false);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file)) << file;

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
      // And the accent is drawn, above the capital.
      EXPECT_LT(FindInkRows(*run, 64).top, FindInkRows(*plain, 64).top);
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

// Runs in a fresh process that sees a font configuration without a single font: every call must
// come back empty, none may crash or end the program. Exits with 0 when all did.
[[noreturn]] void CheckEverythingEmptyWithoutFonts() {
  bool empty = true;
  {
    const paare::test::TempDir dir;
    setenv("FONTCONFIG_FILE", dir.Write("fonts.conf", "<fontconfig></fontconfig>\n").c_str(), 1);
    for (const FontSpec& font : {Ariel(-16), Ariel(48, true), Ariel(0)}) {
      const auto run = Fonts::Render(font, "Paare");
      empty = empty && Fonts::FontFile(font.name, font.bold, false).empty() &&
              Fonts::TextWidth(font, "Paare") == 0 && Fonts::CellHeight(font) == 0 &&
              run != nullptr && run->width == 0 && run->coverage.empty();
    }
    Fonts::ClearCaches();
  }
  std::exit(empty ? 0 : 3);
}

TEST(FontsRobustness, NoFontsAtAllGiveEmptyResultsAndOneLineSaysSo) {
  // A new process, so that fontconfig starts from the configuration given here. However many
  // texts are asked for, standard error gets exactly one line about it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckEverythingEmptyWithoutFonts(), testing::ExitedWithCode(0),
              "^paare: no usable font found: the game's texts are not shown\n$");
}

// Runs in a fresh process that sees only the given font files: "Ariel" must still find a face,
// name a file of the expected family, and draw ink. Exits with 0 when it did.
[[noreturn]] void CheckArielWithOnly(const std::vector<std::string>& files,
                                     const std::string& expected_file) {
  bool drawn = false;
  {
    const paare::test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "fonts");
    for (const std::string& file : files) {
      std::filesystem::copy_file(file,
                                 dir.path() / "fonts" / std::filesystem::path(file).filename());
    }
    const std::string conf = "<fontconfig><dir>" + (dir.path() / "fonts").string() +
                             "</dir><cachedir>" + (dir.path() / "cache").string() +
                             "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", dir.Write("fonts.conf", conf).c_str(), 1);
    const FontSpec font = Ariel(-16);
    const std::string found = Fonts::FontFile("Ariel", false, false);
    const auto run = Fonts::Render(font, "Paare");
    int ink = 0;
    for (const std::uint8_t c : run->coverage)
      ink += c > 128 ? 1 : 0;
    drawn = found.find(expected_file) != std::string::npos && run->width > 20 && ink > 20;
    Fonts::ClearCaches();
  }
  std::exit(drawn ? 0 : 3);
}

TEST(FontsRobustness, WithoutTheMappedFamiliesTextFallsBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::string serif = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
  if (!std::filesystem::exists(dejavu) || !std::filesystem::exists(serif)) {
    GTEST_SKIP() << "the fonts of this test are not installed (Debian packages fonts-dejavu-core "
                    "and fonts-liberation)";
  }
  // No Liberation Sans: DejaVu Sans stands in.
  // A face found is no reason to complain: standard error stays empty.
  EXPECT_EXIT(CheckArielWithOnly({dejavu, serif}, "DejaVuSans.ttf"), testing::ExitedWithCode(0),
              "^$");
  // Neither: whatever face the machine has.
  EXPECT_EXIT(CheckArielWithOnly({serif}, "LiberationSerif-Regular.ttf"),
              testing::ExitedWithCode(0), "^$");
}

}  // namespace
