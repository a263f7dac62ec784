// Shows one known frame through the platform layer in a real window: the background picture and
// the card pictures of the current directory (when they are there), four colour patches in the
// corners, a line, a framed button and text. Every mouse press is written to standard output as
// "press X Y" in frame pixels and marked on the frame; Escape or a press on "ENDE" ends it.

#include <cstdio>
#include <memory>
#include <string>

#include "platform/ddraw/ddraw.h"
#include "platform/host/machine.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/jpeg.h"

namespace {

// The first paint sets up a full-screen display with a back buffer; later paints, and presses
// outside the button, rebuild the whole picture in that buffer and flip it to the screen. The
// constructor ties the form's events to these steps and loads the pictures beforehand, so painting
// reads no files. A press leaves its position in fields that the next composition reads.
const TRect kEndButton(330, 544, 470, 569);

class TDemoForm : public TForm {
 public:
  explicit TDemoForm(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    Color = clBlack;
    OnPaint = [this](TObject*) { SetUpDisplay(); };
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) { Press(x, y); };
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
      if (key == 27) Close();
    };
    OnDestroy = [this](TObject*) { Release(); };
    try {
      TJPEGImage jpeg;
      jpeg.LoadFromFile("vorlage.jpg");
      background_.Assign(&jpeg);
    } catch (const Exception&) {
      // A failed load leaves an empty bitmap, so the plain fill shows instead.
      background_.SetSize(0, 0);
    }
    // Entries 0 to 15 come from "0.bmp" to "15.bmp", entry 16 from "karte.bmp". The try sits
    // inside the loop so that one failed file does not stop the rest.
    for (int i = 0; i < 17; ++i) {
      try {
        cards_[i].LoadFromFile(i == 16 ? "karte.bmp" : std::to_string(i) + ".bmp");
      } catch (const Exception&) {
      }
    }
  }

 private:
  void SetUpDisplay() {
    // The pointer doubles as the mark that setup was already tried, so later paints only redraw.
    if (direct_draw_ != nullptr) {
      Show();
      return;
    }
    if (DirectDrawCreate(nullptr, &direct_draw_, nullptr) != DD_OK) return;
    // DirectDraw grants a flipping primary surface only in exclusive full-screen mode, so this
    // comes before CreateSurface.
    direct_draw_->SetCooperativeLevel(Handle(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    direct_draw_->SetDisplayMode(800, 600, 32);
    DDSURFACEDESC description;
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    description.dwBackBufferCount = 1;
    if (direct_draw_->CreateSurface(&description, &primary_, nullptr) != DD_OK) return;
    DDSCAPS caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    if (primary_->GetAttachedSurface(&caps, &back_) != DD_OK) return;
    Show();
  }

  void Show() {
    if (primary_ == nullptr || back_ == nullptr) return;
    HDC dc = nullptr;
    if (back_->GetDC(&dc) == DD_OK) {
      TCanvas canvas;
      canvas.SetHandle(dc);
      Compose(canvas);
      // The DC must be given back before the flip, as a surface cannot be flipped while one is
      // held.
      back_->ReleaseDC(dc);
    }
    primary_->Flip(nullptr, 0);
  }

  void Compose(TCanvas& canvas) {
    // TColor holds blue in the high byte: 0x302010 is red 0x10, green 0x20, blue 0x30.
    canvas.Brush->SetColor(0x302010);
    canvas.FillRect(TRect(0, 0, 800, 600));
    canvas.Draw(0, 0, &background_);
    // Eight columns by four rows: the upper two rows repeat picture 16, the lower two show 0 to
    // 15. Slot 19 is column 3, row 2, so picture 3 lands at (312, 257).
    for (int slot = 0; slot < 32; ++slot) {
      const int x = 27 + (slot % 8) * 95;
      const int y = 27 + (slot / 8) * 115;
      canvas.Draw(x, y, &cards_[slot < 16 ? 16 : slot - 16]);
    }
    // Colour patches in the corners: red, lime, blue, white.
    const TColor patches[4] = {clRed, clLime, clBlue, clWhite};
    const TRect places[4] = {TRect(0, 0, 20, 20), TRect(780, 0, 800, 20), TRect(0, 580, 20, 600),
                             TRect(780, 580, 800, 600)};
    for (int i = 0; i < 4; ++i) {
      canvas.Brush->SetColor(patches[i]);
      canvas.FillRect(places[i]);
    }
    canvas.Pen->SetColor(clWhite);
    canvas.Pen->SetWidth(2);
    canvas.MoveTo(30, 500);
    canvas.LineTo(770, 500);
    canvas.Brush->SetColor(clNavy);
    canvas.Rectangle(kEndButton);
    canvas.Font->SetName("Ariel");
    canvas.Font->SetSize(12);
    canvas.Font->SetColor(clWhite);
    canvas.TextOut(kEndButton.Left + 48, kEndButton.Top + 2, "ENDE");
    canvas.Brush->SetStyle(bsClear);
    canvas.Font->SetSize(14);
    canvas.TextOut(125, 512, "Plattform-Demo: Datei f\xfcr Grafikeffekt");
    canvas.Pen->SetColor(clYellow);
    canvas.Pen->SetWidth(1);
    for (int i = 0; i < presses_; ++i) {
      // LineTo leaves out its end point, so +7 makes each arm reach 6 pixels either way.
      canvas.MoveTo(last_x_ - 6, last_y_);
      canvas.LineTo(last_x_ + 7, last_y_);
      canvas.MoveTo(last_x_, last_y_ - 6);
      canvas.LineTo(last_x_, last_y_ + 7);
    }
  }

  void Press(int x, int y) {
    std::printf("press %d %d\n", x, y);
    // Flushed at once so that a program reading the output through a pipe sees each press
    // immediately.
    std::fflush(stdout);
    last_x_ = x;
    last_y_ = y;
    presses_ = 1;
    // The edges do not count: x from 331 to 469 hits, 330 and 470 miss.
    if (kEndButton.Left < x && x < kEndButton.Right && kEndButton.Top < y &&
        y < kEndButton.Bottom) {
      Close();
      return;
    }
    Show();
  }

  void Release() {
    if (direct_draw_ == nullptr) return;
    if (primary_ != nullptr) primary_->Release();
    direct_draw_->Release();
    primary_ = nullptr;
    back_ = nullptr;
    direct_draw_ = nullptr;
  }

  TBitmap background_;
  TBitmap cards_[17];
  IDirectDraw* direct_draw_ = nullptr;
  IDirectDrawSurface* primary_ = nullptr;
  IDirectDrawSurface* back_ = nullptr;
  int presses_ = 0;
  int last_x_ = 0;
  int last_y_ = 0;
};

}  // namespace

int main() {
  std::string error;
  const std::unique_ptr<host::Host> machine =
      host::StartMachineHost(host::WindowMode::FullScreen, &error);
  if (machine == nullptr) {
    std::fprintf(stderr, "paare-demo: %s\n", error.c_str());
    return 1;
  }
  host::Install(machine.get());
  TDemoForm* form = nullptr;
  Application->Initialize();
  Application->CreateForm(form);
  Application->Run();
  // Uninstalled while machine still owns the host, which is destroyed when main returns.
  host::Install(nullptr);
  return 0;
}
