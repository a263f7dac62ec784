// Typing a name for a new entry of the list, and Escape.

#include "app/direct.h"

void TForm1::FormKeyDown(TObject*, WORD&, TShiftState) {}

void TForm1::Timer2Timer(TObject*) {
  BlinkCursor();
}

void TForm1::BlinkCursor() {}

void TForm1::EndNameEntry() {}
