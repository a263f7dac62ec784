// Round control: the two buttons, presses on the board, and the game clock.

#include "app/direct.h"

void TForm1::FormMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}

void TForm1::Timer1Timer(TObject*) {}
