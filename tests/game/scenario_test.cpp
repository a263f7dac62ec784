// Whole rounds through the message loop, from a fixed clock: one won by pressing the pairs and
// named, one lost by time-out; the list and its file afterwards.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/round_fixture.h"

namespace {

using paare::test::RoundTest;

class ScenarioTest : public RoundTest {
 protected:
  std::string ListFile() {
    const auto bytes = dir.Read("liste.dat");
    return std::string(bytes.begin(), bytes.end());
  }
  void Click(int x, int y, std::int64_t at) {
    machine.PostMouseDown(x, y, host::MouseButton::Left, at);
  }
  void ClickSlot(int slot, std::int64_t at) {
    Click(form->Cards[slot].X + 40, form->Cards[slot].Y + 50, at);
  }
};

TEST_F(ScenarioTest, AWonRoundIsNamedAndSavedAndALostOneChangesNothing) {
  // Won: past the launch ticks, the start button in second 1 of the clock (the known board),
  // then the sixteen pairs, a try every 0.6 s.
  Application->RunFor(2500);
  machine.SetWallSeconds(1);
  std::int64_t at = machine.NowMs();
  Click(400, 523, at);
  for (auto [first, second] : Pairs()) {
    ClickSlot(first, at += 100);
    ClickSlot(second, at += 100);
    at += 400;
  }
  Application->RunFor(at + 2000 - machine.NowMs());
  EXPECT_EQ(form->PairsFound, 16);
  ASSERT_EQ(form->Playing, 0);
  const int seconds = form->ResultTime;
  EXPECT_EQ(seconds, 150 - form->TimeLeft);
  // The last pair is judged 9.2 s after START (its effect ends at 9.65 s). A tick that falls due
  // during a pair effect arrives after it but keeps the clock's second, so the round ends with
  // the tenth tick: ten seconds, as many as the round really lasted.
  EXPECT_EQ(seconds, 10);
  ASSERT_EQ(form->EnteringName, 1);
  EXPECT_EQ(Highscores.Times[0], seconds);

  // The cursor blinks, then the player types a name and presses Enter.
  Application->RunFor(1200);
  for (WORD key : {WORD{'A'}, WORD{'N'}, WORD{'N'}, WORD{'A'}, WORD{13}}) {
    machine.PostKey(key, machine.NowMs() + 200);
    Application->RunFor(300);
  }
  EXPECT_EQ(form->EnteringName, 0);
  std::string expected = "ANNA\r\n" + std::to_string(seconds) + "\r\n";
  for (int i = 0; i < 9; ++i)
    expected += "- Leer -\r\n" + std::to_string(140 + i) + "\r\n";
  expected += "checksumme";
  EXPECT_EQ(ListFile(), expected);
  EXPECT_EQ(machine.sounds.size(), 1u);

  // Lost: a new round in which nothing is turned until the time is up.
  Click(400, 523, machine.NowMs() + 500);
  Application->RunFor(152'000);
  EXPECT_EQ(form->Playing, 0);
  EXPECT_EQ(form->ResultTime, 150);
  EXPECT_EQ(form->EnteringName, 0);
  EXPECT_EQ(ListFile(), expected);
  EXPECT_EQ(std::string(Highscores.Names[0]), "ANNA");
  EXPECT_EQ(machine.sounds.size(), 2u);
  EXPECT_TRUE(machine.message_boxes.empty());
  EXPECT_FALSE(Application->Terminated());

  // The end button ends the game; the list stays as saved.
  Click(400, 556, machine.NowMs() + 100);
  Application->RunFor(1000);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(ListFile(), expected);
}

}  // namespace
