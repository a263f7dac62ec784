// The game's own recovery when the screen loses its surfaces during a round: it goes on without
// frames and without ending, and the next paint brings the display and the frames back.

#include <gtest/gtest.h>

#include "tests/support/round_fixture.h"

namespace {

using paare::test::RoundTest;

TEST_F(RoundTest, MinimisedWindowDuringARoundRecoversOnItsNextPaint) {
  Application->RunFor(2500);
  machine.SetWallSeconds(1);  // the known board
  PressStart();
  Application->RunFor(3000);
  const int frames = machine.FramesPresented();
  machine.Minimise();
  Application->RunFor(5000);  // five ticks without a screen
  EXPECT_EQ(machine.FramesPresented(), frames);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(form->TimeLeft, 142);
  EXPECT_EQ(form->Playing, 1);
  PressSlot(4);  // a press while minimised still turns the card
  EXPECT_EQ(form->Cards[4].FaceUp, 1);

  machine.Unminimise();
  Application->RunFor(0);
  EXPECT_EQ(machine.FramesPresented(), frames + 1);
  PressSlot(5);  // and the pair is judged, with its effect on the screen again
  EXPECT_EQ(form->PairsFound, 1);
  EXPECT_EQ(machine.FramesPresented(), frames + 1 + 11);
  Application->RunFor(1000);
  EXPECT_EQ(machine.FramesPresented(), frames + 13);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(machine.message_boxes.empty());
}

}  // namespace
