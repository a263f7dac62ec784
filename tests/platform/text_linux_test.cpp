// What the Linux text rendering (fontconfig and SDL_ttf) does beyond what every system's does:
// which font files stand in for the game's families, and what happens without them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/text.h"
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

// The first row with ink of at least `threshold`, or -1.
int TopInkRow(const TextRun& run, int threshold) {
  for (int y = 0; y < run.height; ++y) {
    for (int x = 0; x < run.width; ++x) {
      if (run.coverage[static_cast<std::size_t>(y * run.width + x)] >= threshold) return y;
    }
  }
  return -1;
}

// SDL_ttf's cell at 8 pixels of em leaves room for the accents above the capitals.
TEST(FontsRender, AccentsOfTheSmallestSizeAreDrawn) {
  const auto plain = Fonts::Render(Ariel(-8), "E");
  for (const char* accented : {"\xC9", "\xCA", "\xC5", "\xDD", "\x8A"}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(*accented)));
    EXPECT_LT(TopInkRow(*Fonts::Render(Ariel(-8), accented), 64), TopInkRow(*plain, 64));
  }
}

TEST(FontsLookup, OtherFamiliesAreFilesOfTheMachine) {
  for (const char* family : {"MS Sans Serif", "No Such Family Qx", ""}) {
    SCOPED_TRACE(family);
    const std::string file = Fonts::FontFile(family, false, false);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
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
