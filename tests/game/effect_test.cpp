// The pair effect, step by step on the presented frames.

#include <gtest/gtest.h>

#include "tests/support/round_fixture.h"

namespace {

using paare::test::RoundTest;

class EffectTest : public RoundTest {
 protected:
  EffectTest() {
    PressStart();
    background = form->BackgroundPicture->Canvas();
    back.LoadFromFile("karte.bmp");
  }

  // Turns two slots with the frames of the second press kept: [0] shows both faces, [1] to [9]
  // the nine steps, [10] the rest after the effect.
  void Turn(int first, int second) {
    PressSlot(first);
    machine.keep_frames = true;
    PressSlot(second);
    machine.keep_frames = false;
    ASSERT_EQ(machine.frames.size(), 11u);
  }

  TColor FramePixel(int frame, int x, int y) const {
    return XrgbToColor(machine.frames[frame][static_cast<std::size_t>(y) * 800 + x]);
  }

  TCanvas* background = nullptr;
  TBitmap back;
};

TEST_F(EffectTest, FoundPairDissolvesTileByTileFromTheBottomRight) {
  Turn(4, 5);
  TBitmap face;
  face.LoadFromFile("6.bmp");
  // One pixel in each tile, in the order the tiles go.
  const std::pair<int, int> tile_pixels[9] = {{67, 83}, {40, 83}, {13, 83}, {67, 50}, {40, 50},
                                              {13, 50}, {67, 16}, {40, 16}, {13, 16}};
  for (int slot : {4, 5}) {
    const int sx = form->Cards[slot].X;
    const int sy = form->Cards[slot].Y;
    for (int step = 1; step <= 9; ++step) {
      for (int tile = 0; tile < 9; ++tile) {
        const auto [px, py] = tile_pixels[tile];
        const TColor want =
            tile < step ? background->Pixel(sx + px, sy + py) : face.Canvas()->Pixel(px, py);
        EXPECT_EQ(FramePixel(step, sx + px, sy + py), want)
            << "slot " << slot << " step " << step << " tile " << tile + 1;
      }
    }
    // At the end the slot shows exactly the background under it.
    for (int y = 0; y < 100; y += 9) {
      for (int x = 0; x < 80; x += 7) {
        ASSERT_EQ(FramePixel(10, sx + x, sy + y), background->Pixel(sx + x, sy + y));
      }
    }
  }
  EXPECT_EQ(machine.TotalSleptMs(), 450);
}

TEST_F(EffectTest, MissShrinksBothFacesIntoTheirCardBacks) {
  Turn(0, 1);  // 10.bmp and 14.bmp
  TBitmap faces[2];
  faces[0].LoadFromFile("10.bmp");
  faces[1].LoadFromFile("14.bmp");
  for (int which = 0; which < 2; ++which) {
    const int sx = form->Cards[which].X;
    const int sy = form->Cards[which].Y;
    for (int step = 1; step <= 9; ++step) {
      const TRect face_rect(4 * step, 5 * step, 80 - 4 * step, 100 - 5 * step);
      // Just outside the face: the card back. At its corners and centre: the face, shrunk.
      EXPECT_EQ(FramePixel(step, sx + face_rect.Left - 1, sy + 50),
                back.Canvas()->Pixel(face_rect.Left - 1, 50));
      EXPECT_EQ(FramePixel(step, sx + 40, sy + face_rect.Top - 1),
                back.Canvas()->Pixel(40, face_rect.Top - 1));
      EXPECT_EQ(FramePixel(step, sx + face_rect.Right, sy + 50),
                back.Canvas()->Pixel(face_rect.Right, 50));
      EXPECT_EQ(FramePixel(step, sx + face_rect.Left, sy + face_rect.Top),
                faces[which].Canvas()->Pixel(0, 0))
          << "step " << step;
      EXPECT_EQ(FramePixel(step, sx + face_rect.Right - 1, sy + face_rect.Bottom - 1),
                faces[which].Canvas()->Pixel((face_rect.Width() - 1) * 80 / face_rect.Width(),
                                             (face_rect.Height() - 1) * 100 / face_rect.Height()))
          << "step " << step;
    }
    // The last step leaves a face of 8 x 10 pixels at (36, 45).
    EXPECT_EQ(FramePixel(9, sx + 35, sy + 50), back.Canvas()->Pixel(35, 50));
    EXPECT_EQ(FramePixel(9, sx + 44, sy + 50), back.Canvas()->Pixel(44, 50));
    // At the end: the card back alone.
    for (int y = 0; y < 100; y += 3) {
      for (int x = 0; x < 80; x += 3) {
        ASSERT_EQ(FramePixel(10, sx + x, sy + y), back.Canvas()->Pixel(x, y));
      }
    }
  }
}

TEST_F(EffectTest, MissingFaceAtTheStartOfTheEffectIsReportedOnceAndTheEffectRuns) {
  PressSlot(0);
  Remove("10.bmp");
  machine.keep_frames = true;
  PressSlot(1);
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  EXPECT_EQ(machine.message_boxes[0].text,
            "Datei f\xc3\xbcr Grafikeffekt kann nicht geladen werden.");
  EXPECT_EQ(machine.frames.size(), 11u);
  EXPECT_EQ(form->OpenCount, 0);
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(EffectTest, SixteenthPairRunsTheSameEffectAndTheRoundGoesOn) {
  for (auto [first, second] : Pairs()) {
    PressSlot(first);
    PressSlot(second);
  }
  EXPECT_EQ(form->PairsFound, 16);
  EXPECT_EQ(form->Playing, 1);  // the clock ends the round, at its next tick
  EXPECT_EQ(machine.TotalSleptMs(), 16 * 450);
  for (const auto& slot : form->Cards)
    EXPECT_EQ(slot.Solved, 1);
}

}  // namespace
