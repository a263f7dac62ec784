#pragma once
// Colours, rectangles, pens, brushes, fonts, the canvas and the bitmap: the form library's drawing
// facilities, on 32-bit XRGB pictures.

#include <cstdint>
#include <memory>

#include "platform/host/image.h"
#include "platform/vcl/system.h"
#include "platform/win/winapi.h"

// A colour as the form library holds it: blue, green and red bytes from high to low (0x00BBGGRR).
using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;

// The frame's pixel (0x00RRGGBB) of a colour, and back.
constexpr std::uint32_t ColorToXrgb(TColor color) {
  const auto c = static_cast<std::uint32_t>(color);
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr TColor XrgbToColor(std::uint32_t xrgb) {
  return static_cast<TColor>(((xrgb & 0xFFu) << 16) | (xrgb & 0xFF00u) | ((xrgb >> 16) & 0xFFu));
}

struct TPoint {
  int X = 0;
  int Y = 0;
};

// Left and Top inclusive, Right and Bottom exclusive.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  TRect() = default;
  TRect(int left, int top, int right, int bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom) {}
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmXor };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear };

class TPen : public TObject {
 public:
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode mode) { mode_ = mode; }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style) { style_ = style; }
  int Width() const { return width_; }
  // Widths below 1 draw as 1.
  void SetWidth(int width) { width_ = width; }

 private:
  TPenMode mode_ = pmCopy;
  TColor color_ = clBlack;
  TPenStyle style_ = psSolid;
  int width_ = 1;
};

class TBrush : public TObject {
 public:
  TColor Color() const { return color_; }
  // Setting a colour makes a clear brush solid again, as in the form library.
  void SetColor(TColor color) {
    color_ = color;
    if (style_ == bsClear) style_ = bsSolid;
  }
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style) { style_ = style; }

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
class TFontStyles {
 public:
  TFontStyles() = default;
  bool Contains(TFontStyle style) const { return (bits_ & Bit(style)) != 0; }
  TFontStyles operator<<(TFontStyle style) const { return TFontStyles(bits_ | Bit(style)); }
  TFontStyles operator>>(TFontStyle style) const {
    return TFontStyles(static_cast<std::uint8_t>(bits_ & ~Bit(style)));
  }
  bool operator==(const TFontStyles&) const = default;

 private:
  explicit TFontStyles(unsigned bits) : bits_(static_cast<std::uint8_t>(bits)) {}
  static unsigned Bit(TFontStyle style) { return 1u << static_cast<unsigned>(style); }
  std::uint8_t bits_ = 0;
};

// The screen's logical resolution: font sizes in points become pixels through it.
constexpr int kPixelsPerInch = 96;

class TFont : public TObject {
 public:
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name) { name_ = name; }
  // Size in points; stored as the character height -MulDiv(size, 96, 72).
  int Size() const { return -MulDiv(height_, 72, kPixelsPerInch); }
  void SetSize(int points) { height_ = -MulDiv(points, kPixelsPerInch, 72); }
  // Negative: the character height in pixels; positive: the whole cell height.
  int Height() const { return height_; }
  void SetHeight(int height) { height_ = height; }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style) { style_ = style; }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }

 private:
  AnsiString name_ = "MS Sans Serif";
  int height_ = -11;
  TFontStyles style_;
  TColor color_ = clBlack;
};

// Raster operations for CopyRect.
constexpr int cmBlackness = 0x00000042;
constexpr int cmDstInvert = 0x00550009;
constexpr int cmSrcInvert = 0x00660046;
constexpr int cmSrcAnd = 0x008800C6;
constexpr int cmSrcCopy = 0x00CC0020;
constexpr int cmSrcPaint = 0x00EE0086;
constexpr int cmWhiteness = 0x00FF0062;
constexpr int SRCCOPY = cmSrcCopy;

// Anything that can be drawn on a canvas.
class TGraphic : public TObject {
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
  // The picture's pixels (the platform layer draws from them).
  virtual const host::Image& Picture() const = 0;
};

class TCanvas : public TObject {
 public:
  TCanvas();
  ~TCanvas() override;

  TPen* const Pen;
  TBrush* const Brush;
  TFont* const Font;

  // The device context drawn into. A canvas without one draws nothing. Unbinding (or freeing the
  // canvas) never releases the device context.
  HDC Handle() const { return handle_; }
  void SetHandle(HDC handle) { handle_ = handle; }

  int CopyMode() const { return copy_mode_; }
  void SetCopyMode(int mode) { copy_mode_ = mode; }
  TPoint PenPos() const { return pen_pos_; }

  // Copies the graphic opaquely at its own size with its top-left corner at (x, y).
  void Draw(int x, int y, const TGraphic* graphic);
  // Draws the graphic stretched (or shrunk) to fill rect.
  void StretchDraw(const TRect& rect, const TGraphic* graphic);
  // Copies the source rectangle of another canvas into dest, stretching when the sizes differ,
  // with the current CopyMode.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& source_rect);
  void MoveTo(int x, int y);
  // A line from the pen position to (x, y) with the current pen; the pen moves to (x, y). A pen
  // of width 1 leaves out the last point; a wider pen covers a square of its width around every
  // point of the line, the last one included (a horizontal line of width 2 at y covers the rows
  // y - 1 and y).
  void LineTo(int x, int y);
  // Fills the inside of (x1, y1)-(x2, y2) (right and bottom exclusive) with the brush unless it
  // is clear, then outlines it with the pen along its outermost pixels.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  // Fills rect with the brush colour (whatever the brush style).
  void FillRect(const TRect& rect);
  // Text with its cell's top-left corner at (x, y). The cell is filled with the brush colour while
  // the brush is solid and left alone while it is clear.
  void TextOut(int x, int y, const AnsiString& text);
  int TextWidth(const AnsiString& text) const;
  int TextHeight(const AnsiString& text) const;

  // A single pixel (the form library's Pixels[x][y]); -1 outside the picture.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

 private:
  host::Image* Target() const;

  HDC handle_ = nullptr;
  int copy_mode_ = cmSrcCopy;
  TPoint pen_pos_;
};

class TJPEGImage;

// A picture in memory. Bitmaps loaded from files that hold the same bytes share one decoded
// picture; a bitmap makes its pixels its own (copies them) before anything draws into them or
// changes its size, so that drawing into one never changes another.
class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const override { return Picture().width; }
  int Height() const override { return Picture().height; }
  // Changing the size keeps the pixels that still fit; new pixels are white.
  void SetWidth(int width) { SetSize(width, Picture().height); }
  void SetHeight(int height) { SetSize(Picture().width, height); }
  void SetSize(int width, int height);

  // The canvas that draws into this bitmap.
  TCanvas* Canvas();

  // Loads a BMP file. The file is read whole at every load; when its bytes equal those of a file
  // that another bitmap holds decoded, that picture is shared instead of decoded again. Throws
  // EFOpenError when the file cannot be read (also when it is no regular file or larger than
  // kLargestBmpFile) and EInvalidGraphic when it is not a valid bitmap or its picture is larger
  // than the game takes; the bitmap is unchanged then.
  void LoadFromFile(const AnsiString& file_name);
  // Takes over another picture: its size and its pixels (shared with another bitmap's).
  void Assign(const TGraphic* source);

  const host::Image& Picture() const override { return shared_ != nullptr ? *shared_ : image_; }

 private:
  // Makes the pixels this bitmap's own: a picture shared with other bitmaps is copied, or taken
  // over when no other bitmap holds it any more.
  void OwnPicture();
  static void PrepareForDrawing(void* bitmap);

  std::shared_ptr<const host::Image> shared_;  // pixels shared with other bitmaps, or null
  host::Image image_;                          // this bitmap's own pixels, when shared_ is null
  std::unique_ptr<TCanvas> canvas_;
  HDC dc_ = nullptr;
};

// The largest picture files read into memory (see host/image.h).
constexpr std::size_t kLargestBmpFile = host::kLargestBmpFile;
constexpr std::size_t kLargestJpegFile = host::kLargestJpegFile;

// Reads a whole file for a picture loader. Throws EFOpenError when it cannot be read, is no regular
// file or is larger than largest.
std::vector<std::uint8_t> ReadPictureFile(const AnsiString& file_name, std::size_t largest);
