/*
 * Draws lines, rectangles, pictures and text in software, straight into the 24-bit pixels of a
 * host image. A drawing method first asks Target for the image and does nothing when there is
 * none, then clips its work to the image bounds before it writes. Picture copies go through Blit,
 * and outlines go through LineTo, which combines colours by pen mode. LineTo, MoveTo and TextOut
 * share one pen position, so the order of those calls decides where the next line starts.
 */
#include <algorithm>
#include <cstdlib>

#include "platform/host/text.h"
#include "platform/vcl/graphics.h"
#include "platform/win/gdi.h"

namespace {

bool Inside(const host::Image& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width && y < image.height;
}

// Combines one source pixel with the pixel beneath it. The inverting modes mask with 0xFFFFFF
// because ~ would also set the unused top byte. Any mode not listed, the plain copy included,
// yields the source.
std::uint32_t Raster(int mode, std::uint32_t source, std::uint32_t dest) {
  switch (mode) {
    case cmBlackness:
      return 0;
    case cmWhiteness:
      return 0xFFFFFF;
    case cmDstInvert:
      return ~dest & 0xFFFFFF;
    case cmSrcInvert:
      return (source ^ dest) & 0xFFFFFF;
    case cmSrcAnd:
      return source & dest;
    case cmSrcPaint:
      return source | dest;
    default:
      return source;
  }
}

std::uint32_t PenPixel(TPenMode mode, std::uint32_t pen, std::uint32_t dest) {
  switch (mode) {
    case pmBlack:
      return 0;
    case pmWhite:
      return 0xFFFFFF;
    case pmNop:
      return dest;
    case pmNot:
      return ~dest & 0xFFFFFF;
    case pmNotCopy:
      return ~pen & 0xFFFFFF;
    case pmXor:
      return (pen ^ dest) & 0xFFFFFF;
    default:
      return pen;
  }
}

// Ink laid over a pixel with the given coverage (0 to 255), each channel rounded to the nearest:
// (ink * coverage + under * (255 - coverage) + 127) / 255. Red and blue are worked out together in
// the two halves of one word, green on its own; the division by 255 is done as
// (v + 1 + (v >> 8)) >> 8, which is exact for every value that can occur here (full coverage
// gives the ink itself). No branch, so that the compiler can blend several pixels at once.
inline std::uint32_t Blend(std::uint32_t ink, std::uint32_t under, std::uint32_t coverage) {
  const std::uint32_t a = coverage;
  const std::uint32_t b = 255 - a;
  // Each half holds at most 255 * 255 + 127 = 65152, which fits in 16 bits, so blue never carries
  // into red and red never leaves the word. The constant adds 127 to both halves at once.
  std::uint32_t red_blue = (ink & 0xFF00FFu) * a + (under & 0xFF00FFu) * b + 0x7F007Fu;
  // For ink 255 over 0 at coverage 128, v is 32640 + 127 = 32767, and (32767 + 1 + 127) >> 8 gives
  // 128. The inner mask keeps red's low bits from leaking into the blue half.
  red_blue = ((red_blue + ((red_blue >> 8) & 0xFF00FFu) + 0x10001u) >> 8) & 0xFF00FFu;
  std::uint32_t green = (ink & 0xFF00u) * a + (under & 0xFF00u) * b + 0x7F00u;
  // Green stays shifted up by 8 throughout, so v >> 8 is taken as a shift by 16 and moved back,
  // and the final shift leaves the result in green's own byte.
  green = ((green + 0x100u + ((green >> 16) << 8)) >> 8) & 0xFF00u;
  return red_blue | green;
}

// Pen modes whose result does not depend on how often a pixel is drawn over.
bool Idempotent(TPenMode mode) {
  // Drawing twice with either of these modes restores the old pixel, so LineTo may merge a line's
  // overlapping pen squares into one rectangle only for the others.
  return mode != pmNot && mode != pmXor;
}

// Copies the source rectangle of one picture into the destination rectangle of another,
// nearest-neighbour when the sizes differ. Pixels that fall outside either picture are skipped.
void Blit(host::Image& dest, const TRect& d, const host::Image& source, const TRect& s, int mode) {
  const int dw = d.Width();
  const int dh = d.Height();
  const int sw = s.Width();
  const int sh = s.Height();
  // An empty or reversed rectangle draws nothing; there is no mirroring. This also keeps zero out
  // of the divisions by dh and dw below.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  const int x0 = std::max(d.Left, 0);
  const int x1 = std::min(d.Right, dest.width);
  const int y0 = std::max(d.Top, 0);
  const int y1 = std::min(d.Bottom, dest.height);
  const bool same_size = dw == sw && dh == sh;
  for (int y = y0; y < y1; ++y) {
    // The offset is taken from d.Top, not from the clipped y0, so clipping doesn't shift the
    // picture. Stretching 2 rows to 4 reads source rows 0, 0, 1, 1. The product is formed in 64
    // bits so that large sizes can't overflow it.
    const int sy =
        s.Top +
        (same_size ? y - d.Top : static_cast<int>(static_cast<std::int64_t>(y - d.Top) * sh / dh));
    if (sy < 0 || sy >= source.height) continue;
    std::uint32_t* out = &dest.pixels[static_cast<std::size_t>(y) * dest.width];
    const std::uint32_t* in = &source.pixels[static_cast<std::size_t>(sy) * source.width];
    if (same_size && mode == cmSrcCopy) {
      // The common case, a plain copy of whole rows.
      const int sx0 = s.Left + (x0 - d.Left);
      // Trims the columns that the source lacks. With x0 = 10 and sx0 = -3, first becomes 13 and
      // reading starts at source column 0.
      const int first = std::max(x0, x0 + (0 - sx0));
      const int last = std::min(x1, x0 + (source.width - sx0));
      if (first < last) std::copy_n(in + (sx0 + (first - x0)), last - first, out + first);
      continue;
    }
    for (int x = x0; x < x1; ++x) {
      const int sx =
          s.Left + (same_size ? x - d.Left
                              : static_cast<int>(static_cast<std::int64_t>(x - d.Left) * sw / dw));
      if (sx < 0 || sx >= source.width) continue;
      out[x] = Raster(mode, in[sx], out[x]);
    }
  }
}

// Colour is not part of the spec: it doesn't affect the rendered coverage, and TextOut applies it
// while blending.
host::FontSpec SpecOf(const TFont& font) {
  host::FontSpec spec;
  spec.name = font.Name();
  spec.height = font.Height();
  spec.bold = font.Style().Contains(fsBold);
  spec.italic = font.Style().Contains(fsItalic);
  spec.underline = font.Style().Contains(fsUnderline);
  spec.strikeout = font.Style().Contains(fsStrikeOut);
  return spec;
}

}  // namespace

TCanvas::TCanvas() : Pen(new TPen), Brush(new TBrush), Font(new TFont) {}

TCanvas::~TCanvas() {
  delete Pen;
  delete Brush;
  delete Font;
}

host::Image* TCanvas::Target() const {
  if (handle_ == nullptr) return nullptr;
  // The hook runs on every call and before target is read, so an image it puts in place or
  // replaces is the one returned.
  if (handle_->prepare != nullptr) handle_->prepare(handle_->owner);
  return handle_->target;
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic) {
  host::Image* target = Target();
  if (target == nullptr || graphic == nullptr || graphic->Empty()) return;
  const host::Image& picture = graphic->Picture();
  Blit(*target, TRect(x, y, x + picture.width, y + picture.height), picture,
       TRect(0, 0, picture.width, picture.height), cmSrcCopy);
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic* graphic) {
  host::Image* target = Target();
  if (target == nullptr || graphic == nullptr || graphic->Empty()) return;
  const host::Image& picture = graphic->Picture();
  Blit(*target, rect, picture, TRect(0, 0, picture.width, picture.height), cmSrcCopy);
}

// Unlike Draw and StretchDraw, which always copy plainly, this honours copy_mode_.
void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& source_rect) {
  host::Image* target = Target();
  const host::Image* from = source != nullptr ? source->Target() : nullptr;
  if (target == nullptr || from == nullptr) return;
  if (from == target) {
    // Copying within one picture: read from a snapshot so overlapping areas come out right.
    const host::Image snapshot = *from;
    Blit(*target, dest, snapshot, source_rect, copy_mode_);
    return;
  }
  Blit(*target, dest, *from, source_rect, copy_mode_);
}

void TCanvas::MoveTo(int x, int y) {
  pen_pos_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
  host::Image* target = Target();
  const TPoint from = pen_pos_;
  // The position moves even when nothing is drawn, so a chain of LineTo calls keeps its shape with
  // a clear pen or no target.
  pen_pos_ = {x, y};
  if (target == nullptr || Pen->Style() == psClear) return;
  const int width = std::max(Pen->Width(), 1);
  const std::uint32_t ink = ColorToXrgb(Pen->Color());
  const TPenMode mode = Pen->Mode();
  // Stamps the pen's square around a point, clipped to the image. Width 3 at px = 10 covers
  // columns 9 to 11; width 2 covers 9 and 10.
  auto plot = [&](int px, int py) {
    const int left = px - width / 2;
    const int top = py - width / 2;
    for (int yy = std::max(top, 0); yy < std::min(top + width, target->height); ++yy) {
      for (int xx = std::max(left, 0); xx < std::min(left + width, target->width); ++xx) {
        std::uint32_t& pixel = target->At(xx, yy);
        pixel = PenPixel(mode, ink, pixel);
      }
    }
  };
  if ((from.X == x || from.Y == y) && Idempotent(mode)) {
    // A straight line across or down covers one rectangle: the pen's square at every point from
    // the pen position to (x, y), the last point only with a wide pen.
    int x0 = std::min(from.X, x);
    int x1 = std::max(from.X, x);
    int y0 = std::min(from.Y, y);
    int y1 = std::max(from.Y, y);
    // A thin line leaves out its end point, whichever way it runs: from x = 5 to 9 it covers 5 to
    // 8, and from 9 to 5 it covers 9 to 6. A line of no length draws nothing.
    if (width == 1) {
      if (from.X == x && from.Y == y) return;
      if (from.Y == y) {
        (x > from.X ? x1 : x0) += x > from.X ? -1 : 1;
      } else {
        (y > from.Y ? y1 : y0) += y > from.Y ? -1 : 1;
      }
    }
    const int half = width / 2;
    const int left = std::max(x0 - half, 0);
    // The right edge is exclusive. Width 3 over points 5 to 9 gives left 4 and right 11, so
    // columns 4 to 10.
    const int right = std::min(x1 - half + width, target->width);
    for (int yy = std::max(y0 - half, 0); yy < std::min(y1 - half + width, target->height); ++yy) {
      for (int xx = left; xx < right; ++xx) {
        std::uint32_t& pixel = target->At(xx, yy);
        pixel = PenPixel(mode, ink, pixel);
      }
    }
    return;
  }
  // Bresenham from the pen position towards (x, y).
  int px = from.X;
  int py = from.Y;
  // dx is kept positive and dy negative, so a single error term serves every slope and direction.
  const int dx = std::abs(x - px);
  const int dy = -std::abs(y - py);
  const int sx = px < x ? 1 : -1;
  const int sy = py < y ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    if (px == x && py == y) {
      if (width > 1) plot(px, py);
      break;
    }
    plot(px, py);
    // Both tests use the error from before the step, so one pass can move in x and y together.
    // From (0, 0) to (4, 2) this plots (0, 0), (1, 1), (2, 1) and (3, 2).
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      px += sx;
    }
    if (twice <= dx) {
      error += dx;
      py += sy;
    }
  }
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  host::Image* target = Target();
  if (target == nullptr) return;
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
  const int top = std::min(y1, y2);
  const int bottom = std::max(y1, y2);
  // The corners may come in any order, and right and bottom lie just outside the shape. They are
  // sorted first because FillRect draws nothing for a reversed rectangle.
  if (right - left < 1 || bottom - top < 1) return;
  if (Brush->Style() != bsClear) FillRect(TRect(left, top, right, bottom));
  if (Pen->Style() == psClear) return;
  // The outline runs along the outermost pixels of the filled area; a wide pen spreads around it.
  const TPoint saved = pen_pos_;
  // Each side omits its end, which the next side draws as its start. So a thin outline at least
  // two pixels wide and high touches each pixel once, which pmXor needs to leave no gaps at the
  // corners.
  MoveTo(left, top);
  LineTo(right - 1, top);
  LineTo(right - 1, bottom - 1);
  LineTo(left, bottom - 1);
  LineTo(left, top);
  pen_pos_ = saved;
}

// Only the brush colour counts here, not its style; Rectangle and TextOut check for bsClear before
// they call.
void TCanvas::FillRect(const TRect& rect) {
  host::Image* target = Target();
  if (target == nullptr) return;
  const std::uint32_t fill = ColorToXrgb(Brush->Color());
  const int x0 = std::max(rect.Left, 0);
  const int x1 = std::min(rect.Right, target->width);
  for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, target->height); ++y) {
    // The test must come before At, since a rectangle wholly to one side of the image leaves x0 at
    // or beyond x1.
    if (x0 < x1) std::fill(&target->At(x0, y), &target->At(x0, y) + (x1 - x0), fill);
  }
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  host::Image* target = Target();
  if (target == nullptr) return;
  const auto run = host::Fonts::Render(SpecOf(*Font), text);
  if (Brush->Style() != bsClear && run->width > 0) {
    FillRect(TRect(x, y, x + run->width, y + run->height));
  }
  const std::uint32_t ink = ColorToXrgb(Font->Color());
  // The visible part in columns of the text, not of the image: x = -5 gives first = 5, and x = 90
  // on an image 100 wide gives last = 10 at most. This keeps x + col inside the row below.
  const int first = std::max(0, -x);
  const int last = std::min(run->width, target->width - x);
  for (const host::TextRun::Ink& ink_run : run->ink) {
    const int ty = y + ink_run.row;
    if (ty < 0 || ty >= target->height) continue;
    const int begin = std::max(ink_run.column, first);
    const int end = std::min(ink_run.column + ink_run.length, last);
    const std::uint8_t* coverage =
        &run->coverage[static_cast<std::size_t>(ink_run.row) * run->width];
    std::uint32_t* line = target->pixels.data() + static_cast<std::ptrdiff_t>(ty) * target->width;
    for (int col = begin; col < end; ++col)
      line[x + col] = Blend(ink, line[x + col], coverage[col]);
  }
  // The pen ends at the top right of the text, so a following LineTo starts there.
  pen_pos_ = {x + run->width, y};
}

int TCanvas::TextWidth(const AnsiString& text) const {
  return host::Fonts::TextWidth(SpecOf(*Font), text);
}

// The height depends on the font alone, so empty text is as tall as any other.
int TCanvas::TextHeight(const AnsiString&) const {
  return host::Fonts::CellHeight(SpecOf(*Font));
}

// Returns -1 when there is no target or the point lies outside it.
TColor TCanvas::Pixel(int x, int y) const {
  const host::Image* target = Target();
  if (target == nullptr || !Inside(*target, x, y)) return -1;
  return XrgbToColor(target->At(x, y));
}

// Writes the colour directly; neither the pen mode nor the copy mode plays a part.
void TCanvas::SetPixel(int x, int y, TColor color) {
  host::Image* target = Target();
  if (target == nullptr || !Inside(*target, x, y)) return;
  target->At(x, y) = ColorToXrgb(color);
}
