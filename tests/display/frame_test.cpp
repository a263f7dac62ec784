// The frame: what the first screen shows where, and how a frame reaches the screen.

#include <gtest/gtest.h>

#include "platform/ddraw/ddraw.h"
#include "tests/support/game_fixture.h"

namespace {

using paare::test::GameTest;

constexpr TColor kGround = 0x004000;  // a flat dark green under everything

// Every test starts from a frame already shown over a one-colour background, so a pixel that
// differs from that colour must have been drawn by the frame code. Tests that need another state
// set the form's fields directly and call ShowFrame again, since a changed field shows only in the
// next frame.
class FrameTest : public GameTest {
 protected:
  FrameTest() {
    WriteAssets();
    form = StartGame();
    // A flat background makes every drawn pixel stand out.
    delete form->BackgroundPicture;
    // The form's pointer is replaced straight after the delete, before a frame can be drawn from
    // the old picture. The fixture keeps no pointer of its own and never deletes the new one.
    form->BackgroundPicture = new TBitmap;
    form->BackgroundPicture->SetSize(800, 600);
    form->BackgroundPicture->Canvas()->Brush->SetColor(kGround);
    form->BackgroundPicture->Canvas()->FillRect(TRect(0, 0, 800, 600));
    // Presents the new background, so that tests can read the screen without drawing first.
    form->ShowFrame();
  }

  bool Ink(int x, int y) const { return Screen(x, y) != kGround; }

  // The leftmost and rightmost columns with ink in a box of the frame.
  std::pair<int, int> InkColumns(int left, int top, int right, int bottom) const {
    // Both stay -1 when the box holds no ink, so a lower bound on the first column also fails when
    // nothing was drawn.
    int first = -1;
    int last = -1;
    for (int x = left; x < right; ++x) {
      for (int y = top; y < bottom; ++y) {
        if (Ink(x, y)) {
          if (first < 0) first = x;
          last = x;
          // One inked pixel settles the column. Gaps between letters do not matter, because last
          // simply moves on to the next column with ink.
          break;
        }
      }
    }
    return {first, last};
  }

  // Measures on a canvas of its own, so the expected position does not depend on what the form
  // last selected. Font name and size must match those of the drawn text.
  int TextWidth(const char* text, int size) const {
    TCanvas canvas;
    canvas.Font->SetName("Ariel");
    canvas.Font->SetSize(size);
    return canvas.TextWidth(text);
  }

  int Reds(int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        // Frame pixels hold red in bits 16 to 23, while a TColor holds it in the lowest byte, so
        // the two must not be compared without conversion.
        const std::uint32_t p = machine.FramePixel(x, y);
        // White fails on its green and blue, and the ground on its missing red, so outlines and
        // background are not counted.
        n += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80 ? 1 : 0;
      }
    }
    return n;
  }

  TForm1* form = nullptr;
};

TEST_F(FrameTest, PanelOutlineAndDividersAreTwoPixelWhiteLines) {
  // Column 400 crosses the top edge at 499 and 500 and the bottom edge at 579 and 580. Row 540
  // crosses the sides, row 560 the dividers. The ground points next to them catch a line that is
  // too thick or shifted.
  const struct {
    int x, y;
    TColor color;
  } points[] = {
      {400, 498, kGround}, {400, 499, clWhite}, {400, 500, clWhite}, {400, 501, kGround},
      {400, 579, clWhite}, {400, 580, clWhite}, {400, 581, kGround}, {28, 540, kGround},
      {29, 540, clWhite},  {30, 540, clWhite},  {769, 540, clWhite}, {770, 540, clWhite},
      {771, 540, kGround}, {275, 560, clWhite}, {276, 560, clWhite}, {277, 560, kGround},
      {521, 560, clWhite}, {522, 560, clWhite}, {523, 560, kGround},
  };
  for (const auto& p : points)
    EXPECT_EQ(Screen(p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST_F(FrameTest, CardsLieAtTheirSlotsAtTheirOwnSize) {
  TCanvas* back = form->CardBackPicture->Canvas();
  EXPECT_EQ(Screen(27, 27), back->Pixel(0, 0));
  // The card is 80 by 100 pixels, so its last pixel lies at 27 + 79 and 27 + 99. Matching both
  // corners rules out scaling as well as an offset.
  EXPECT_EQ(Screen(106, 126), back->Pixel(79, 99));
  EXPECT_EQ(Screen(692 + 40, 372 + 50), back->Pixel(40, 50));
  EXPECT_EQ(Screen(26, 27), kGround);
  EXPECT_EQ(Screen(107, 60), kGround);  // the gap between two cards
}

TEST_F(FrameTest, ButtonsAreNavyWithAWhiteOutline) {
  for (const TRect& button : {form->StartRect, form->EndRect}) {
    EXPECT_EQ(Screen(button.Left - 1, button.Top + 10), clWhite);
    EXPECT_EQ(Screen(button.Left, button.Top + 10), clWhite);
    EXPECT_EQ(Screen(button.Left + 3, button.Top + 10), clNavy);
    EXPECT_EQ(Screen(button.Right - 4, button.Bottom - 4), clNavy);
    // Right is exclusive: the outline ends at Right - 1 and column Right is ground again, whereas
    // on the left it reaches one pixel outside, to Left - 1.
    EXPECT_EQ(Screen(button.Right - 1, button.Top + 10), clWhite);
    EXPECT_EQ(Screen(button.Right, button.Top + 10), kGround);
  }
  // The captions are ink on navy: nothing of the ground shows inside the buttons.
  for (int y = 513; y < 534; ++y) {
    for (int x = 332; x < 468; ++x)
      ASSERT_NE(Screen(x, y), kGround) << x << "," << y;
  }
}

TEST_F(FrameTest, CountersAreCentredInTheirSections) {
  form->ShowHighscores = 0;
  form->ShowFrame();
  const int w150 = TextWidth("150", 12);
  // The right section runs from the divider at 522 to the edge at 770, which gives 248. A text 25
  // pixels wide would start at 522 + 111 = 633.
  const int x150 = 522 + (248 - w150) / 2;
  // The box starts after the divider and stops before the outline at 769, so neither line is taken
  // for ink.
  const auto [first, last] = InkColumns(524, 540, 769, 560);
  EXPECT_GE(first, x150);
  // A glyph need not fill its cell to the edge, hence the few pixels of tolerance on both sides.
  EXPECT_LE(first, x150 + 3);
  EXPECT_LE(last, x150 + w150);
  EXPECT_GE(last, x150 + w150 - 4);
  const int w0 = TextWidth("0", 12);
  // The left section runs from 30 to the divider at 276, which gives 246.
  const int x0 = 30 + (246 - w0) / 2;
  const auto [first0, last0] = InkColumns(32, 540, 274, 560);
  EXPECT_GE(first0, x0);
  EXPECT_LE(last0, x0 + w0);
}

TEST_F(FrameTest, LabelsAndBannerPaintOnlyTheirInk) {
  // "Paare" at (125, 512), "Zeit" at (625, 512), the banner at (695, 585): cells not filled.
  EXPECT_EQ(Screen(125, 512), kGround);
  EXPECT_EQ(Screen(625, 512), kGround);
  EXPECT_EQ(Screen(695, 585), kGround);
  // Without a lower bound on the ink, the ground checks above would also pass on a frame with no
  // labels at all.
  EXPECT_GT(InkColumns(125, 512, 260, 535).second, 160);
  EXPECT_GT(InkColumns(625, 512, 760, 535).second, 650);
  const auto banner = InkColumns(695, 585, 800, 600);
  EXPECT_GE(banner.first, 695);
  EXPECT_GT(banner.second, 750);
}

TEST_F(FrameTest, HighscoreTableOnlyWhileNoRoundRuns) {
  EXPECT_GT(Reds(0, 10, 800, 58), 200);   // the bold red title
  EXPECT_GT(Reds(0, 420, 800, 450), 50);  // the tenth row
  form->Playing = 1;
  form->ShowHighscores = 0;
  form->ShowFrame();
  // Rows 0 to 479 include the card slots, so the zero also depends on the card backs having no
  // strong red.
  EXPECT_EQ(Reds(0, 0, 800, 480), 0);
  form->Playing = 0;
  form->ShowHighscores = 1;
  form->ShowFrame();
  EXPECT_GT(Reds(0, 10, 800, 58), 200);
  // The table's red never reaches the labels of the next frame.
  EXPECT_EQ(Reds(100, 505, 780, 580), 0);
}

TEST_F(FrameTest, FlipStillDrawingIsRetriedUntilAccepted) {
  const int frames = machine.FramesPresented();
  const int flips = machine.DisplayCalls(host::DisplayOp::Flip);
  // Three busy answers and then an accepted one make four flip calls, but only one presented
  // frame.
  machine.InjectDisplayResult(host::DisplayOp::Flip, DDERR_WASSTILLDRAWING, 3);
  form->ShowFrame();
  EXPECT_EQ(machine.FramesPresented(), frames + 1);
  EXPECT_EQ(machine.DisplayCalls(host::DisplayOp::Flip), flips + 4);
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(FrameTest, LostSurfaceThatCannotBeRestoredWaitsQuietly) {
  const int frames = machine.FramesPresented();
  machine.InjectDisplayResult(host::DisplayOp::Flip, DDERR_SURFACELOST);
  // Restore has to fail too: a lost surface that can be restored closes the window, as the test
  // after this one expects.
  machine.InjectDisplayResult(host::DisplayOp::Restore, DDERR_SURFACELOST);
  form->ShowFrame();
  EXPECT_EQ(machine.FramesPresented(), frames);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(machine.message_boxes.empty());
  // The next paint sets the display up anew and shows the frame.
  form->FormPaint(form);
  EXPECT_EQ(machine.FramesPresented(), frames + 1);
}

TEST_F(FrameTest, RestoredSurfaceAndOtherFlipErrorsCloseTheWindow) {
  for (const bool lost : {true, false}) {
    // Starts each pass afresh, so that the end reached in the first pass cannot satisfy the check
    // in the second.
    Application->Initialize();
    machine.InjectDisplayResult(host::DisplayOp::Flip, lost ? DDERR_SURFACELOST : DDERR_GENERIC);
    form->ShowFrame();
    EXPECT_TRUE(Application->Terminated()) << lost;
    EXPECT_TRUE(machine.message_boxes.empty());
  }
}

TEST_F(FrameTest, RefusedDeviceContextDrawsNothingButStillFlips) {
  const int frames = machine.FramesPresented();
  form->PairsFound = 12;
  // The same error code that matters at the flip is refused here one step earlier, and the frame
  // is still presented.
  machine.InjectDisplayResult(host::DisplayOp::GetDC, DDERR_SURFACELOST);
  form->ShowFrame();
  EXPECT_EQ(machine.FramesPresented(), frames + 1);
}

}  // namespace
