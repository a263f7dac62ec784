// The flipping display: creation, the surface chain, device contexts, flips, palettes, release,
// and every result a host can inject.

#include <gtest/gtest.h>

#include "platform/ddraw/ddraw.h"
#include "platform/vcl/graphics.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

// Drives the display interfaces through a headless machine that records presented frames and can
// be told to make a chosen call fail. A test either builds the whole chain with SetUpChain or
// walks the steps itself to make them fail one at a time. Drawing goes to the back buffer through
// a device context, and a flip brings it to the screen. The display object owns what is made from
// it, so the fixture releases that object alone.
class DisplayTest : public HeadlessTest {
 protected:
  // The order matters: the mode can be set only after exclusive mode is granted, and the back
  // buffer is fetched from a primary that was created with one. The assertions leave just this
  // helper when they fail, which is also why it returns nothing.
  void SetUpChain() {
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(Window(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 32), DD_OK);
    DDSURFACEDESC description = PrimaryDescription();
    ASSERT_EQ(dd->CreateSurface(&description, &primary, nullptr), DD_OK);
    DDSCAPS caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  }

  // The size field must be right, as creation checks it. One back buffer gives a chain of two
  // surfaces.
  static DDSURFACEDESC PrimaryDescription() {
    DDSURFACEDESC description;
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    description.dwBackBufferCount = 1;
    return description;
  }

  // A made-up, non-null handle; no window is created for it here.
  static HWND Window() { return reinterpret_cast<HWND>(0x1); }

  // Paints the whole 800 by 600 back buffer. The device context has to be given back before the
  // caller flips, because a flip with one outstanding returns DDERR_SURFACEBUSY.
  void Fill(TColor color) {
    HDC dc = nullptr;
    ASSERT_EQ(back->GetDC(&dc), DD_OK);
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Brush->SetColor(color);
    canvas.FillRect(TRect(0, 0, 800, 600));
    ASSERT_EQ(back->ReleaseDC(dc), DD_OK);
  }

  // Releasing the display object also takes surfaces and palettes still alive, so they are not
  // released here. A test that releases it itself must set dd to null, or it would be released
  // twice.
  ~DisplayTest() override {
    if (dd != nullptr) dd->Release();
  }

  IDirectDraw* dd = nullptr;
  IDirectDrawSurface* primary = nullptr;
  IDirectDrawSurface* back = nullptr;
};

TEST_F(DisplayTest, ResultCodesHaveTheirValues) {
  // HRESULT is signed and error codes have the top bit set, so they are cast before being compared
  // with unsigned literals.
  EXPECT_EQ(static_cast<std::uint32_t>(DDERR_WASSTILLDRAWING), 0x8876021Cu);
  EXPECT_EQ(static_cast<std::uint32_t>(DDERR_SURFACELOST), 0x887601C2u);
}

TEST_F(DisplayTest, FlipShowsTheBackBufferAndSwapsTheBuffers) {
  SetUpChain();
  Fill(clRed);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_EQ(machine.FramesPresented(), 1);
  // TColor keeps red in its low byte, while the frame is read as 0xRRGGBB, so clRed appears as
  // 0xFF0000.
  EXPECT_EQ(machine.FramePixel(400, 300), 0xFF0000u);
  // The back buffer now holds what the screen showed before: the first, black frame.
  EXPECT_EQ(back->Pixels().At(400, 300), 0u);
  Fill(clLime);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_EQ(machine.FramePixel(0, 0), 0x00FF00u);
  // The second flip put green on the screen and handed back the red frame of the first, so the
  // buffers trade places rather than being copied.
  EXPECT_EQ(back->Pixels().At(0, 0), 0xFF0000u);
}

TEST_F(DisplayTest, OneDeviceContextAtATime) {
  SetUpChain();
  HDC first = nullptr;
  HDC second = nullptr;
  ASSERT_EQ(back->GetDC(&first), DD_OK);
  // The refused second request leaves the first context valid, and it can still be released below.
  EXPECT_EQ(back->GetDC(&second), DDERR_DCALREADYCREATED);
  EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACEBUSY);
  EXPECT_EQ(back->ReleaseDC(first), DD_OK);
  EXPECT_EQ(back->ReleaseDC(first), DDERR_NODC);
  EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
}

// An injected result is used up by the next call of the same operation, so each round arms one
// failure and makes one matching call.
TEST_F(DisplayTest, InjectedResultsReachTheCaller) {
  struct Case {
    host::DisplayOp op;
    HRESULT result;
  };
  const Case cases[] = {
      {host::DisplayOp::Flip, DDERR_WASSTILLDRAWING},
      {host::DisplayOp::Flip, DDERR_SURFACELOST},
      {host::DisplayOp::Restore, DDERR_GENERIC},
      {host::DisplayOp::GetDC, DDERR_SURFACELOST},
  };
  SetUpChain();
  for (const Case& c : cases) {
    machine.InjectDisplayResult(c.op, c.result);
    HRESULT got = DD_OK;
    HDC dc = nullptr;
    switch (c.op) {
      case host::DisplayOp::Flip:
        got = primary->Flip(nullptr, 0);
        break;
      case host::DisplayOp::Restore:
        got = primary->Restore();
        break;
      case host::DisplayOp::GetDC:
        got = back->GetDC(&dc);
        break;
      default:
        break;
    }
    EXPECT_EQ(got, c.result);
    // The refused GetDC must not hand out a handle. In the other rounds dc is simply never
    // touched.
    EXPECT_EQ(dc, nullptr);
  }
  // Both refused flips presented nothing.
  EXPECT_EQ(machine.FramesPresented(), 0);
  // This flip would also report a busy surface if the refused GetDC had left a context open.
  EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);  // one-shot results are used up
  EXPECT_EQ(primary->Restore(), DD_OK);
}

TEST_F(DisplayTest, RefusedCreationLeavesNoObject) {
  machine.InjectDisplayResult(host::DisplayOp::Create, DDERR_GENERIC);
  // Starts from a non-null value, so the null check below proves that the failed call cleared the
  // pointer.
  IDirectDraw* made = reinterpret_cast<IDirectDraw*>(0x1);
  EXPECT_EQ(DirectDrawCreate(nullptr, &made, nullptr), DDERR_GENERIC);
  EXPECT_EQ(made, nullptr);
  // The count is shared by all display objects, so it also relies on earlier tests having released
  // theirs.
  EXPECT_EQ(IDirectDraw::LiveObjects(), 0);
}

// Fails each step in turn and then goes on with the same object, showing that a refusal does not
// spoil it for a later attempt.
TEST_F(DisplayTest, RefusedStepsOfTheSetUp) {
  ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
  machine.InjectDisplayResult(host::DisplayOp::SetCooperativeLevel, DDERR_GENERIC);
  EXPECT_EQ(dd->SetCooperativeLevel(Window(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_GENERIC);
  // Without exclusive mode the display mode cannot be changed.
  EXPECT_EQ(dd->SetDisplayMode(800, 600, 32), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(dd->SetCooperativeLevel(Window(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  // This mode is refused with nothing injected; the 800 by 600 refusal after it comes from the
  // injection.
  EXPECT_EQ(dd->SetDisplayMode(1024, 768, 32), DDERR_INVALIDMODE);
  machine.InjectDisplayResult(host::DisplayOp::SetDisplayMode, DDERR_INVALIDMODE);
  EXPECT_EQ(dd->SetDisplayMode(800, 600, 32), DDERR_INVALIDMODE);
  DDSURFACEDESC description = PrimaryDescription();
  machine.InjectDisplayResult(host::DisplayOp::CreateSurface, DDERR_GENERIC);
  EXPECT_EQ(dd->CreateSurface(&description, &primary, nullptr), DDERR_GENERIC);
  EXPECT_EQ(primary, nullptr);
  // The injected failure is already used up, so this refusal comes from the wrong structure size.
  description.dwSize = 12;
  EXPECT_EQ(dd->CreateSurface(&description, &primary, nullptr), DDERR_INVALIDPARAMS);
  description = PrimaryDescription();
  ASSERT_EQ(dd->CreateSurface(&description, &primary, nullptr), DD_OK);
  DDSCAPS caps;
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  machine.InjectDisplayResult(host::DisplayOp::GetAttachedSurface, DDERR_GENERIC);
  EXPECT_EQ(primary->GetAttachedSurface(&caps, &back), DDERR_GENERIC);
  EXPECT_EQ(back, nullptr);
}

TEST_F(DisplayTest, PaletteKeepsItsEntriesAndAttaches) {
  SetUpChain();
  PALETTEENTRY table[256];
  // The three channels differ so that a mix-up would show: entry 200 has red 200, green 255 - 200
  // = 55 and blue 200 / 2 = 100.
  for (int i = 0; i < 256; ++i)
    table[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, table, &palette, nullptr), DD_OK);
  PALETTEENTRY read[256];
  ASSERT_EQ(palette->GetEntries(0, 0, 256, read), DD_OK);
  EXPECT_EQ(read[200].peRed, 200);
  EXPECT_EQ(read[200].peGreen, 55);
  EXPECT_EQ(read[200].peBlue, 100);
  EXPECT_EQ(primary->SetPalette(palette), DD_OK);
  EXPECT_EQ(primary->AttachedPalette(), palette);
  machine.InjectDisplayResult(host::DisplayOp::CreatePalette, DDERR_GENERIC);
  IDirectDrawPalette* refused = nullptr;
  EXPECT_EQ(dd->CreatePalette(DDPCAPS_8BIT, table, &refused, nullptr), DDERR_GENERIC);
  EXPECT_EQ(refused, nullptr);
}

TEST_F(DisplayTest, ReleasingThePrimaryReleasesItsBackBufferAndTheObjectEverything) {
  SetUpChain();
  PALETTEENTRY table[256] = {};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, table, &palette, nullptr), DD_OK);
  ASSERT_EQ(primary->SetPalette(palette), DD_OK);
  EXPECT_EQ(dd->LiveSurfaces(), 2u);
  // Zero means no references remain. The back buffer goes too, so the count drops from two to none
  // and the old back pointer must not be used again.
  EXPECT_EQ(primary->Release(), 0u);
  EXPECT_EQ(dd->LiveSurfaces(), 0u);
  EXPECT_EQ(dd->LivePalettes(), 1u);  // the palette still has its creator's reference
  // A second complete set from the same object, never released one by one: the display object
  // takes it with it.
  DDSURFACEDESC description = PrimaryDescription();
  ASSERT_EQ(dd->CreateSurface(&description, &primary, nullptr), DD_OK);
  EXPECT_EQ(IDirectDraw::LiveObjects(), 1);
  // The object is released while a primary, its back buffer and the palette are still alive.
  EXPECT_EQ(dd->Release(), 0u);
  // Keeps the fixture's destructor from releasing it again.
  dd = nullptr;
  EXPECT_EQ(IDirectDraw::LiveObjects(), 0);
}

}  // namespace
