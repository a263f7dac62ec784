// The full-screen display, set up afresh on every paint of the window.

#include "app/direct.h"
#include "display/palette.h"

void TForm1::FormPaint(TObject*) {
  InitDisplay();
}

void TForm1::ReleaseDisplay() {
  if (PrimarySurface != nullptr) {
    PrimarySurface->Release();
    PrimarySurface = nullptr;
  }
  if (DirectDraw != nullptr) {
    DirectDraw->Release();
    DirectDraw = nullptr;
  }
  // The back buffer went with the primary surface, the palette with the display object.
  BackSurface = nullptr;
  SurfacePalette = nullptr;
}

void TForm1::InitDisplay() {
  char text[256];
  // Every paint makes a complete new set of display objects; the previous set goes first.
  ReleaseDisplay();

  HRESULT result = DirectDrawCreate(nullptr, &DirectDraw, nullptr);
  if (result != DD_OK) {
    wnsprintfA(text, sizeof text, "Directxfehlernummer: (%08lx)\n", result);
    MessageBoxA(Handle(), text, "Directxfehler", MB_OK);
    ExitCode = 1;
    Application->Terminate();
    return;
  }
  if (DirectDraw->SetCooperativeLevel(Handle(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK) {
    return;
  }
  result = DirectDraw->SetDisplayMode(ScreenWidth, ScreenHeight, 32);
  if (result != DD_OK) {
    wnsprintfA(text, sizeof text,
               "Speicher von Grafikkarte zu gering.Directxfehlernummer: (%08lx)\n", result);
    MessageBoxA(Handle(), text, "Directxfehler", MB_OK);
    ExitCode = 1;
    Application->Terminate();
    return;
  }
  DDSURFACEDESC description;
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  description.dwBackBufferCount = 1;
  if (DirectDraw->CreateSurface(&description, &PrimarySurface, nullptr) != DD_OK) return;
  DDSCAPS caps;
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (PrimarySurface->GetAttachedSurface(&caps, &BackSurface) != DD_OK) return;

  SurfacePalette = LoadPaletteFromBitmap(DirectDraw, "karte.bmp");
  if (SurfacePalette != nullptr) PrimarySurface->SetPalette(SurfacePalette);
  ShowFrame();
}
