// Turning cards with presses and judging two face-up cards.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/round_fixture.h"

namespace {

using paare::test::kSeedOneDeal;
using paare::test::RoundTest;

class TurnTest : public RoundTest {
 protected:
  TurnTest() { PressStart(); }
};

TEST_F(TurnTest, StartButtonDealsTheKnownBoardFaceDown) {
  EXPECT_EQ(form->Playing, 1);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(form->Cards[i].FileName, std::to_string(kSeedOneDeal[i]) + ".bmp");
    EXPECT_EQ(form->Cards[i].Picture->Picture().pixels, form->CardBackPicture->Picture().pixels);
  }
}

TEST_F(TurnTest, PressesHitASlotOnlyStrictlyInside) {
  const struct {
    int x, y;
    bool hits;
  } cases[] = {
      {28, 28, true},  {106, 126, true}, {67, 77, true},   {27, 60, false},  {107, 60, false},
      {60, 27, false}, {60, 127, false}, {110, 60, false}, {60, 134, false},
  };
  for (const auto& c : cases) {
    form->TurnCardAt(c.x, c.y);
    EXPECT_EQ(form->Cards[0].FaceUp, c.hits ? 1 : 0) << c.x << "," << c.y;
    EXPECT_EQ(form->OpenCount, c.hits ? 1 : 0) << c.x << "," << c.y;
    form->Cards[0].FaceUp = 0;
    form->OpenCount = 0;
  }
}

TEST_F(TurnTest, TurnedCardShowsItsFaceInTheFrame) {
  const int frames = machine.FramesPresented();
  PressSlot(0);
  EXPECT_EQ(machine.FramesPresented(), frames + 1);
  TBitmap face;
  face.LoadFromFile("10.bmp");
  EXPECT_EQ(form->Cards[0].Picture->Picture().pixels, face.Picture().pixels);
  EXPECT_EQ(Screen(27 + 40, 27 + 50), face.Canvas()->Pixel(40, 50));
}

TEST_F(TurnTest, PressingTheFaceUpCardAgainCountsItOnce) {
  PressSlot(0);
  PressSlot(0);
  EXPECT_EQ(form->OpenCount, 1);
  EXPECT_EQ(form->Cards[0].FaceUp, 1);
  EXPECT_EQ(form->PairsFound, 0);
  EXPECT_EQ(machine.TotalSleptMs(), 0);  // no effect ran
}

TEST_F(TurnTest, PressesBesideTheCardsOnlyPresentAFrame) {
  for (auto [x, y] : {std::pair{110, 60},
                      {400, 490},
                      {-5000, -5000},
                      {100000, 100000},
                      {INT_MIN, INT_MIN},
                      {INT_MAX, INT_MAX},
                      {-1, 300},
                      {800, 300}}) {
    const int frames = machine.FramesPresented();
    Press(x, y);
    EXPECT_EQ(machine.FramesPresented(), frames + 1) << x << "," << y;
    EXPECT_EQ(form->OpenCount, 0);
  }
  for (const auto& slot : form->Cards)
    EXPECT_EQ(slot.FaceUp, 0);
}

TEST_F(TurnTest, EqualFacesAreAFoundPair) {
  PressSlot(4);
  PressSlot(5);  // both 6.bmp
  EXPECT_EQ(form->PairsFound, 1);
  EXPECT_EQ(form->Cards[4].Solved, 1);
  EXPECT_EQ(form->Cards[5].Solved, 1);
  EXPECT_EQ(form->Cards[4].FaceUp, 0);
  EXPECT_EQ(form->Cards[5].FaceUp, 0);
  EXPECT_EQ(form->OpenCount, 0);
  EXPECT_EQ(machine.TotalSleptMs(), 450);
}

TEST_F(TurnTest, DifferentFacesTurnBack) {
  PressSlot(0);
  PressSlot(1);  // 10.bmp and 14.bmp
  EXPECT_EQ(form->PairsFound, 0);
  for (int slot : {0, 1}) {
    EXPECT_EQ(form->Cards[slot].Solved, 0);
    EXPECT_EQ(form->Cards[slot].FaceUp, 0);
    EXPECT_EQ(form->Cards[slot].Picture->Picture().pixels, form->CardBackPicture->Picture().pixels);
  }
  EXPECT_EQ(form->OpenCount, 0);
}

TEST_F(TurnTest, ASolvedSlotTurnsNothing) {
  PressSlot(4);
  PressSlot(5);
  const int frames = machine.FramesPresented();
  PressSlot(4);
  EXPECT_EQ(form->Cards[4].FaceUp, 0);
  EXPECT_EQ(form->OpenCount, 0);
  EXPECT_EQ(machine.FramesPresented(), frames + 1);
}

TEST_F(TurnTest, PressWhileTwoAreOpenTurnsNothingAndCountsAgain) {
  form->Cards[2].FaceUp = 1;
  form->OpenCount = 2;
  PressSlot(3);
  EXPECT_EQ(form->Cards[3].FaceUp, 0);
  EXPECT_EQ(form->OpenCount, 1);
}

TEST_F(TurnTest, MissingFaceIsReportedAndTheTurnGoesOn) {
  Remove("10.bmp");
  PressSlot(0);
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  EXPECT_EQ(machine.message_boxes[0].text, "Datei nicht gefunden.");
  EXPECT_EQ(machine.message_boxes[0].caption, "Fehler");
  EXPECT_EQ(form->Cards[0].FaceUp, 1);
  EXPECT_TRUE(form->Cards[0].Picture->Empty());
  EXPECT_EQ(form->OpenCount, 1);
  EXPECT_TRUE(Application->Terminated());
}

// The box of a missing face stays open for 3.5 s during the round: the clock's ticks fall due
// inside it and are handled there, each presenting a frame, and the turn goes on afterwards.
TEST_F(TurnTest, ClockGoesOnWhileAMissingFaceIsReported) {
  Remove("10.bmp");
  machine.box_open_ms = 3500;
  PressSlot(0);
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  const auto& box = machine.message_boxes[0];
  EXPECT_EQ(box.text, "Datei nicht gefunden.");
  EXPECT_EQ(box.timer_runs, 3);
  EXPECT_EQ(box.frames, 3);
  EXPECT_EQ(form->TimeLeft, 147);
  EXPECT_EQ(form->Playing, 1);
  EXPECT_EQ(form->Cards[0].FaceUp, 1);
  EXPECT_EQ(form->OpenCount, 1);
  EXPECT_TRUE(Application->Terminated());
}

// Every slot of the refresh reports the card back; only the first report is a box, since it asks
// the program to end, and the other 31, the same report again, are not repeated on standard
// error (where a real machine's host has written the box's text). The program ends with a
// failure.
TEST_F(TurnTest, MissingCardBackIsReportedOnceForAWholeRefresh) {
  Remove("karte.bmp");
  testing::internal::CaptureStderr();
  form->RefreshCardPictures();
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  EXPECT_EQ(machine.message_boxes[0].text, "Datei: karte.bmp nicht gefunden.");
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(ExitCode, 1);
  for (const auto& slot : form->Cards) {
    ASSERT_NE(slot.Picture, nullptr);
    EXPECT_EQ(slot.FaceUp, 0);
  }
}

// The card back disappears in the middle of a round. The next miss runs the pair effect, whose
// refreshes fail for every slot: one box, and once it is closed the program ends as soon as the
// press's handler returns, with a failure status. A later press is never handled.
TEST_F(TurnTest, CardBackGoneMidRoundEndsTheGameAfterOneBox) {
  Remove("karte.bmp");
  const std::int64_t now = machine.NowMs();
  machine.PostMouseDown(67, 77, host::MouseButton::Left, now + 100);   // slot 0, face 10
  machine.PostMouseDown(257, 77, host::MouseButton::Left, now + 300);  // slot 2, face 8
  machine.PostMouseDown(352, 77, host::MouseButton::Left, now + 5000);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Application->RunFor(10'000));
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  EXPECT_EQ(machine.message_boxes[0].text, "Datei: karte.bmp nicht gefunden.");
  EXPECT_EQ(errors, "");  // the ten refreshes' 319 further failures repeat the box's report
  EXPECT_EQ(ExitCode, 1);
  EXPECT_EQ(form->OpenCount, 0);  // the effect ran to its end
  EXPECT_EQ(machine.PendingEvents(), 1u);
  EXPECT_LT(machine.NowMs(), now + 5000);
}

TEST_F(TurnTest, RefreshShowsTheBackgroundUnderSolvedSlots) {
  form->Cards[9].Solved = 1;
  form->Cards[9].FaceUp = 1;
  form->Cards[3].FaceUp = 1;
  form->RefreshCardPictures();
  TCanvas* piece = form->Cards[9].Picture->Canvas();
  TCanvas* background = form->BackgroundPicture->Canvas();
  const int x = form->Cards[9].X;
  const int y = form->Cards[9].Y;
  for (auto [px, py] : {std::pair{0, 0}, {79, 99}, {40, 17}}) {
    EXPECT_EQ(piece->Pixel(px, py), background->Pixel(x + px, y + py));
  }
  EXPECT_EQ(form->Cards[9].FaceUp, 1);  // a solved slot's flag is left as it is
  EXPECT_EQ(form->Cards[3].FaceUp, 0);
}

}  // namespace
