// What the Windows text rendering (GDI) does beyond what every system's does: which faces stand in
// for the game's families, and that sizes and widths are GDI's own.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/host/text.h"

namespace {

using host::Fonts;
using host::FontSpec;

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

FontSpec Ariel(int height, bool bold = false) {
  FontSpec font;
  font.name = "Ariel";
  font.height = height;
  font.bold = bold;
  return font;
}

// The face GDI itself selects for a name, and its metrics and the width of a text in it.
struct GdiFont {
  std::string face;
  int cell = 0;
  int width = 0;
};

GdiFont AskGdi(const std::string& name, int height, bool bold, const std::string& text) {
  GdiFont result;
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, name.c_str());
  const HGDIOBJ old = SelectObject(dc, font);
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc, LF_FACESIZE, face);
  result.face = face;
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  result.cell = metrics.tmHeight;
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  result.width = size.cx;
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return result;
}

// "Ariel" (and "Arial") is Arial in every style. Wine has no Arial of its own: there the face
// with Arial's metrics stands in.
TEST(FontsLookup, ArielAndArialAreArialInEveryStyle) {
  const std::string arial = AskGdi("Arial", -16, false, "").face;
  const bool has_arial = arial == "Arial";
  if (!has_arial) {
    ASSERT_TRUE(UnderWine()) << "GDI gives " << arial << " for Arial";
  }
  const std::string expected = has_arial ? "Arial" : "Liberation Sans";
  struct Case {
    const char* family;
    bool bold;
    bool italic;
  };
  const Case cases[] = {{"Ariel", false, false}, {"Ariel", true, false},  {"Ariel", false, true},
                        {"Ariel", true, true},   {"Arial", false, false}, {"ARIEL", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
    EXPECT_EQ(Fonts::FontFile(c.family, c.bold, c.italic), expected);
  }
}

// Other names go through GDI's own font mapping: the face is the one GDI selects for the name.
TEST(FontsLookup, OtherFamiliesAreWhatGdiSelects) {
  for (const char* family : {"MS Sans Serif", "Courier New", "No Such Family Qx"}) {
    SCOPED_TRACE(family);
    EXPECT_EQ(Fonts::FontFile(family, false, false), AskGdi(family, -16, false, "").face);
  }
}

// The height of a FontSpec is GDI's own: the cell and the width of a text are those of the font
// CreateFont makes of the same height. 6, 12 and 14 points at 96 dpi are 8, 16 and 19 pixels of
// em; positive heights are the cell.
TEST(FontsSize, HeightsAndWidthsAreGdis) {
  const std::string text = "H I G H S C O R E 0123456789";
  const std::string face = Fonts::FontFile("Ariel", false, false);
  for (const int height : {-8, -11, -16, -19, 13, 20, 28, 48}) {
    for (const bool bold : {false, true}) {
      SCOPED_TRACE(std::to_string(height) + (bold ? " bold" : ""));
      const GdiFont gdi = AskGdi(face, height, bold, text);
      EXPECT_EQ(Fonts::CellHeight(Ariel(height, bold)), height > 0 ? height : gdi.cell);
      EXPECT_EQ(Fonts::TextWidth(Ariel(height, bold), text), gdi.width);
    }
  }
  // Height 0 is a cell of 13 pixels.
  EXPECT_EQ(Fonts::CellHeight(Ariel(0)), 13);
  EXPECT_EQ(Fonts::TextWidth(Ariel(0), text), AskGdi(face, 13, false, text).width);
}

// The game's strings are Windows-1252 bytes whatever the machine's code page: the umlauts and the
// euro sign measure as those letters do.
TEST(FontsWidth, Windows1252BytesAreThoseLetters) {
  const std::string face = Fonts::FontFile("Ariel", false, false);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontA(-19, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  const HGDIOBJ old = SelectObject(dc, font);
  const wchar_t letters[] = L"\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u20AC";
  SIZE size{};
  GetTextExtentPoint32W(dc, letters, 8, &size);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  EXPECT_EQ(Fonts::TextWidth(Ariel(-19), "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\x80"), size.cx);
}

}  // namespace
