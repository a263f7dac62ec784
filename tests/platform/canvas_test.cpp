// Canvas drawing, pixel for pixel where the game depends on positions.

#include <gtest/gtest.h>

#include "platform/vcl/graphics.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

// Draws on bitmaps through their canvases and reads single pixels back, so that a shift of one
// pixel makes a test fail. The fixture gives a test a 100 x 80 bitmap painted black and a white
// brush; the test then sets pen, brush or font, draws, and looks at chosen pixels or counts a
// colour in a rectangle. GoogleTest builds the fixture anew for each test, so tool settings do not
// leak from one to the next. Tests about copying, binding or resizing make further bitmaps of
// their own.
class CanvasTest : public HeadlessTest {
 protected:
  // The size must be set before the fill, since a bitmap without an area has no pixels to paint.
  // New pixels start white, so without the black fill white lines and text would not show up in
  // the counts.
  CanvasTest() {
    target.SetSize(100, 80);
    canvas = target.Canvas();
    canvas->Brush->SetColor(clBlack);
    canvas->FillRect(TRect(0, 0, 100, 80));
    canvas->Brush->SetColor(clWhite);
  }

  // Counts pixels of a colour in a rectangle.
  int Count(const TRect& r, TColor color) const {
    // Right and bottom are exclusive, as in FillRect: TRect(49, 10, 51, 71) covers 2 x 61 pixels.
    // An empty or reversed rectangle gives 0.
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y) {
      for (int x = r.Left; x < r.Right; ++x)
        n += canvas->Pixel(x, y) == color ? 1 : 0;
    }
    return n;
  }

  // Owns the pixels that canvas draws on; canvas is a borrowed pointer which the fixture never
  // deletes.
  TBitmap target;
  TCanvas* canvas = nullptr;
};

// Red sits in the low byte of a TColor: 0x123456 is blue 0x12, green 0x34, red 0x56, which makes
// 0x563412 once red comes first.
TEST(ColorTest, HoldsBlueGreenRedFromHighToLow) {
  EXPECT_EQ(ColorToXrgb(clRed), 0xFF0000u);
  EXPECT_EQ(ColorToXrgb(clNavy), 0x000080u);
  EXPECT_EQ(ColorToXrgb(clGray), 0x808080u);
  EXPECT_EQ(ColorToXrgb(0x123456), 0x563412u);
  EXPECT_EQ(XrgbToColor(0x563412u), 0x123456);
}

// An even width cannot be centred on a row, so the extra row goes above: y = 40 with width 2
// paints rows 39 and 40.
TEST_F(CanvasTest, TwoPixelHorizontalLineCoversTheRowAboveAndItsOwn) {
  canvas->Pen->SetColor(clWhite);
  canvas->Pen->SetWidth(2);
  canvas->MoveTo(10, 40);
  canvas->LineTo(60, 40);
  EXPECT_EQ(canvas->Pixel(30, 39), clWhite);
  EXPECT_EQ(canvas->Pixel(30, 40), clWhite);
  EXPECT_EQ(canvas->Pixel(30, 38), clBlack);
  EXPECT_EQ(canvas->Pixel(30, 41), clBlack);
  // The ends: a square of the pen's width around each end point.
  EXPECT_EQ(canvas->Pixel(9, 40), clWhite);
  // Unlike a thin line, a wide one does cover its end point.
  EXPECT_EQ(canvas->Pixel(60, 40), clWhite);
  EXPECT_EQ(canvas->Pixel(8, 40), clBlack);
  EXPECT_EQ(canvas->Pixel(61, 40), clBlack);
  // The pen stays at the end point, which lets a chain of LineTo calls draw a connected path.
  EXPECT_EQ(canvas->PenPos().X, 60);
}

TEST_F(CanvasTest, TwoPixelVerticalLineCoversTheColumnLeftAndItsOwn) {
  canvas->Pen->SetColor(clWhite);
  canvas->Pen->SetWidth(2);
  canvas->MoveTo(50, 10);
  canvas->LineTo(50, 70);
  // Rows 10 to 70 are 61 rows, in columns 49 and 50.
  EXPECT_EQ(Count(TRect(49, 10, 51, 71), clWhite), 2 * 61);
  EXPECT_EQ(Count(TRect(0, 0, 100, 80), clWhite), 2 * 62);  // plus the row above the start
}

// The pen keeps its default width here. From x = 10 to 20 the line paints columns 10 to 19, ten
// pixels, so a following LineTo would start on a pixel not yet painted.
TEST_F(CanvasTest, ThinLineLeavesOutItsLastPoint) {
  canvas->Pen->SetColor(clRed);
  canvas->MoveTo(10, 10);
  canvas->LineTo(20, 10);
  EXPECT_EQ(Count(TRect(0, 0, 100, 80), clRed), 10);
  EXPECT_EQ(canvas->Pixel(10, 10), clRed);
  EXPECT_EQ(canvas->Pixel(19, 10), clRed);
  EXPECT_EQ(canvas->Pixel(20, 10), clBlack);
}

TEST_F(CanvasTest, ClosedPathOfWidePenHasFullCorners) {
  canvas->Pen->SetColor(clWhite);
  canvas->Pen->SetWidth(2);
  canvas->MoveTo(10, 10);
  canvas->LineTo(90, 10);
  canvas->LineTo(90, 70);
  canvas->LineTo(10, 70);
  canvas->LineTo(10, 10);
  // These are the outermost pixels of the four corners: lines at 10 reach out to 9, while lines at
  // 90 and 70 end on 90 and 70 themselves.
  for (auto [x, y] : {std::pair{9, 9}, {90, 9}, {90, 70}, {9, 70}}) {
    EXPECT_EQ(canvas->Pixel(x, y), clWhite) << x << "," << y;
  }
  // The brush is still white from the fixture, so a path that was filled by mistake would show
  // here.
  EXPECT_EQ(canvas->Pixel(50, 50), clBlack);
}

TEST_F(CanvasTest, RectangleFillsWithBrushAndOutlinesWithPen) {
  canvas->Pen->SetColor(clWhite);
  canvas->Brush->SetColor(clNavy);
  canvas->Rectangle(10, 20, 30, 40);
  EXPECT_EQ(canvas->Pixel(10, 20), clWhite);  // outline on the outermost pixels
  EXPECT_EQ(canvas->Pixel(29, 39), clWhite);
  EXPECT_EQ(canvas->Pixel(29, 25), clWhite);
  EXPECT_EQ(canvas->Pixel(11, 21), clNavy);  // inside
  EXPECT_EQ(canvas->Pixel(28, 38), clNavy);
  EXPECT_EQ(canvas->Pixel(30, 25), clBlack);  // right and bottom are exclusive
  EXPECT_EQ(canvas->Pixel(15, 40), clBlack);
  // The 20 x 20 rectangle loses one pixel of outline on every side, which leaves 18 x 18.
  EXPECT_EQ(Count(TRect(10, 20, 30, 40), clNavy), 18 * 18);
}

TEST_F(CanvasTest, RectangleWithWidePenSpreadsOutlineAroundTheEdge) {
  canvas->Pen->SetColor(clWhite);
  canvas->Pen->SetWidth(2);
  canvas->Brush->SetColor(clNavy);
  canvas->Rectangle(TRect(30, 20, 70, 45));
  EXPECT_EQ(canvas->Pixel(29, 30), clWhite);
  EXPECT_EQ(canvas->Pixel(30, 30), clWhite);
  EXPECT_EQ(canvas->Pixel(31, 30), clNavy);
  // The right edge runs along column 69, the last one inside the exclusive bound of 70, and the
  // wide pen adds the column to its left.
  EXPECT_EQ(canvas->Pixel(68, 30), clWhite);
  EXPECT_EQ(canvas->Pixel(69, 30), clWhite);
  EXPECT_EQ(canvas->Pixel(70, 30), clBlack);
}

TEST_F(CanvasTest, ClearBrushLeavesRectangleInsideAlone) {
  canvas->Pen->SetColor(clWhite);
  // The brush colour is white at this point, so only the clear style keeps the inside black.
  canvas->Brush->SetStyle(bsClear);
  canvas->Rectangle(10, 10, 40, 40);
  EXPECT_EQ(canvas->Pixel(20, 20), clBlack);
  EXPECT_EQ(canvas->Pixel(10, 20), clWhite);
}

// Setting the colour resets the style, so code that wants a clear brush has to set the style after
// the colour, as the transparent text test does.
TEST_F(CanvasTest, SettingBrushColourMakesClearBrushSolid) {
  canvas->Brush->SetStyle(bsClear);
  canvas->Brush->SetColor(clRed);
  EXPECT_EQ(canvas->Brush->Style(), bsSolid);
}

TEST_F(CanvasTest, OpaqueTextFillsItsCellFromTheGivenCorner) {
  canvas->Font->SetName("Ariel");
  canvas->Font->SetSize(12);
  canvas->Font->SetColor(clWhite);
  canvas->Brush->SetColor(clNavy);
  const int w = canvas->TextWidth("Start");
  const int h = canvas->TextHeight("Start");
  // Stops the test when the font gives no usable cell; the corner checks below would mean nothing
  // then.
  ASSERT_GT(w, 10);
  ASSERT_GT(h, 10);
  canvas->TextOut(20, 30, "Start");
  // The cell's corners are in the brush colour (no ink reaches them), just outside is untouched.
  EXPECT_EQ(canvas->Pixel(20, 30), clNavy);
  EXPECT_EQ(canvas->Pixel(20 + w - 1, 30 + h - 1), clNavy);
  EXPECT_EQ(canvas->Pixel(19, 30), clBlack);
  EXPECT_EQ(canvas->Pixel(20, 29), clBlack);
  EXPECT_EQ(canvas->Pixel(20 + w, 30), clBlack);
  EXPECT_EQ(canvas->Pixel(20, 30 + h), clBlack);
  const int cell = w * h;
  // Whatever is not navy in the cell is ink, smoothed edge pixels included, so the count does not
  // depend on the exact glyph shapes.
  EXPECT_GT(cell - Count(TRect(20, 30, 20 + w, 30 + h), clNavy), 30);  // the ink
}

TEST_F(CanvasTest, TransparentTextPaintsOnlyItsInk) {
  canvas->Font->SetName("Ariel");
  canvas->Font->SetSize(14);
  canvas->Font->SetColor(clWhite);
  canvas->Brush->SetColor(clNavy);
  canvas->Brush->SetStyle(bsClear);
  canvas->TextOut(20, 30, "Paare");
  // With a clear brush the cell is not filled, even though the brush still has a colour.
  EXPECT_EQ(Count(TRect(0, 0, 100, 80), clNavy), 0);
  EXPECT_GT(Count(TRect(20, 30, 100, 60), clWhite), 10);
  EXPECT_EQ(canvas->Pixel(20, 30), clBlack);
}

// The height is points * 96 / 72, rounded and negated: 8 points give 10.67 and so -11, 14 give
// 18.67 and so -19. Reading the size back must return the same points.
TEST_F(CanvasTest, FontSizeBecomesCharacterHeightAtNinetySixDpi) {
  const struct {
    int points;
    int height;
  } cases[] = {{6, -8}, {8, -11}, {12, -16}, {14, -19}};
  for (const auto& c : cases) {
    canvas->Font->SetSize(c.points);
    EXPECT_EQ(canvas->Font->Height(), c.height) << c.points;
    EXPECT_EQ(canvas->Font->Size(), c.points);
  }
}

// A negative height measures the characters alone, a positive one the full line cell, so
// TextHeight must return exactly the number that was set.
TEST_F(CanvasTest, PositiveFontHeightIsTheWholeCell) {
  canvas->Font->SetName("Ariel");
  canvas->Font->SetStyle(canvas->Font->Style() << fsBold);
  canvas->Font->SetHeight(48);
  EXPECT_EQ(canvas->TextHeight("H I G H S C O R E "), 48);
  canvas->Font->SetHeight(28);
  EXPECT_EQ(canvas->TextHeight("1"), 28);
}

TEST_F(CanvasTest, DrawCopiesBitmapAtItsOwnSizeClippedToTheTarget) {
  TBitmap picture;
  picture.SetSize(30, 20);
  picture.Canvas()->Brush->SetColor(clRed);
  picture.Canvas()->FillRect(TRect(0, 0, 30, 20));
  canvas->Draw(80, 70, &picture);  // partly outside
  // At (80, 70) only 20 columns and 10 rows of the 30 x 20 picture fall inside the target.
  EXPECT_EQ(Count(TRect(0, 0, 100, 80), clRed), 20 * 10);
  canvas->Draw(-25, -15, &picture);
  // Shifted by (-25, -15), the picture's last 5 x 5 pixels remain visible in the top left corner.
  EXPECT_EQ(Count(TRect(0, 0, 5, 5), clRed), 25);
  TBitmap empty;
  canvas->Draw(0, 0, &empty);  // nothing, no crash
  canvas->Draw(0, 0, nullptr);
}

TEST_F(CanvasTest, StretchDrawShrinksIntoTheRectangle) {
  // A picture whose left half is red and right half white, shrunk into (4, 5)-(76, 95) as the
  // missed pair's faces are.
  TBitmap face;
  face.SetSize(80, 100);
  face.Canvas()->Brush->SetColor(clRed);
  face.Canvas()->FillRect(TRect(0, 0, 40, 100));
  face.Canvas()->Brush->SetColor(clLime);
  face.Canvas()->FillRect(TRect(40, 0, 80, 100));
  TBitmap card;
  card.SetSize(80, 100);
  card.Canvas()->Brush->SetColor(clBlack);
  card.Canvas()->FillRect(TRect(0, 0, 80, 100));
  // 80 x 100 shrinks to 72 x 90, so the colour border moves from the middle of 80 to 4 + 36 = 40:
  // column 39 is red, column 40 lime.
  card.Canvas()->StretchDraw(TRect(4, 5, 76, 95), &face);
  TCanvas* c = card.Canvas();
  EXPECT_EQ(c->Pixel(3, 50), clBlack);
  EXPECT_EQ(c->Pixel(4, 5), clRed);
  EXPECT_EQ(c->Pixel(39, 50), clRed);
  EXPECT_EQ(c->Pixel(40, 50), clLime);
  EXPECT_EQ(c->Pixel(75, 94), clLime);
  EXPECT_EQ(c->Pixel(76, 94), clBlack);
  EXPECT_EQ(c->Pixel(75, 95), clBlack);
  // The last step's tiny face: (36, 45)-(44, 55).
  card.Canvas()->FillRect(TRect(0, 0, 80, 100));
  card.Canvas()->StretchDraw(TRect(36, 45, 44, 55), &face);
  int inked = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 80; ++x)
      inked += c->Pixel(x, y) != clBlack ? 1 : 0;
  }
  // Counting everything that is not black accepts a blend of red and lime, but no pixel outside
  // the 8 x 10 rectangle.
  EXPECT_EQ(inked, 8 * 10);
}

TEST_F(CanvasTest, CopyRectCopiesTheSourceRectangle) {
  TBitmap background;
  background.SetSize(200, 200);
  // Red holds x and green holds y, so a copied pixel tells which source position it came from.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x)
      background.Canvas()->SetPixel(x, y, x + 256 * y);
  }
  TBitmap piece;
  piece.SetSize(80, 100);
  piece.Canvas()->SetCopyMode(cmSrcCopy);
  piece.Canvas()->CopyRect(TRect(0, 0, 80, 100), background.Canvas(), TRect(27, 27, 107, 127));
  EXPECT_EQ(piece.Canvas()->Pixel(0, 0), 27 + 256 * 27);
  // Both rectangles are 80 x 100, so nothing is scaled: target (79, 99) comes from (27 + 79, 27 +
  // 99) = (106, 126).
  EXPECT_EQ(piece.Canvas()->Pixel(79, 99), 106 + 256 * 126);
  EXPECT_EQ(piece.Canvas()->Pixel(40, 10), 67 + 256 * 37);
}

TEST_F(CanvasTest, CopyRectOutsideTheSourceLeavesThoseTargetPixels) {
  TBitmap small;
  small.SetSize(10, 10);
  small.Canvas()->Brush->SetColor(clRed);
  small.Canvas()->FillRect(TRect(0, 0, 10, 10));
  canvas->CopyRect(TRect(0, 0, 20, 20), small.Canvas(), TRect(0, 0, 20, 20));
  // The source has just 10 x 10 pixels to give, although 20 x 20 were asked for.
  EXPECT_EQ(Count(TRect(0, 0, 20, 20), clRed), 100);
  EXPECT_EQ(canvas->Pixel(15, 15), clBlack);
}

TEST_F(CanvasTest, CanvasWithoutDeviceContextDrawsNothing) {
  TCanvas loose;
  loose.Rectangle(0, 0, 10, 10);
  loose.TextOut(0, 0, "x");
  // -1 is no pixel colour; it tells that there was nothing to read.
  EXPECT_EQ(loose.Pixel(0, 0), -1);
}

TEST_F(CanvasTest, FreeingABoundCanvasKeepsTheDeviceContext) {
  TBitmap picture;
  picture.SetSize(10, 10);
  HDC dc = picture.Canvas()->Handle();
  {
    // This canvas is destroyed at the end of the block and must leave the handle alone, because it
    // was bound with SetHandle and belongs to the bitmap.
    TCanvas borrowed;
    borrowed.SetHandle(dc);
    borrowed.Brush->SetColor(clRed);
    borrowed.FillRect(TRect(0, 0, 10, 10));
  }
  // The bitmap's own canvas still draws through the same device context.
  picture.Canvas()->SetPixel(0, 0, clLime);
  EXPECT_EQ(picture.Canvas()->Handle(), dc);
  EXPECT_EQ(picture.Canvas()->Pixel(0, 0), clLime);
  EXPECT_EQ(picture.Canvas()->Pixel(5, 5), clRed);
}

TEST_F(CanvasTest, BitmapResizeKeepsPixelsAndFillsNewOnesWhite) {
  TBitmap picture;
  picture.SetWidth(10);
  // The height is still 0, so a width alone gives no picture yet.
  EXPECT_TRUE(picture.Empty());
  picture.SetHeight(5);
  EXPECT_EQ(picture.Canvas()->Pixel(9, 4), clWhite);
  picture.Canvas()->SetPixel(2, 2, clRed);
  // Growing from 10 x 5 must carry the old pixels over to the same coordinates.
  picture.SetSize(20, 20);
  EXPECT_EQ(picture.Canvas()->Pixel(2, 2), clRed);
  EXPECT_EQ(picture.Canvas()->Pixel(19, 19), clWhite);
}

}  // namespace
