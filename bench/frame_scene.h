#pragma once
// The frame that the frame benchmarks compose, as the game does on every event: the background
// picture, panel lines, 32 card pictures, two buttons and about thirty short texts in four fonts,
// drawn through the platform layer into the back buffer of a display on the headless host, then
// flipped. Shared by the benchmark programs of every system (frame_bench.cpp, and
// web_frame_bench.cpp in the browser).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/host/headless/headless_host.h"
#include "platform/vcl/graphics.h"

namespace bench {

constexpr std::size_t kFramePixels = std::size_t{800} * 600;

inline void Compose(TCanvas& canvas, const TBitmap& background, const std::vector<TBitmap>& cards,
                    int time_left) {
  canvas.Draw(0, 0, &background);
  canvas.Pen->SetMode(pmCopy);
  canvas.Pen->SetColor(clWhite);
  canvas.Pen->SetStyle(psSolid);
  canvas.Pen->SetWidth(2);
  canvas.MoveTo(30, 500);
  canvas.LineTo(770, 500);
  canvas.LineTo(770, 580);
  canvas.LineTo(30, 580);
  canvas.LineTo(30, 500);
  canvas.MoveTo(276, 500);
  canvas.LineTo(276, 580);
  canvas.MoveTo(522, 500);
  canvas.LineTo(522, 580);
  canvas.Font->SetName("Ariel");
  canvas.Font->SetColor(clWhite);
  canvas.Font->SetSize(14);
  canvas.Brush->SetStyle(bsClear);
  canvas.TextOut(125, 512, "Paare");
  canvas.TextOut(625, 512, "Zeit");
  canvas.Font->SetSize(6);
  canvas.TextOut(695, 585, "V1.00 paare.example.org");
  for (int i = 0; i < 32; ++i)
    canvas.Draw(27 + (i % 8) * 95, 27 + (i / 8) * 115, &cards[i]);
  canvas.Brush->SetColor(clNavy);
  canvas.Rectangle(330, 511, 470, 536);
  canvas.Font->SetSize(12);
  canvas.TextOut(376, 513, "START");
  canvas.Rectangle(330, 544, 470, 569);
  canvas.TextOut(378, 546, "ENDE");
  canvas.Brush->SetStyle(bsClear);
  const std::string time = std::to_string(time_left);
  canvas.TextOut(522 + (248 - canvas.TextWidth(time)) / 2, 540, time);
  canvas.TextOut(30 + (246 - canvas.TextWidth("0")) / 2, 540, "0");
  // The highscore table: a bold title and ten rows of three texts.
  canvas.Font->SetStyle(canvas.Font->Style() << fsBold);
  canvas.Font->SetColor(clRed);
  canvas.Font->SetHeight(48);
  const int tx = (800 - canvas.TextWidth("H I G H S C O R E ")) / 2;
  canvas.TextOut(tx, 10, "H I G H S C O R E ");
  canvas.Font->SetHeight(28);
  for (int r = 0; r < 10; ++r) {
    const int y = 60 + 40 * r;
    canvas.TextOut(tx, y, std::to_string(r + 1));
    canvas.TextOut((800 - canvas.TextWidth("- Leer -")) / 2, y, "- Leer -");
    canvas.TextOut(tx + 300, y, std::to_string(140 + r));
  }
}

// The display and pictures of the frame, on a headless host installed while it lives.
class FrameScene {
 public:
  FrameScene() : previous_(host::Install(&machine_)), cards_(32) {
    DirectDrawCreate(nullptr, &dd_, nullptr);
    dd_->SetCooperativeLevel(reinterpret_cast<HWND>(1), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    dd_->SetDisplayMode(800, 600, 32);
    DDSURFACEDESC description;
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    description.dwBackBufferCount = 1;
    dd_->CreateSurface(&description, &primary_, nullptr);
    DDSCAPS caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    primary_->GetAttachedSurface(&caps, &back_);
    background_.SetSize(800, 600);
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x)
        background_.Canvas()->SetPixel(x, y, (x * 7 + y * 13) & 0xFFFFFF);
    }
    for (auto& card : cards_) {
      card.SetSize(80, 100);
      card.Canvas()->Brush->SetColor(clNavy);
      card.Canvas()->FillRect(TRect(0, 0, 80, 100));
    }
  }
  ~FrameScene() {
    dd_->Release();
    host::Install(previous_);
  }
  FrameScene(const FrameScene&) = delete;
  FrameScene& operator=(const FrameScene&) = delete;

  // Composes the next frame (the clock one second on) into the back buffer.
  void ComposeFrame() {
    HDC dc = nullptr;
    if (back_->GetDC(&dc) == DD_OK) {
      TCanvas canvas;
      canvas.SetHandle(dc);
      Compose(canvas, background_, cards_, time_left_);
      back_->ReleaseDC(dc);
    }
    time_left_ = time_left_ == 0 ? 150 : time_left_ - 1;
  }
  void Flip() { primary_->Flip(nullptr, 0); }

 private:
  host::HeadlessHost machine_;
  host::Host* previous_;
  IDirectDraw* dd_ = nullptr;
  IDirectDrawSurface* primary_ = nullptr;
  IDirectDrawSurface* back_ = nullptr;
  TBitmap background_;
  std::vector<TBitmap> cards_;
  int time_left_ = 150;
};

}  // namespace bench
