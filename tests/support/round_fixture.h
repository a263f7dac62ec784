#pragma once
// A game started on the headless host with the default files and the clock at second 1, so
// that the start button deals the known board of seed 1.

#include <vector>

#include "tests/support/game_fixture.h"

namespace paare::test {

// The faces of slots 0 to 31 on the board dealt at second 1.
inline constexpr int kSeedOneDeal[32] = {10, 14, 8, 12, 6, 6, 4,  4,  15, 10, 1, 3,  12, 1, 7, 7,
                                         15, 8,  0, 0,  2, 9, 13, 11, 3,  11, 9, 14, 13, 5, 2, 5};

class RoundTest : public GameTest {
 protected:
  RoundTest();

  // A press in the middle of a slot, of the start button, of the end button, anywhere.
  void PressSlot(int slot);
  void PressStart() { Press(400, 523); }
  void PressEnd() { Press(400, 556); }
  void Press(int x, int y);
  // Wins a round in 42 seconds: START at 2.5 s, the sixteenth pair found after 41 ticks; name
  // entry then waits (at rank 1 of a list that such a time beats).
  void WinRoundIn42Seconds();
  // The two slots of each face on the seed-1 board, lower slot first.
  static std::vector<std::pair<int, int>> Pairs();

  TForm1* form = nullptr;
};

}  // namespace paare::test
