// Setting up the full-screen display on every paint, and its failures.

#include <gtest/gtest.h>

#include <string>

#include "platform/ddraw/ddraw.h"
#include "tests/support/game_fixture.h"

namespace {

using paare::test::GameTest;

// The constructor puts the assets in place before each test body, so a test that needs a missing
// file has to remove it itself.
class DisplayTest : public GameTest {
 protected:
  DisplayTest() { WriteAssets(); }
};

TEST_F(DisplayTest, FirstPaintTakesTheScreenAndPresentsAFrame) {
  TForm1* form = StartGame();
  EXPECT_NE(form->DirectDraw, nullptr);
  // Asserted, not just expected, because the pointer is dereferenced further down.
  ASSERT_NE(form->PrimarySurface, nullptr);
  EXPECT_NE(form->BackSurface, nullptr);
  ASSERT_NE(form->SurfacePalette, nullptr);
  EXPECT_EQ(form->PrimarySurface->AttachedPalette(), form->SurfacePalette);
  EXPECT_EQ(machine.FramesPresented(), 1);
  EXPECT_TRUE(machine.message_boxes.empty());
  // The palette is the card back's colour table: its first entry is black, its last white.
  PALETTEENTRY entries[256];
  form->SurfacePalette->GetEntries(0, 0, 256, entries);
  EXPECT_EQ(entries[255].peRed, 255);
  EXPECT_EQ(entries[0].peRed, 0);
}

TEST_F(DisplayTest, EveryPaintMakesANewDisplayAndReleasesTheOld) {
  TForm1* form = StartGame();
  for (int i = 0; i < 5; ++i)
    form->FormPaint(form);
  // The paint made by StartGame plus five more gives six frames and six Create calls. The live
  // counts must nevertheless stay at one DirectDraw object, two surfaces and one palette; a paint
  // that kept its predecessor's objects would push them up.
  EXPECT_EQ(machine.FramesPresented(), 6);
  EXPECT_EQ(IDirectDraw::LiveObjects(), 1);
  EXPECT_EQ(form->DirectDraw->LiveSurfaces(), 2u);
  EXPECT_EQ(form->DirectDraw->LivePalettes(), 1u);
  EXPECT_EQ(machine.DisplayCalls(host::DisplayOp::Create), 6);
}

TEST_F(DisplayTest, ReportedFailuresShowTheirTextAndEndTheProgram) {
  // The third case returns 7, whose top bit is clear, so the usual FAILED test would let it
  // through; it must still be reported, padded to eight hex digits. Only the display mode cases
  // carry the sentence about the graphics card's memory.
  const struct {
    host::DisplayOp op;
    HRESULT result;
    const char* text;
  } cases[] = {
      {host::DisplayOp::Create, DDERR_GENERIC, "Directxfehlernummer: (80004005)\n"},
      {host::DisplayOp::SetDisplayMode, DDERR_INVALIDMODE,
       "Speicher von Grafikkarte zu gering.Directxfehlernummer: (88760078)\n"},
      {host::DisplayOp::SetDisplayMode, static_cast<HRESULT>(0x00000007),
       "Speicher von Grafikkarte zu gering.Directxfehlernummer: (00000007)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TForm1* form = CreateWindow();
    // Set after the window exists and before the paint, so the paint is what meets the failure.
    machine.InjectDisplayResult(c.op, c.result);
    form->FormPaint(form);
    ASSERT_EQ(machine.message_boxes.size(), 1u);
    EXPECT_EQ(machine.message_boxes[0].text, c.text);
    EXPECT_EQ(machine.message_boxes[0].caption, "Directxfehler");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(ExitCode, 1);
    EXPECT_EQ(machine.FramesPresented(), 0);
    EXPECT_EQ(form->PrimarySurface, nullptr);
    // The termination request and the recorded boxes would otherwise carry over, and the next case
    // would not find exactly one box.
    Application->Reset();
    machine.message_boxes.clear();
  }
}

// A paint handled while a box is open fails to set the display up: its report cannot open a
// second box over the first, so it goes to standard error; it asks the program to end, which
// closes the first box too.
TEST_F(DisplayTest, DisplayFailureInsideAnOpenBoxOpensNoSecondBox) {
  TForm1* form = StartGame();
  // The box stays open for 60 seconds and the paint falls due after half a second, so it is
  // handled while the box is showing. Closing with Ending then proves that the box went because of
  // the termination request and not because its time ran out.
  machine.box_open_ms = 60'000;
  machine.PostPaint(machine.NowMs() + 500);
  // Injected after StartGame has already painted successfully, so the posted paint is the one that
  // fails.
  machine.InjectDisplayResult(host::DisplayOp::Create, DDERR_GENERIC);
  testing::internal::CaptureStderr();
  form->FatalError("Datei nicht gefunden.");
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  EXPECT_EQ(machine.message_boxes[0].text, "Datei nicht gefunden.");
  EXPECT_EQ(machine.message_boxes[0].paints, 1);
  EXPECT_EQ(machine.message_boxes[0].closed, host::HeadlessHost::BoxClosed::Ending);
  // The message text ends in a newline of its own and a second one follows it in the output.
  EXPECT_EQ(errors, "Directxfehler: Directxfehlernummer: (80004005)\n\n");
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(ExitCode, 1);
}

// Unlike the reported failures, these leave the program running without a display. The three
// operations come after DirectDraw has been created, which is why that pointer is still set
// afterwards.
TEST_F(DisplayTest, SilentStopsShowNoMessageAndNoFrame) {
  for (const host::DisplayOp op :
       {host::DisplayOp::SetCooperativeLevel, host::DisplayOp::CreateSurface,
        host::DisplayOp::GetAttachedSurface}) {
    TForm1* form = CreateWindow();
    // The machine's counter runs on through the loop: every round ends with one good paint, so the
    // rounds start at 0, 1 and 2 frames.
    const int frames = machine.FramesPresented();
    machine.InjectDisplayResult(op, DDERR_GENERIC);
    form->FormPaint(form);
    EXPECT_TRUE(machine.message_boxes.empty());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(machine.FramesPresented(), frames);
    EXPECT_NE(form->DirectDraw, nullptr);
    // Later frames have nothing to be presented through, and are skipped.
    form->ShowFrame();
    EXPECT_EQ(machine.FramesPresented(), frames);
    // The next paint tries the whole set-up again.
    form->FormPaint(form);
    EXPECT_EQ(machine.FramesPresented(), frames + 1);
    Application->Reset();
  }
}

TEST_F(DisplayTest, WithoutACardBackThePaletteIsTheRampAndTheFrameStillComes) {
  TForm1* form = CreateWindow();
  // Removed between creating the window and painting, so the paint itself has to cope with the
  // missing file.
  Remove("karte.bmp");
  form->FormPaint(form);
  ASSERT_NE(form->SurfacePalette, nullptr);
  PALETTEENTRY entry;
  // 0xE0 is 11100000 in binary. With the top three bits for red and the next three for green, that
  // is full red and no green, as expected below.
  form->SurfacePalette->GetEntries(0, 0xE0, 1, &entry);
  EXPECT_EQ(entry.peRed, 255);
  EXPECT_EQ(entry.peGreen, 0);
  EXPECT_EQ(machine.FramesPresented(), 1);
}

TEST_F(DisplayTest, RefusedPaletteLeavesNonAttachedAndTheFrameStillComes) {
  TForm1* form = CreateWindow();
  // Only the palette is refused, and in contrast to a refused surface this does not stop the
  // set-up: the primary surface exists and the frame is presented.
  machine.InjectDisplayResult(host::DisplayOp::CreatePalette, DDERR_GENERIC);
  form->FormPaint(form);
  EXPECT_EQ(form->SurfacePalette, nullptr);
  EXPECT_EQ(form->PrimarySurface->AttachedPalette(), nullptr);
  EXPECT_EQ(machine.FramesPresented(), 1);
}

}  // namespace
