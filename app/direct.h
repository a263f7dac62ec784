#pragma once
// The main window of the game. It holds the whole game state: the board's 32 slots, the round's
// clock and counters, the panel and button geometry, the pictures and the display objects. Every
// event handler and every game operation is a method of it; their bodies live in the folders of
// their subsystems (app, game, highscore, display).

#include "highscore/highscore_list.h"
#include "platform/ddraw/ddraw.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"

// A flag is a byte holding 0 or 1, compared with 1.
using Flag = unsigned char;

class TForm1 : public TForm {
 public:
  // One slot of the board.
  struct DataKarte {
    int X = 0;                   // left edge on the screen
    int Y = 0;                   // top edge
    Flag FaceUp = 0;             // showing its face and not yet judged
    Flag Solved = 0;             // part of a found pair
    TBitmap* Picture = nullptr;  // what is drawn in the slot; owned by the window
    AnsiString FileName;         // the face's picture file: the card's identity
  };

  explicit TForm1(TComponent* owner);

  // --- the form's components and the game state, in this order ---
  TTimer* Timer1;  // the one-second game clock
  TTimer* Timer2;  // blinks the cursor of the name entry
  // Tries again to save a new name that the end of its name entry could not save (another
  // program held the list), until it is saved.
  TTimer* SaveTimer;
  IDirectDraw* DirectDraw = nullptr;
  IDirectDrawSurface* PrimarySurface = nullptr;
  IDirectDrawSurface* BackSurface = nullptr;
  IDirectDrawPalette* SurfacePalette = nullptr;
  TBitmap* CardBackPicture = nullptr;
  TBitmap* BackgroundPicture = nullptr;
  int FirstTick = 0;
  int CardHeight = 0;
  int CardWidth = 0;
  int ColumnGap = 0;
  int RowGap = 0;
  int BoardMargin = 0;
  int ScreenWidth = 0;
  int ScreenHeight = 0;
  int PanelLeft = 0;
  int PanelSplitLeft = 0;
  int PanelSplitRight = 0;
  int PanelRight = 0;
  int TimeLeft = 0;
  int TimeLimit = 0;
  int ResultTime = 0;
  Flag Playing = 0;
  int PairsFound = 0;
  int OpenCount = 0;
  Flag ShowHighscores = 0;
  Flag EnteringName = 0;
  AnsiString NameText;
  TRect StartRect;
  TRect EndRect;
  AnsiString StartCaption;
  TColor StartColor = clBlack;
  TColor TextColor = clBlack;
  AnsiString GameDir;
  AnsiString CardBackPath;
  DataKarte Cards[32];

  // --- event handlers ---
  void FormPaint(TObject* Sender);
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void Timer1Timer(TObject* Sender);
  void Timer2Timer(TObject* Sender);
  void SaveTimerTimer(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);

  // --- application shell ---
  // Shows text in a box captioned "Fehler" and asks the application to end with a failure
  // status; returns to the caller, which goes on with its next step.
  void FatalError(const AnsiString& text);

  // --- display ---
  void InitDisplay();
  void ShowFrame();
  void ComposeFrame(HDC dc);
  void DrawBackground(TCanvas* canvas);
  void DrawHighscores(TCanvas* canvas);

  // --- game rules ---
  void DealCards();
  void TurnCardAt(int x, int y);
  void RefreshCardPictures();
  void PlayPairEffect(int first, int second);

  // --- name entry ---
  void BlinkCursor();
  void EndNameEntry();
  // As the game ends: the last chance of a new name that is not saved yet. When it still cannot
  // be saved, the player is told in a box that names the file, and the game ends with a failure
  // status. Once only.
  void SaveUnsavedName();
  Flag LastChanceTaken = 0;

 private:
  // What the form's resource sets up: the window's look, the timers' settings and the wiring of
  // the events to their handlers.
  void ReadFormResource();
  // Lets go of the display objects: the primary surface (which takes its back buffer with it),
  // then the display object (which takes the palette).
  void ReleaseDisplay();
};

extern TForm1* Form1;
// The top-ten list, built during static initialisation before the window exists.
extern THighscoreList Highscores;
