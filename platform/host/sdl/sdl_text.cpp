// Text rendering through fontconfig (which font file stands in for a family name) and SDL_ttf
// (rasterising it). Everything here keeps process-wide caches and is meant to be used from one
// thread only: the game's, which owns the canvas.
//
// Sizes follow the form library's conventions:
// - a negative height is the em in pixels: the font is opened so its em is exactly that many
//   pixels, and its cell is whatever the font's ascent and descent make of it;
// - a positive height is the whole cell: the font is sized so that its cell matches, and the cell
//   of every run is exactly that many rows;
// - height 0 is taken as a cell of 13 pixels (the form library's default font).

#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <new>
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

// Fonts are opened at (size / kSubPixelSteps) pixels of em: SDL_ttf takes an integer point size
// and a resolution, and em = points * dpi / 72, so a resolution of 72 / kSubPixelSteps gives
// steps of 1 / kSubPixelSteps pixel.
constexpr int kSubPixelSteps = 9;
constexpr unsigned kSubPixelDpi = 72 / kSubPixelSteps;
// Opened fonts kept at most before all of them are closed and reopened on demand.
constexpr std::size_t kMaxOpenFonts = 64;

// The family that stands in for Arial (same metrics) and the one to try when it is missing.
constexpr const char* kArialStandIn = "Liberation Sans";
constexpr const char* kArialFallback = "DejaVu Sans";

const FcChar8* FcText(const char* text) {
  return reinterpret_cast<const FcChar8*>(text);
}

// A font file picked by fontconfig, and which of the asked styles it lacks so that SDL_ttf has to
// make them up.
struct Face {
  std::string file;
  int index = 0;
  bool fake_bold = false;
  bool fake_italic = false;
  bool has_family = false;  // whether the match is the family that was asked for
};

Face MatchFace(const char* family, bool bold, bool italic) {
  Face face;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return face;
  if (family != nullptr && *family != '\0') FcPatternAddString(pattern, FC_FAMILY, FcText(family));
  if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  if (italic) FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return face;

  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
    face.file = reinterpret_cast<const char*>(file);
  }
  int index = 0;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
    // The upper bits name an instance of a variable font, which SDL_ttf cannot select.
    face.index = index & 0xFFFF;
  }
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  face.fake_bold = bold && weight < FC_WEIGHT_DEMIBOLD;
  face.fake_italic = italic && slant == FC_SLANT_ROMAN;
  if (family != nullptr) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (FcStrCmpIgnoreCase(name, FcText(family)) == 0) {
        face.has_family = true;
        break;
      }
    }
  }
  FcPatternDestroy(match);
  return face;
}

// A font file mapped into memory, read-only: only the parts of it that SDL_ttf reads (the tables
// and the glyphs the game draws) are ever loaded, and from the system's file cache. Font files
// are replaced by installing a new file, not rewritten in place, so the mapping stays whole.
class FontFile {
 public:
  // Null when the file cannot be opened or is no regular, non-empty file.
  static std::unique_ptr<FontFile> Map(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::unique_ptr<FontFile> file;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        info.st_size <= INT_MAX) {
      const auto size = static_cast<std::size_t>(info.st_size);
      void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      const int error = errno;
      if (at != MAP_FAILED) file.reset(new FontFile(at, size));
      // No room for the mapping: a lack of memory, not of fonts.
      if (at == MAP_FAILED && error == ENOMEM) {
        close(fd);
        throw std::bad_alloc();
      }
    }
    close(fd);
    return file;
  }
  ~FontFile() { munmap(data_, size_); }
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  const void* data() const { return data_; }
  int size() const { return static_cast<int>(size_); }

 private:
  FontFile(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_;
  std::size_t size_;
};

// An opened font and the metrics of its cell (taken before underline or strikeout, which SDL_ttf
// may count into its height, are switched on).
struct OpenFont {
  TTF_Font* font = nullptr;
  int height = 0;
  int ascent = 0;
};

// What a FontSpec comes to: the font to draw with, the height of the cell and where the baseline
// is in it. font is null when nothing can be drawn.
struct Resolved {
  TTF_Font* font = nullptr;
  int cell = 0;
  int ascent = 0;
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

  std::string File(const std::string& family, bool bold, bool italic) {
    return LookUp(family, bold, italic).file;
  }

  void Clear() {
    runs_.Clear();
    CloseFonts();
    files_.clear();
    faces_.clear();
    fitted_.clear();
  }

 private:
  using FaceKey = std::tuple<std::string, bool, bool>;
  // (file, face index, size in sub-pixel steps, SDL_ttf style)
  using FontKey = std::tuple<std::string, int, int, int>;
  // (file, face index, cell height)
  using FitKey = std::tuple<std::string, int, int>;

  static bool TtfReady() {
    static const bool ready = TTF_Init() == 0;
    if (!ready) SayNoFont();
    return ready;
  }

  static bool FontconfigReady() {
    static const bool ready = FcInit() == FcTrue;
    return ready;
  }

  const Face& LookUp(const std::string& family, bool bold, bool italic) {
    FaceKey key{family, bold, italic};
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    Face face;
    if (FontconfigReady()) {
      if (SameName(family, "Ariel") || SameName(family, "Arial")) {
        // Liberation Sans has Arial's metrics, so texts measure as the game expects.
        face = MatchFace(kArialStandIn, bold, italic);
        if (!face.has_family) {
          Face fallback = MatchFace(kArialFallback, bold, italic);
          if (fallback.has_family || face.file.empty()) face = std::move(fallback);
        }
      } else {
        face = MatchFace(family.c_str(), bold, italic);
      }
    }
    if (face.file.empty()) SayNoFont();
    return faces_.emplace(std::move(key), std::move(face)).first->second;
  }

  // The font file, mapped once: SDL_ttf would otherwise read the file glyph by glyph, a seek and
  // a read each, for every size it is opened at. Null when it cannot be read.
  const FontFile* FileBytes(const std::string& file) {
    if (auto it = files_.find(file); it != files_.end()) return it->second.get();
    return files_.emplace(file, FontFile::Map(file)).first->second.get();
  }

  TTF_Font* OpenAt(const Face& face, int steps) {
    const FontFile* bytes = FileBytes(face.file);
    SDL_RWops* stream =
        bytes != nullptr ? SDL_RWFromConstMem(bytes->data(), bytes->size()) : nullptr;
    TTF_Font* font = stream != nullptr ? TTF_OpenFontIndexDPIRW(stream, 1, steps, face.index,
                                                                kSubPixelDpi, kSubPixelDpi)
                                       : nullptr;
    if (font == nullptr && SDL_strcmp(SDL_GetError(), "Out of memory") == 0) throw std::bad_alloc();
    if (font == nullptr) SayNoFont();
    return font;
  }

  // The largest size (in sub-pixel steps of em) whose cell is `cell` pixels. The font's height
  // follows the fractional size (TrueType fonts may still draw their glyphs at the nearest whole
  // pixel em), so steps of a ninth of a pixel meet every cell height of ordinary fonts. Should a
  // font skip the cell all the same, the next larger size is taken when its ascent and descent
  // fit in the cell (only the rounding of their sum overshoots), else the smaller one.
  // 0 when the font cannot be opened.
  int FitCell(const Face& face, int cell) {
    FitKey key{face.file, face.index, cell};
    if (auto it = fitted_.find(key); it != fitted_.end()) return it->second;

    constexpr int kReferenceEm = 256;
    TTF_Font* probe = OpenAt(face, kReferenceEm * kSubPixelSteps);
    if (probe == nullptr) return fitted_[key] = 0;
    const int reference_height = std::max(1, TTF_FontHeight(probe));
    auto height_at = [&](int steps) {
      if (TTF_SetFontSizeDPI(probe, steps, kSubPixelDpi, kSubPixelDpi) != 0) return cell + 1;
      return TTF_FontHeight(probe);
    };

    // Estimate from the font's own cell-to-em ratio, then bracket: height(lo) <= cell < height(hi).
    const int max_steps = kMaxPixelSize * kSubPixelSteps * 2;
    const int estimate = std::clamp(static_cast<int>(static_cast<long long>(cell) * kReferenceEm *
                                                     kSubPixelSteps / reference_height),
                                    1, max_steps);
    const int window = 2 * kSubPixelSteps;
    int lo = std::max(1, estimate - window);
    while (lo > 1 && height_at(lo) > cell)
      lo = std::max(1, lo - window);
    int hi = std::min(max_steps, estimate + window);
    while (hi < max_steps && height_at(hi) <= cell)
      hi = std::min(max_steps, hi + window);
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      (height_at(mid) <= cell ? lo : hi) = mid;
    }

    int steps = lo;
    if (height_at(lo) != cell) {
      height_at(hi);
      if (TTF_FontAscent(probe) - TTF_FontDescent(probe) <= cell) steps = hi;
    }
    TTF_CloseFont(probe);
    return fitted_[key] = steps;
  }

  const OpenFont* Open(const Face& face, int steps, int style) {
    FontKey key{face.file, face.index, steps, style};
    if (auto it = fonts_.find(key); it != fonts_.end()) return &it->second;
    if (fonts_.size() >= kMaxOpenFonts) CloseFonts();
    OpenFont open;
    open.font = OpenAt(face, steps);
    if (open.font != nullptr) {
      open.height = TTF_FontHeight(open.font);
      open.ascent = TTF_FontAscent(open.font);
      TTF_SetFontStyle(open.font, style);
    }
    return &fonts_.emplace(std::move(key), open).first->second;
  }

  void CloseFonts() {
    resolved_.clear();
    for (auto& [key, open] : fonts_) {
      if (open.font != nullptr) TTF_CloseFont(open.font);
    }
    fonts_.clear();
  }

  const Resolved& Resolve(const FontSpec& spec) {
    if (auto it = resolved_.find(spec); it != resolved_.end()) return it->second;
    Resolved resolved;
    const Face& face = LookUp(spec.name, spec.bold, spec.italic);
    if (TtfReady() && !face.file.empty()) {
      const int height = spec.height == 0 ? kDefaultCellHeight : spec.height;
      const bool em_given = height < 0;
      const int pixels = em_given ? (height < -kMaxPixelSize ? kMaxPixelSize : -height)
                                  : std::min(height, kMaxPixelSize);
      const int steps = em_given ? pixels * kSubPixelSteps : FitCell(face, pixels);
      int style = TTF_STYLE_NORMAL;
      if (face.fake_bold) style |= TTF_STYLE_BOLD;
      if (face.fake_italic) style |= TTF_STYLE_ITALIC;
      if (spec.underline) style |= TTF_STYLE_UNDERLINE;
      if (spec.strikeout) style |= TTF_STYLE_STRIKETHROUGH;
      const OpenFont* open = steps > 0 ? Open(face, steps, style) : nullptr;
      if (open != nullptr && open->font != nullptr) {
        resolved.font = open->font;
        resolved.ascent = open->ascent;
        resolved.cell = em_given ? open->height : pixels;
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
    if (resolved.font == nullptr) return 0;
    const std::string utf8 = Cp1252ToUtf8(entry.text);
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(resolved.font, utf8.c_str(), &width, &height) != 0) return 0;
    return std::max(0, width);
  }

  // How far above the cell SDL_ttf starts its surface: it grows the surface upwards when a glyph
  // reaches higher than the font's ascent (capital letters with accents, at some sizes).
  static int Overshoot(TTF_Font* font, int ascent, std::string_view utf8) {
    int top = ascent;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto lead = static_cast<unsigned char>(utf8[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      std::uint32_t code = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
      for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
        code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
      }
      i += length;
      int maxy = 0;
      if (TTF_GlyphMetrics32(font, code, nullptr, nullptr, nullptr, &maxy, nullptr) == 0) {
        top = std::max(top, maxy);
      }
    }
    return top - ascent;
  }

  std::shared_ptr<const TextRun> Rasterise(const RunEntry& entry) {
    auto run = std::make_shared<TextRun>();
    if (entry.width <= 0) return run;
    const Resolved& resolved = Resolve(entry.font);
    if (resolved.font == nullptr || resolved.cell <= 0) return run;

    run->width = entry.width;
    run->height = resolved.cell;
    run->coverage.assign(static_cast<std::size_t>(run->width) * run->height, 0);

    const std::string utf8 = Cp1252ToUtf8(entry.text);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(resolved.font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return run;
    if (surface->format->BytesPerPixel == 4 && surface->format->Amask != 0 &&
        SDL_LockSurface(surface) == 0) {
      // The surface's top row lies `skip` rows above the cell's when a glyph overshoots the ascent.
      const int skip = surface->h > TTF_FontHeight(resolved.font)
                           ? Overshoot(resolved.font, resolved.ascent, utf8)
                           : 0;
      const int rows = std::min(run->height, surface->h - skip);
      const int columns = std::min(run->width, surface->w);
      const Uint32 mask = surface->format->Amask;
      const Uint8 shift = surface->format->Ashift;
      const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
      for (int y = 0; y < rows; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            pixels + static_cast<std::ptrdiff_t>(y + skip) * surface->pitch);
        std::uint8_t* out = run->coverage.data() + static_cast<std::ptrdiff_t>(y) * run->width;
        for (int x = 0; x < columns; ++x) {
          out[x] = static_cast<std::uint8_t>((row[x] & mask) >> shift);
        }
      }
      SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    FindInk(*run);
    return run;
  }

  // Font files by path, kept until the caches are cleared (every font opened from them is
  // closed first).
  std::map<std::string, std::unique_ptr<FontFile>> files_;
  std::map<FaceKey, Face> faces_;
  std::map<FitKey, int> fitted_;
  std::map<FontKey, OpenFont> fonts_;
  std::unordered_map<FontSpec, Resolved, SpecHash> resolved_;
  RunCache runs_{kMaxRuns};
};

// Never destroyed, so that nothing that draws during shutdown finds it gone; the fonts it holds
// are the process's until it ends or ClearCaches() closes them.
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

std::string Fonts::FontFile(const std::string& family, bool bold, bool italic) {
  return Cache().File(family, bold, italic);
}

void Fonts::ClearCaches() {
  Cache().Clear();
}

}  // namespace host
