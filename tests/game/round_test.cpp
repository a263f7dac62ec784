// Round control: the buttons, the launch ticks, the clock and the end of a round.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/round_fixture.h"

namespace {

using paare::test::RoundTest;

TEST_F(RoundTest, StartButtonIsHitOnlyStrictlyInside) {
  // The edges 330, 470, 511 and 536 miss, and the pixels just inside them hit. The last point lies
  // below the start button and above the end button.
  const struct {
    int x, y;
    bool starts;
  } cases[] = {{330, 520, false}, {470, 520, false}, {400, 511, false}, {400, 536, false},
               {331, 512, true},  {469, 535, true},  {400, 540, false}};
  for (const auto& c : cases) {
    // A hit leaves Playing at 1, which would hide a miss in the next case.
    form->Playing = 0;
    Press(c.x, c.y);
    EXPECT_EQ(form->Playing, c.starts ? 1 : 0) << c.x << "," << c.y;
  }
}

TEST_F(RoundTest, StartingARoundResetsTheRoundAndDeals) {
  // Leftovers that differ from the starting values, so the checks below prove a reset.
  form->PairsFound = 7;
  form->TimeLeft = 12;
  PressStart();
  EXPECT_EQ(form->Playing, 1);
  EXPECT_EQ(form->ShowHighscores, 0);
  EXPECT_EQ(form->TimeLeft, 150);
  EXPECT_EQ(form->PairsFound, 0);
  EXPECT_EQ(form->StartColor, clGray);
  EXPECT_EQ(form->StartCaption, "Start");
  // Slot 0 of the board for seed 1, which shows that the press also dealt the cards.
  EXPECT_EQ(form->Cards[0].FileName, "10.bmp");
  EXPECT_TRUE(form->Timer1->Enabled());
  // The frame shows the grey button and no table.
  EXPECT_EQ(Screen(335, 533), clGray);
}

TEST_F(RoundTest, EndButtonEndsTheProgram) {
  for (auto [x, y, ends] :
       {std::tuple{330, 556, false}, {400, 544, false}, {400, 569, false}, {331, 545, true}}) {
    // Undoes what an accepted press changes, the ended state and the stopped timer, so that each
    // case is judged alone.
    Application->Initialize();
    form->Timer1->SetEnabled(true);
    Press(x, y);
    EXPECT_EQ(Application->Terminated(), ends) << x << "," << y;
    EXPECT_EQ(form->Timer1->Enabled(), !ends);
  }
}

TEST_F(RoundTest, EndButtonDuringARoundAlsoReachesTheBoard) {
  PressStart();
  // Counted after the start, so that the frame expected below can only come from the press on the
  // end button.
  const int frames = machine.FramesPresented();
  PressEnd();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(machine.FramesPresented(), frames + 1);  // card turning presented a frame
}

// Five hundred presses in half a second on two cards that are no pair: each second press holds
// the game for the 450 ms of the pair effect, so they queue up for minutes. A request to end the
// program, or Escape, behind them still ends it within a second.
TEST_F(RoundTest, QueuedPressesNeverHoldUpTheEnd) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "a request to end");
    Application->Initialize();
    PressStart();
    ASSERT_NE(paare::test::kSeedOneDeal[0], paare::test::kSeedOneDeal[1]);
    const std::int64_t start = machine.NowMs();
    for (int i = 0; i < 500; ++i) {
      const TForm1::DataKarte& slot = form->Cards[i % 2];
      machine.PostMouseDown(slot.X + 40, slot.Y + 50, host::MouseButton::Left, start + i);
    }
    const std::int64_t asked = start + 500;
    if (escape) {
      machine.PostKey(27, asked);
    } else {
      machine.PostQuit(asked);
    }
    EXPECT_FALSE(Application->RunFor(600'000));
    EXPECT_LT(machine.NowMs() - asked, 1000);
    EXPECT_GT(machine.PendingEvents(), 400u);  // the presses it overtook
    while (machine.WaitEvent(0)) {
    }
  }
}

TEST_F(RoundTest, TwoLaunchTicksThenTheClockRests) {
  // The first frame came with the first paint at 0.
  EXPECT_EQ(machine.FramesPresented(), 1);
  Application->RunFor(1000);
  EXPECT_EQ(machine.FramesPresented(), 2);
  EXPECT_EQ(form->FirstTick, 0);
  Application->RunFor(1000);
  EXPECT_EQ(machine.FramesPresented(), 3);
  // A whole minute without a frame shows that the timer has really stopped. The launch ticks take
  // nothing from the time left.
  Application->RunFor(60'000);
  EXPECT_EQ(machine.FramesPresented(), 3);
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_EQ(form->TimeLeft, 150);
}

TEST_F(RoundTest, ClockCountsDownOnceASecond) {
  Application->RunFor(2500);  // past the launch ticks
  PressStart();
  // The press at 2.5 s starts the timer anew, so ticks come at 3.5 to 12.5 s. The tenth falls on
  // the very end of this run and still counts.
  Application->RunFor(10'000);
  EXPECT_EQ(form->TimeLeft, 140);
  EXPECT_EQ(form->Playing, 1);
}

TEST_F(RoundTest, StartDuringARoundKeepsTheClocksSecondGoing) {
  Application->RunFor(2500);
  machine.PostMouseDown(400, 523, host::MouseButton::Left, machine.NowMs());  // start at 2.5 s
  machine.PostMouseDown(400, 523, host::MouseButton::Right, machine.NowMs() + 5700);  // again
  Application->RunFor(5900);  // to 8.4 s: ticks at 3.5 ... 7.5 s, then the new round at 8.2 s
  // Five ticks had brought the time down to 145, so 150 can only come from the second press.
  EXPECT_EQ(form->TimeLeft, 150);
  // The clock's second was not restarted by the new round: its tick comes at 8.5 s, not 9.2 s.
  Application->RunFor(100);
  EXPECT_EQ(form->TimeLeft, 149);
}

TEST_F(RoundTest, SixteenthPairEndsTheRoundAtTheNextTickWithTheTicksCounted) {
  Application->RunFor(2500);
  PressStart();
  Application->RunFor(41'500);  // 41 ticks
  ASSERT_EQ(form->TimeLeft, 109);
  // Set by hand between two ticks. Nothing happens until the 42nd tick, which brings the time left
  // to 108 and the result to 150 - 108 = 42.
  form->PairsFound = 16;
  Application->RunFor(600);
  EXPECT_EQ(form->Playing, 0);
  EXPECT_EQ(form->ResultTime, 42);
  EXPECT_EQ(Highscores.Times[0], 42);
  // The best time in the list was 140, so 42 takes the first place.
  EXPECT_EQ(Highscores.NewRank, 1);
  EXPECT_EQ(form->EnteringName, 1);
  EXPECT_EQ(form->NameText, "");
  EXPECT_TRUE(form->Timer2->Enabled());
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_EQ(form->ShowHighscores, 1);
  EXPECT_EQ(form->StartColor, clNavy);
  EXPECT_EQ(form->StartCaption, "Start");
  // One sound is asserted before its name is read by index.
  ASSERT_EQ(machine.sounds.size(), 1u);
  EXPECT_EQ(machine.sounds[0], "jingle.wav");
}

TEST_F(RoundTest, LastPairInTheLastSecondCountsAsTimeOut) {
  Application->RunFor(2500);
  PressStart();
  Application->RunFor(149'500);
  // 149 ticks have passed. The next one takes the time to 0, and running out of time goes before
  // the sixteen pairs found.
  ASSERT_EQ(form->TimeLeft, 1);
  form->PairsFound = 16;
  Application->RunFor(600);
  EXPECT_EQ(form->TimeLeft, 0);
  EXPECT_EQ(form->Playing, 0);
  EXPECT_EQ(form->ResultTime, 150);
  EXPECT_EQ(form->EnteringName, 0);
  EXPECT_EQ(Highscores.Times[0], 140);  // nothing entered
  EXPECT_EQ(machine.sounds.size(), 1u);
}

TEST_F(RoundTest, TimeOutEndsTheRoundWithTheSoundAndWithoutAName) {
  Application->RunFor(2500);
  PressStart();
  // One second longer than the round: a clock still running would take the time below 0.
  Application->RunFor(151'000);
  EXPECT_EQ(form->Playing, 0);
  EXPECT_EQ(form->TimeLeft, 0);
  EXPECT_EQ(form->ResultTime, 150);
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_EQ(machine.sounds.size(), 1u);
  EXPECT_EQ(form->ShowHighscores, 1);
}

TEST_F(RoundTest, AWinTooSlowForTheListStartsNoNameEntry) {
  Application->RunFor(2500);
  PressStart();
  Application->RunFor(148'500);  // 148 ticks
  ASSERT_EQ(form->TimeLeft, 2);
  form->PairsFound = 16;
  // Brings the 149th tick, which leaves 1 second, so the round is won and not timed out. An equal
  // time does not displace the tenth entry, and rank 0 means no place.
  Application->RunFor(1000);
  EXPECT_EQ(form->Playing, 0);
  EXPECT_EQ(form->ResultTime, 149);  // not faster than the tenth entry's 149
  EXPECT_EQ(Highscores.NewRank, 0);
  EXPECT_EQ(form->EnteringName, 0);
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_EQ(machine.sounds.size(), 1u);
}

TEST_F(RoundTest, MissingJingleIsSilent) {
  Remove("jingle.wav");
  // Neither the file nor a device is there, and the round must still end normally and without a
  // message box.
  machine.sound_device = false;
  Application->RunFor(2500);
  PressStart();
  Application->RunFor(151'000);
  EXPECT_EQ(form->Playing, 0);
  EXPECT_TRUE(machine.message_boxes.empty());
}

TEST_F(RoundTest, AnyMouseButtonActs) {
  for (host::MouseButton button : {host::MouseButton::Right, host::MouseButton::Middle}) {
    // The first button has already started a round, so the flag is cleared for the second to prove
    // itself.
    form->Playing = 0;
    machine.PostMouseDown(400, 523, button);
    // Delivers the posted press without moving the clock on.
    Application->RunFor(0);
    EXPECT_EQ(form->Playing, 1);
  }
}

// A player (or a program clicking for one) who turns a card every few hundred milliseconds,
// faster than the pair effect judges them: the presses queue up behind the effects, yet the
// clock counts the seconds that really pass. The time entered is the number of seconds from
// START to the judgement of the last pair, counting the second of the tick that ends the round.
TEST_F(RoundTest, PressesFasterThanTheEffectsLeaveTheClockCountingRealSeconds) {
  for (const int every_ms : {150, 250, 400}) {
    SCOPED_TRACE(every_ms);
    Application->Initialize();
    Application->RunFor(2500);  // past the launch ticks
    machine.SetWallSeconds(1);  // the known deal
    const std::int64_t start = machine.NowMs();
    PressStart();
    std::int64_t at = start;
    for (const auto& [first, second] : Pairs()) {
      for (const int slot : {first, second}) {
        at += every_ms;
        const TForm1::DataKarte& card = form->Cards[slot];
        machine.PostMouseDown(card.X + 40, card.Y + 50, host::MouseButton::Left, at);
      }
    }
    // When the press that finds the last pair is handled: the pair is judged then.
    std::int64_t judged = -1;
    const TMouseEvent handler = form->OnMouseDown;
    form->OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
      const std::int64_t pressed = machine.NowMs();
      handler(sender, button, shift, x, y);
      if (judged < 0 && form->PairsFound == 16) judged = pressed;
    };
    Application->RunFor(60'000);
    form->OnMouseDown = handler;
    ASSERT_EQ(form->Playing, 0);
    ASSERT_GT(judged, 0);
    // The effects of the fifteen pairs before take 6.75 s.
    EXPECT_GE(judged - start, 15 * 450);
    EXPECT_EQ(form->ResultTime,
              static_cast<int>(std::ceil(static_cast<double>(judged - start) / 1000.0)));
    EXPECT_EQ(Highscores.Times[0], form->ResultTime);
    form->EndNameEntry();
    Remove("liste.dat");
    Highscores.Load();
  }
}

// START within the game's first second and all pairs found before its first tick: the launch's
// first tick ends the round, and its second, which the launch still brings, finds the sixteen
// pairs still counted. The round ends once: one entry, one name entry, one jingle.
TEST_F(RoundTest, ARoundWonBeforeTheLaunchTicksEndsOnce) {
  machine.PostMouseDown(400, 523, host::MouseButton::Left, 500);
  Application->RunFor(600);
  ASSERT_EQ(form->Playing, 1);
  ASSERT_EQ(form->FirstTick, 1);
  form->PairsFound = 16;
  Application->RunFor(2000);  // both launch ticks
  EXPECT_EQ(form->Playing, 0);
  EXPECT_EQ(form->ResultTime, 1);
  EXPECT_EQ(std::count(std::begin(Highscores.Times), std::end(Highscores.Times), 1), 1);
  EXPECT_EQ(Highscores.NewRank, 1);
  EXPECT_EQ(machine.sounds.size(), 1u);
  for (const WORD key : {WORD{'A'}, WORD{'N'}, WORD{'N'}, WORD{'A'}, WORD{13}}) {
    machine.PostKey(key);
    Application->RunFor(0);
  }
  Application->RunFor(5000);
  EXPECT_EQ(form->EnteringName, 0);
  EXPECT_STREQ(Highscores.Names[0], "ANNA");
  EXPECT_EQ(Highscores.Times[0], 1);
  EXPECT_NE(Highscores.Times[1], 1);
}

}  // namespace
