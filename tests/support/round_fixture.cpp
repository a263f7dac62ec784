/*
 * Plays a started game through the form's own mouse handler, with positions taken from the cards,
 * and reads the matching slots from the known deal.
 */
#include "tests/support/round_fixture.h"

namespace paare::test {

RoundTest::RoundTest() {
  WriteAssets();
  machine.SetWallSeconds(1);
  form = StartGame();
}

void RoundTest::PressSlot(int slot) {
  Press(form->Cards[slot].X + form->CardWidth / 2, form->Cards[slot].Y + form->CardHeight / 2);
}

void RoundTest::Press(int x, int y) {
  form->FormMouseDown(form, mbLeft, TShiftState(), x, y);
}

void RoundTest::WinRoundIn42Seconds() {
  Application->RunFor(2500);
  PressStart();
  Application->RunFor(41'500);
  // Set between two ticks: 41 have passed since START, and the half second that follows brings the
  // 42nd, which finds all sixteen pairs.
  form->PairsFound = 16;
  Application->RunFor(500);
}

std::vector<std::pair<int, int>> RoundTest::Pairs() {
  std::vector<std::pair<int, int>> pairs;
  // Ordered by face: face 0 lies in slots 18 and 19, so the first pair is (18, 19).
  for (int face = 0; face < 16; ++face) {
    int first = -1;
    for (int slot = 0; slot < 32; ++slot) {
      if (kSeedOneDeal[slot] != face) continue;
      if (first < 0) {
        first = slot;
      } else {
        pairs.emplace_back(first, slot);
      }
    }
  }
  return pairs;
}

}  // namespace paare::test
