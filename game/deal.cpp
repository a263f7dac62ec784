// Dealing: sixteen pairs of faces at random on the 32 slots.

#include "game/deal.h"

#include "app/direct.h"

void DealFaceValues(TDealGenerator& generator, int (&values)[32]) {
  for (int slot = 0; slot < 32; ++slot) {
    int value = generator.Draw() % 16;
    for (;;) {
      int holders = 0;
      for (int earlier = 0; earlier < slot; ++earlier)
        holders += values[earlier] == value ? 1 : 0;
      if (holders < 2) break;
      value = generator.Draw() % 16;
    }
    values[slot] = value;
  }
}

void TForm1::DealCards() {
  // Seeded from the clock at every deal: two deals within the same second are the same board.
  TDealGenerator generator(static_cast<std::uint32_t>(CurrentTimeSeconds()));
  int values[32];
  DealFaceValues(generator, values);
  for (int slot = 0; slot < 32; ++slot) {
    Cards[slot].FileName = IntToStr(values[slot]) + ".bmp";
    Cards[slot].FaceUp = 0;
    Cards[slot].Solved = 0;
  }
}
