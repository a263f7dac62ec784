// Round control: the two buttons, presses on the board, and the game clock.

#include "app/direct.h"

void TForm1::FormMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
  // Three tests, each made whatever the ones before did; every button and mouse button acts alike.
  if (StartRect.Left < X && X < StartRect.Right && StartRect.Top < Y && Y < StartRect.Bottom) {
    EndNameEntry();
    Timer1->SetEnabled(true);
    Playing = 1;
    ShowHighscores = 0;
    TimeLeft = TimeLimit;
    PairsFound = 0;
    StartColor = clGray;
    StartCaption = "Start";
    DealCards();
    RefreshCardPictures();
    ShowFrame();
  }
  if (EndRect.Left < X && X < EndRect.Right && EndRect.Top < Y && Y < EndRect.Bottom) {
    EndNameEntry();
    Timer1->SetEnabled(false);
    Close();
  }
  if (Playing == 1) TurnCardAt(X, Y);
}

void TForm1::Timer1Timer(TObject*) {
  Timer1->SetEnabled(false);
  if (Playing == 1) --TimeLeft;
  // A tick ends a round only while one runs: the launch's second tick finds the pairs of a round
  // that its first tick ended still counted.
  if (Playing == 1 && (TimeLeft == 0 || PairsFound == 16)) {
    Playing = 0;
    ShowHighscores = 1;
    StartColor = clNavy;
    StartCaption = "Start";
    if (TimeLeft == 0) {
      // The time ran out, even if the last pair was found in this very second.
      ResultTime = TimeLimit;
    } else {
      ResultTime = TimeLimit - TimeLeft;
      if (Highscores.Insert(ResultTime) != 0) {
        EnteringName = 1;
        NameText = "";
        Timer2->SetEnabled(true);
      }
    }
    PlaySoundA("jingle.wav", nullptr, SND_FILENAME | SND_ASYNC);
  }
  ShowFrame();
  if (Playing == 1) Timer1->SetEnabled(true);
  if (FirstTick == 1) {
    Timer1->SetEnabled(true);
    FirstTick = 0;
  }
}
