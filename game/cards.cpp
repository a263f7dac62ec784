// Dealing, turning and judging cards, and the pair effect.

#include "app/direct.h"

void TForm1::DealCards() {}

void TForm1::TurnCardAt(int, int) {}

void TForm1::RefreshCardPictures() {}

void TForm1::PlayPairEffect(int, int) {}
