// The main window's construction, its form resource, the report of a missing picture and the
// release of everything when the window goes.

#include "app/direct.h"

#include <new>
#include <vector>

#include "platform/vcl/jpeg.h"

TForm1* Form1 = nullptr;

// Built before the window exists: reads "liste.dat", sorts it and writes it back.
THighscoreList Highscores;

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  // 1. The form resource.
  ReadFormResource();
  // 2. The 32 slot records were made with the object: no name, all else zero.

  // 3. The game directory. A directory too long for the 255-character buffer is asked for again
  //    with a buffer of the size the platform names, so that it is never cut short.
  std::vector<char> directory(255);
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
  if (length >= directory.size()) {
    directory.resize(length);
    length = GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
  }
  GameDir = AnsiString(directory.data(), length < directory.size() ? length : 0) + "\\";
  CardBackPath = GameDir + "karte.bmp";

  // 4.
  Timer1->SetEnabled(false);
  Timer2->SetEnabled(false);

  // 5. The round.
  TimeLimit = 150;
  TimeLeft = 150;
  Playing = 0;
  ShowHighscores = 0;
  PairsFound = 0;
  OpenCount = 0;

  // 6. Buttons and colours.
  StartRect = TRect(330, 511, 470, 536);
  EndRect = TRect(330, 544, 470, 569);
  StartColor = clNavy;
  TextColor = clWhite;
  StartCaption = "START";

  // 7. Display and geometry.
  DirectDraw = nullptr;
  ScreenWidth = 800;
  ScreenHeight = 600;
  CardWidth = 80;
  CardHeight = 100;
  ColumnGap = 15;
  BoardMargin = 27;
  RowGap = 15;
  PanelLeft = 30;
  PanelSplitLeft = 276;
  PanelSplitRight = 522;
  PanelRight = ScreenWidth - PanelLeft;

  // 8. The card back.
  CardBackPicture = new TBitmap;
  try {
    CardBackPicture->LoadFromFile(CardBackPath);
  } catch (const std::bad_alloc&) {
    throw;  // out of memory: no fault of the file's, and the game cannot go on
  } catch (...) {
    FatalError("Datei: karte.bmp nicht gefunden.");
  }

  // 9. The background picture, decoded from the JPEG file.
  TJPEGImage* jpeg = new TJPEGImage;
  try {
    jpeg->LoadFromFile("vorlage.jpg");
    BackgroundPicture = new TBitmap;
    BackgroundPicture->SetHeight(jpeg->Height());
    BackgroundPicture->SetWidth(jpeg->Width());
    BackgroundPicture->Assign(jpeg);
  } catch (const std::bad_alloc&) {
    throw;  // out of memory: no fault of the file's, and the game cannot go on
  } catch (...) {
    FatalError("Datei: vorlage.jpg nicht gefunden.");
  }
  delete jpeg;

  // 10. The slots' places, row by row from the top, each row from the left.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 8; ++column) {
      DataKarte& slot = Cards[8 * row + column];
      slot.X = BoardMargin + column * (ColumnGap + CardWidth);
      slot.Y = BoardMargin + row * (RowGap + CardHeight);
      slot.FileName = "karte.bmp";
    }
  }

  // 11. Every slot shows the card back.
  for (DataKarte& slot : Cards) {
    slot.Picture = new TBitmap;
    try {
      slot.Picture->LoadFromFile("karte.bmp");
    } catch (const std::bad_alloc&) {
      throw;  // out of memory: no fault of the file's, and the game cannot go on
    } catch (...) {
      Application->MessageBox("Datei: karte.bmp nicht gefunden.", "Fehler", MB_OK);
      ExitCode = 1;
      Application->Terminate();
      break;
    }
    slot.FaceUp = 0;
    slot.Solved = 0;
  }

  // 12. Last of all the clock, so that no tick comes before the window is complete.
  ShowHighscores = 1;
  FirstTick = 1;
  Timer1->SetEnabled(true);
}

void TForm1::ReadFormResource() {
  Left = 328;
  Top = 260;
  ClientWidth = 688;
  ClientHeight = 453;
  BorderStyle = bsNone;
  Caption = "Form1";
  Color = clBlack;
  Font->SetName("MS Sans Serif");
  Font->SetHeight(-11);

  Timer1 = new TTimer(this);
  Timer1->SetEnabled(false);
  Timer1->OnTimer = [this](TObject* sender) { Timer1Timer(sender); };
  Timer2 = new TTimer(this);
  Timer2->SetEnabled(false);
  Timer2->SetInterval(500);
  Timer2->OnTimer = [this](TObject* sender) { Timer2Timer(sender); };
  SaveTimer = new TTimer(this);
  SaveTimer->SetEnabled(false);
  SaveTimer->SetInterval(3000);
  SaveTimer->OnTimer = [this](TObject* sender) { SaveTimerTimer(sender); };

  OnPaint = [this](TObject* sender) { FormPaint(sender); };
  OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    FormMouseDown(sender, button, shift, x, y);
  };
  OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) {
    FormKeyDown(sender, key, shift);
  };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
}

void TForm1::FatalError(const AnsiString& text) {
  Application->MessageBox(text.c_str(), "Fehler", MB_OK);
  // A game that could not load its pictures did not run as it should: the program says so with
  // its exit status as well.
  ExitCode = 1;
  Application->Terminate();
}

void TForm1::FormClose(TObject*, TCloseAction&) {
  // However the window goes (Escape, ENDE, its close button, the session ending), a name being
  // typed is kept in the list as it stands, as Escape keeps it; and a name that could not be
  // saved yet has its last chance, while the window can still show why it failed.
  EndNameEntry();
  SaveUnsavedName();
}

void TForm1::FormDestroy(TObject*) {
  // The program may also end without the window being closed (the display failed during name
  // entry): a name being typed is kept then too.
  EndNameEntry();
  SaveUnsavedName();
  if (DirectDraw != nullptr) ReleaseDisplay();
  delete CardBackPicture;
  CardBackPicture = nullptr;
  delete BackgroundPicture;
  BackgroundPicture = nullptr;
  for (DataKarte& slot : Cards) {
    delete slot.Picture;
    slot.Picture = nullptr;
  }
}
