// Text rendering through GDI: fonts made with CreateFont, measured with GetTextExtentPoint32 and
// drawn white on black with TextOut into a 32-bit DIB section, whose green channel is the
// coverage. Everything here keeps process-wide caches behind one lock; the game uses it from its
// one thread, which owns the canvas.
//
// Sizes follow the form library's conventions, which are GDI's own: a negative height is the em
// in pixels, a positive one the whole cell (ascent + descent), so both go to CreateFont as they
// are. Height 0 is taken as a cell of 13 pixels (the form library's default font).
//
// Text is drawn antialiased (ANTIALIASED_QUALITY: grey levels, never ClearType's coloured
// fringes, since the coverage is one channel), as the Linux build draws it, so that the game's
// texts look alike on both systems.
//
// The game's strings are Windows-1252 bytes. They are turned into UTF-16 and drawn with the wide
// functions, so that a machine whose ANSI code page is another one still shows the same letters.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/host/codepage.h"
#include "platform/host/text.h"
#include "platform/host/text_runs.h"

namespace host {
namespace {

// The cache of runs, the size conventions and the names both renderers share.
using namespace text;

// Fonts kept at most before all of them are deleted and made again on demand.
constexpr std::size_t kMaxFonts = 64;
// The em at which a family's face is looked up; any size would do.
constexpr int kProbeHeight = -16;

// The faces that stand in for Arial, in order, where the machine has no Arial (Wine has none of
// its own): Liberation Sans has Arial's metrics, DejaVu Sans is near enough.
constexpr const char* kArialFaces[] = {"Arial", "Liberation Sans", "DejaVu Sans"};

std::wstring Wide(std::string_view cp1252) {
  const std::string utf8 = Cp1252ToUtf8(cp1252);
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  }
  return wide;
}

// A font made for a FontSpec, and the metrics of its cell.
struct MadeFont {
  HFONT font = nullptr;
  int height = 0;  // tmHeight
};

// What a FontSpec comes to: the font to draw with and the height of the cell. font is null when
// nothing can be drawn.
struct Resolved {
  HFONT font = nullptr;
  int cell = 0;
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

  std::string Face(const std::string& family, bool bold, bool italic) {
    return LookUp(family, bold, italic);
  }

  void Clear() {
    runs_.Clear();
    DeleteFonts();
    faces_.clear();
  }

 private:
  using FaceKey = std::tuple<std::string, bool, bool>;
  // (face, height, bold, italic, underline, strikeout)
  using FontKey = std::tuple<std::string, int, bool, bool, bool, bool>;

  // The memory device context everything is measured and drawn in; null when GDI has none.
  HDC Context() {
    if (context_ == nullptr) {
      context_ = CreateCompatibleDC(nullptr);
      if (context_ != nullptr) {
        SetMapMode(context_, MM_TEXT);
        SetTextAlign(context_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
        SetBkMode(context_, TRANSPARENT);
        SetTextColor(context_, RGB(255, 255, 255));
      }
    }
    return context_;
  }

  static HFONT Create(const std::string& face, int height, bool bold, bool italic, bool underline,
                      bool strikeout) {
    return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE,
                       underline ? TRUE : FALSE, strikeout ? TRUE : FALSE, ANSI_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.empty() ? nullptr : face.c_str());
  }

  // The face GDI selects for a family name; empty when it selects none.
  std::string SelectedFace(const std::string& family, bool bold, bool italic) {
    HDC dc = Context();
    if (dc == nullptr) return {};
    HFONT font = Create(family, kProbeHeight, bold, italic, false, false);
    if (font == nullptr) return {};
    const HGDIOBJ old = SelectObject(dc, font);
    char name[LF_FACESIZE] = {};
    const int length = GetTextFaceA(dc, LF_FACESIZE, name);
    SelectObject(dc, old);
    DeleteObject(font);
    return length > 0 ? std::string(name) : std::string();
  }

  const std::string& LookUp(const std::string& family, bool bold, bool italic) {
    FaceKey key{family, bold, italic};
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    std::string face;
    if (SameName(family, "Ariel") || SameName(family, "Arial")) {
      for (const char* candidate : kArialFaces) {
        const std::string selected = SelectedFace(candidate, bold, italic);
        if (SameName(selected, candidate)) {
          face = selected;
          break;
        }
      }
      if (face.empty()) face = SelectedFace("Arial", bold, italic);  // whatever GDI offers
    } else {
      face = SelectedFace(family, bold, italic);
    }
    if (face.empty()) SayNoFont();
    return faces_.emplace(std::move(key), std::move(face)).first->second;
  }

  const MadeFont& Make(const std::string& face, int height, const FontSpec& spec) {
    FontKey key{face, height, spec.bold, spec.italic, spec.underline, spec.strikeout};
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (fonts_.size() >= kMaxFonts) DeleteFonts();
    MadeFont made;
    HDC dc = Context();
    made.font = dc != nullptr
                    ? Create(face, height, spec.bold, spec.italic, spec.underline, spec.strikeout)
                    : nullptr;
    if (made.font != nullptr) {
      const HGDIOBJ old = SelectObject(dc, made.font);
      TEXTMETRICW metrics{};
      if (GetTextMetricsW(dc, &metrics)) made.height = metrics.tmHeight;
      SelectObject(dc, old);
    }
    if (made.font == nullptr || made.height <= 0) SayNoFont();
    return fonts_.emplace(std::move(key), made).first->second;
  }

  void DeleteFonts() {
    resolved_.clear();
    for (auto& [key, made] : fonts_) {
      if (made.font != nullptr) DeleteObject(made.font);
    }
    fonts_.clear();
  }

  const Resolved& Resolve(const FontSpec& spec) {
    if (auto it = resolved_.find(spec); it != resolved_.end()) return it->second;
    Resolved resolved;
    const std::string& face = LookUp(spec.name, spec.bold, spec.italic);
    if (!face.empty()) {
      const int asked = spec.height == 0 ? kDefaultCellHeight : spec.height;
      const int height = std::clamp(asked, -kMaxPixelSize, kMaxPixelSize);
      const MadeFont& made = Make(face, height, spec);
      if (made.font != nullptr && made.height > 0) {
        resolved.font = made.font;
        // A positive height is the cell, exactly, even where the rounding of the font's ascent
        // and descent makes its own height a pixel more.
        resolved.cell = height > 0 ? height : made.height;
      }
    }
    return resolved_.emplace(spec, resolved).first->second;
  }

  RunEntry& Entry(const FontSpec& font, std::string_view text) {
    return runs_.Entry(font, text, [this](const RunEntry& entry) { return Measure(entry); });
  }

  int Measure(const RunEntry& entry) {
    if (entry.text.empty()) return 0;
    const Resolved& resolved = Resolve(entry.font);
    HDC dc = Context();
    if (resolved.font == nullptr || dc == nullptr) return 0;
    const std::wstring wide = Wide(entry.text);
    const HGDIOBJ old = SelectObject(dc, resolved.font);
    SIZE size{};
    const BOOL measured =
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    return measured ? std::max(0, static_cast<int>(size.cx)) : 0;
  }

  std::shared_ptr<const TextRun> Rasterise(const RunEntry& entry) {
    auto run = std::make_shared<TextRun>();
    if (entry.width <= 0) return run;
    const Resolved& resolved = Resolve(entry.font);
    HDC dc = Context();
    if (resolved.font == nullptr || resolved.cell <= 0 || dc == nullptr) return run;

    run->width = entry.width;
    run->height = resolved.cell;
    run->coverage.assign(static_cast<std::size_t>(run->width) * run->height, 0);

    // A top-down 32-bit section exactly the cell's size: what falls outside is cut off.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = run->width;
    info.bmiHeader.biHeight = -run->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr || bits == nullptr) {
      if (section != nullptr) DeleteObject(section);
      return run;
    }
    const std::size_t pixels = run->coverage.size();
    std::memset(bits, 0, pixels * sizeof(std::uint32_t));
    const HGDIOBJ old_bitmap = SelectObject(dc, section);
    const HGDIOBJ old_font = SelectObject(dc, resolved.font);
    const std::wstring wide = Wide(entry.text);
    const BOOL drawn = TextOutW(dc, 0, 0, wide.c_str(), static_cast<int>(wide.size()));
    GdiFlush();
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    if (drawn) {
      const auto* words = static_cast<const std::uint32_t*>(bits);
      for (std::size_t i = 0; i < pixels; ++i) {
        run->coverage[i] = static_cast<std::uint8_t>(words[i] >> 8);  // green
      }
    }
    DeleteObject(section);

    FindInk(*run);
    return run;
  }

  HDC context_ = nullptr;
  std::map<FaceKey, std::string> faces_;
  std::map<FontKey, MadeFont> fonts_;
  std::unordered_map<FontSpec, Resolved, SpecHash> resolved_;
  RunCache runs_{kMaxRuns};
};

// Never destroyed, so that nothing that draws during shutdown finds it gone; the fonts it holds
// are the process's until it ends or ClearCaches() deletes them.
TextCache& Cache() {
  static TextCache* cache = new TextCache;
  return *cache;
}

std::mutex& CacheLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

}  // namespace

int Fonts::TextWidth(const FontSpec& font, std::string_view text) {
  if (text.empty()) return 0;
  const std::lock_guard<std::mutex> hold(CacheLock());
  return Cache().Width(font, text);
}

int Fonts::CellHeight(const FontSpec& font) {
  const std::lock_guard<std::mutex> hold(CacheLock());
  return Cache().Cell(font);
}

std::shared_ptr<const TextRun> Fonts::Render(const FontSpec& font, std::string_view text) {
  if (text.empty()) {
    static const auto empty = std::make_shared<const TextRun>();
    return empty;
  }
  const std::lock_guard<std::mutex> hold(CacheLock());
  return Cache().Render(font, text);
}

std::string Fonts::FontFile(const std::string& family, bool bold, bool italic) {
  const std::lock_guard<std::mutex> hold(CacheLock());
  return Cache().Face(family, bold, italic);
}

void Fonts::ClearCaches() {
  const std::lock_guard<std::mutex> hold(CacheLock());
  Cache().Clear();
}

}  // namespace host
