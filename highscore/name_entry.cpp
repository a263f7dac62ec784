// Typing a name for a new entry of the list, the blinking cursor, Escape, and a new name that
// could not be saved at once.

#include "app/direct.h"

namespace {

constexpr WORD kEscape = 27;
constexpr WORD kEnter = 13;
constexpr WORD kBackspace = 8;

}  // namespace

void TForm1::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == kEscape) {
    EndNameEntry();
    Close();
    return;
  }
  if (EnteringName != 1) return;
  if (Timer2->Enabled()) {
    // The first key after name entry began stops the blinking; the entry keeps what it showed.
    Timer2->SetEnabled(false);
    NameText = "";
  }
  if (Key == kEnter) {
    EndNameEntry();
    ShowFrame();
    return;
  }
  if (Key == kBackspace) {
    if (NameText.empty()) return;
    NameText.pop_back();
    Highscores.SetName(NameText);
    ShowFrame();
    return;
  }
  const bool letter = Key >= 'A' && Key <= 'Z';
  const bool digit = Key >= '0' && Key <= '9';
  if (letter || digit) {
    if (NameText.size() < 9) {
      NameText += static_cast<char>(Key);
      Highscores.SetName(NameText);
    }
    ShowFrame();
  }
}

void TForm1::Timer2Timer(TObject*) {
  BlinkCursor();
}

void TForm1::BlinkCursor() {
  if (NameText.empty()) {
    NameText.assign(1, '_');
  } else if (NameText == "_") {
    NameText.clear();
  } else {
    return;
  }
  Highscores.SetName(NameText);
  ShowFrame();
}

void TForm1::EndNameEntry() {
  if (EnteringName != 1) return;
  EnteringName = 0;
  Highscores.Save();
  Timer2->SetEnabled(false);
  // A name that could not be saved (another program held the list) stays in the list, and is
  // saved at the next chance.
  if (Highscores.Unsaved()) SaveTimer->SetEnabled(true);
}

void TForm1::SaveTimerTimer(TObject*) {
  if (Highscores.SaveUnsaved(false)) SaveTimer->SetEnabled(false);
}

void TForm1::SaveUnsavedName() {
  if (LastChanceTaken == 1) return;
  LastChanceTaken = 1;
  SaveTimer->SetEnabled(false);
  if (Highscores.SaveUnsaved(true)) return;
  Application->MessageBox(Highscores.UnsavedMessage().c_str(), "Fehler", MB_OK);
  ExitCode = 1;
}
