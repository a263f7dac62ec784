// The one presenter of the game: every frame is composed whole from the game state into the back
// buffer and flipped to the screen.

#include "app/direct.h"

namespace {

// The text after "V1.00 " in the version banner.
constexpr const char* kWebAddress = "paare.example.org";

}  // namespace

void TForm1::ShowFrame() {
  // Without the surfaces of a complete display set-up there is nothing to present.
  if (PrimarySurface == nullptr || BackSurface == nullptr) return;
  HDC dc = nullptr;
  if (BackSurface->GetDC(&dc) == DD_OK) {
    ComposeFrame(dc);
    BackSurface->ReleaseDC(dc);
  }
  for (;;) {
    const HRESULT result = PrimarySurface->Flip(nullptr, 0);
    if (result == DD_OK) return;
    if (result == DDERR_WASSTILLDRAWING) continue;
    // A lost display that cannot be restored yet waits for the next paint, which sets the
    // display up anew; one that was restored, and any other failure, ends the game.
    if (result == DDERR_SURFACELOST && PrimarySurface->Restore() != DD_OK) return;
    Close();
    return;
  }
}

void TForm1::ComposeFrame(HDC dc) {
  TCanvas* canvas = new TCanvas;
  canvas->SetHandle(dc);

  DrawBackground(canvas);

  for (const DataKarte& slot : Cards)
    canvas->Draw(slot.X, slot.Y, slot.Picture);

  canvas->Brush->SetColor(StartColor);
  canvas->Rectangle(StartRect.Left, StartRect.Top, StartRect.Right, StartRect.Bottom);
  canvas->Font->SetName("Ariel");
  canvas->Font->SetSize(12);
  canvas->Font->SetColor(TextColor);
  canvas->TextOut(StartRect.Left + 46, StartRect.Top + 2, StartCaption);

  canvas->Brush->SetColor(clNavy);
  canvas->Rectangle(EndRect.Left, EndRect.Top, EndRect.Right, EndRect.Bottom);
  canvas->TextOut(EndRect.Left + 48, EndRect.Top + 2, "ENDE");

  const AnsiString time_left = IntToStr(TimeLeft);
  int width = canvas->TextWidth(time_left);
  canvas->Brush->SetStyle(bsClear);
  canvas->TextOut(PanelSplitRight + (PanelRight - PanelSplitRight - width) / 2, 540, time_left);

  const AnsiString pairs_found = IntToStr(PairsFound);
  width = canvas->TextWidth(pairs_found);
  canvas->TextOut(PanelLeft + (PanelSplitLeft - PanelLeft - width) / 2, 540, pairs_found);

  if (Playing == 0 && ShowHighscores == 1) DrawHighscores(canvas);

  delete canvas;
}

void TForm1::DrawBackground(TCanvas* canvas) {
  canvas->Draw(0, 0, BackgroundPicture);

  canvas->Pen->SetMode(pmCopy);
  canvas->Pen->SetColor(TextColor);
  canvas->Pen->SetStyle(psSolid);
  canvas->Pen->SetWidth(2);
  canvas->MoveTo(PanelLeft, ScreenHeight - 100);
  canvas->LineTo(PanelRight, ScreenHeight - 100);
  canvas->LineTo(PanelRight, ScreenHeight - 20);
  canvas->LineTo(PanelLeft, ScreenHeight - 20);
  canvas->LineTo(PanelLeft, ScreenHeight - 100);
  canvas->MoveTo(PanelSplitLeft, ScreenHeight - 100);
  canvas->LineTo(PanelSplitLeft, ScreenHeight - 20);
  canvas->MoveTo(PanelSplitRight, ScreenHeight - 100);
  canvas->LineTo(PanelSplitRight, ScreenHeight - 20);

  canvas->Font->SetName("Ariel");
  canvas->Font->SetColor(TextColor);
  canvas->Font->SetSize(14);
  canvas->Brush->SetStyle(bsClear);
  canvas->TextOut(125, StartRect.Top + 1, "Paare");
  canvas->TextOut(625, StartRect.Top + 1, "Zeit");

  canvas->Font->SetName("Ariel");
  canvas->Font->SetColor(clWhite);
  canvas->Font->SetSize(6);
  canvas->TextOut(695, 585, AnsiString("V1.00 ") + kWebAddress);
}

void TForm1::DrawHighscores(TCanvas* canvas) {
  Highscores.DrawTable(canvas);
}
