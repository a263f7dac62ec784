// The main window as it comes out of construction, with every picture present and with each one
// missing or damaged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/host/jpeg_scans.h"
#include "tests/platform/codec_samples.h"
#include "tests/support/game_fixture.h"
#include "tests/support/system.h"

namespace {

using paare::test::GameTest;

// Builds the main window through the fixture and checks the state it is left in: first values,
// card grid, pictures, reports and the release of everything at the end. Most tests write the
// picture files, spoil one if need be, call CreateWindow and then look at the form, the recorded
// message boxes and the Application. Application and machine keep their state between windows, so
// tests that build several in a loop reset both after each round.
class ConstructionTest : public GameTest {};

TEST_F(ConstructionTest, WithEveryFileTheStateHasItsFirstValues) {
  WriteAssets();
  TForm1* form = CreateWindow();
  EXPECT_TRUE(machine.message_boxes.empty());
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(ExitCode, 0);

  EXPECT_EQ(form->TimeLimit, 150);
  EXPECT_EQ(form->TimeLeft, 150);
  EXPECT_EQ(form->ResultTime, 0);
  EXPECT_EQ(form->Playing, 0);
  EXPECT_EQ(form->PairsFound, 0);
  EXPECT_EQ(form->OpenCount, 0);
  EXPECT_EQ(form->ShowHighscores, 1);
  EXPECT_EQ(form->EnteringName, 0);
  EXPECT_EQ(form->FirstTick, 1);
  // Both buttons are 140 by 25 and centred on the 800 pixel wide screen: (330 + 470) / 2 = 400.
  EXPECT_EQ(form->StartRect, TRect(330, 511, 470, 536));
  EXPECT_EQ(form->EndRect, TRect(330, 544, 470, 569));
  EXPECT_EQ(form->StartColor, clNavy);
  EXPECT_EQ(form->TextColor, clWhite);
  EXPECT_EQ(form->StartCaption, "START");
  EXPECT_EQ(form->ScreenWidth, 800);
  EXPECT_EQ(form->ScreenHeight, 600);
  // The panel keeps 30 pixels free on both sides (800 - 770 = 30); its columns are 246, 246 and
  // 248 wide.
  EXPECT_EQ(form->PanelLeft, 30);
  EXPECT_EQ(form->PanelSplitLeft, 276);
  EXPECT_EQ(form->PanelSplitRight, 522);
  EXPECT_EQ(form->PanelRight, 770);
  EXPECT_EQ(form->DirectDraw, nullptr);
  EXPECT_EQ(form->PrimarySurface, nullptr);

  // The game joins its paths with "\" on every system, so the expected text does too, even where
  // current_path() uses "/".
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(form->GameDir, cwd + "\\");
  EXPECT_EQ(form->CardBackPath, cwd + "\\karte.bmp");
  ASSERT_NE(form->CardBackPicture, nullptr);
  EXPECT_EQ(form->CardBackPicture->Width(), 80);
  ASSERT_NE(form->BackgroundPicture, nullptr);
  EXPECT_EQ(form->BackgroundPicture->Width(), 800);
  EXPECT_EQ(form->BackgroundPicture->Height(), 600);

  // The clock runs (armed last), the cursor timer does not.
  EXPECT_TRUE(form->Timer1->Enabled());
  EXPECT_EQ(form->Timer1->Interval(), 1000u);
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_EQ(form->Timer2->Interval(), 500u);
  EXPECT_EQ(form->BorderStyle, bsNone);
  EXPECT_EQ(form->Color, clBlack);
}

TEST_F(ConstructionTest, SlotsLieOnTheGridFaceDownWithTheCardBack) {
  WriteAssets();
  TForm1* form = CreateWindow();
  // Eight slots to a row, 95 pixels apart across and 115 down, starting at 27, 27. Slot 31 is
  // column 7 of row 3: 27 + 7 * 95 = 692 and 27 + 3 * 115 = 372.
  const struct {
    int slot, x, y;
  } places[] = {{0, 27, 27}, {7, 692, 27}, {8, 27, 142}, {31, 692, 372}};
  for (const auto& p : places) {
    EXPECT_EQ(form->Cards[p.slot].X, p.x) << p.slot;
    EXPECT_EQ(form->Cards[p.slot].Y, p.y) << p.slot;
  }
  for (const auto& slot : form->Cards) {
    EXPECT_EQ(slot.FileName, "karte.bmp");
    EXPECT_EQ(slot.FaceUp, 0);
    EXPECT_EQ(slot.Solved, 0);
    ASSERT_NE(slot.Picture, nullptr);
    EXPECT_EQ(slot.Picture->Picture().pixels, form->CardBackPicture->Picture().pixels);
  }
  // The last slot's last pixel is inside the frame and above the panel.
  EXPECT_EQ(form->Cards[31].X + form->CardWidth - 1, 771);
  EXPECT_EQ(form->Cards[31].Y + form->CardHeight - 1, 471);
}

// The card back fails twice: through its full path, then for slot 0. The first report is a box
// and asks the program to end; the second, the same made while it is ending, is not repeated on
// standard error (where a real machine's host has written the box's text already).
TEST_F(ConstructionTest, MissingCardBackFailsTwiceIsReportedOnceAndStopsTheSlotsAtTheFirst) {
  WriteAssets();
  Remove("karte.bmp");
  testing::internal::CaptureStderr();
  TForm1* form = CreateWindow();
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  EXPECT_EQ(machine.message_boxes[0].text, "Datei: karte.bmp nicht gefunden.");
  EXPECT_EQ(machine.message_boxes[0].caption, "Fehler");
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(ExitCode, 1);
  ASSERT_NE(form->Cards[0].Picture, nullptr);
  EXPECT_TRUE(form->Cards[0].Picture->Empty());
  for (int i = 1; i < 32; ++i)
    EXPECT_EQ(form->Cards[i].Picture, nullptr) << i;
  // Construction went on to its end.
  EXPECT_NE(form->BackgroundPicture, nullptr);
  EXPECT_EQ(form->ShowHighscores, 1);
  EXPECT_TRUE(form->Timer1->Enabled());
}

// Whatever stands in the card back's place that is no bitmap file is reported as not found; a
// pipe is not waited on.
TEST_F(ConstructionTest, DamagedCardBackIsReportedAsNotFound) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
  };
  std::vector<Case> cases = {
      {"no bitmap", [](const std::string& path) { std::ofstream(path) << "BM this is no bitmap"; }},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
  };
  if (paare::test::FoldersHoldPipes()) {
    // An ASSERT inside the lambda leaves only the lambda; the test itself goes on with the case.
    cases.push_back(
        {"a pipe", [](const std::string& path) { ASSERT_TRUE(paare::test::MakePipe(path)); }});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAssets();
    // The good file has to go first, or the folder or pipe could not be made under its name.
    Remove("karte.bmp");
    c.make(dir.File("karte.bmp"));
    CreateWindow();
    ASSERT_EQ(machine.message_boxes.size(), 1u);
    EXPECT_EQ(machine.message_boxes[0].text, "Datei: karte.bmp nicht gefunden.");
    EXPECT_TRUE(Application->Terminated());
    // remove_all also takes away a folder or a pipe, so that the next round's WriteAssets can
    // write a file of this name again.
    std::filesystem::remove_all(dir.path() / "karte.bmp");
    // Without this and the clearing below, the next round would start already terminated and with
    // a box from this one, and its checks would mean nothing.
    Application->Reset();
    machine.message_boxes.clear();
  }
}

TEST_F(ConstructionTest, MissingOrDamagedBackgroundIsReportedOnceAndTheCardsStillCome) {
  // "too many scans": a progressive picture of more scans than any real one has, which would
  // hold the first frame back for seconds at a large size.
  std::vector<const char*> cases = {"missing", "damaged", "too many scans"};
  if (paare::test::FoldersHoldPipes()) cases.push_back("a pipe");
  for (const char* what : cases) {
    SCOPED_TRACE(what);
    WriteAssets();
    if (std::string(what) == "damaged") {
      std::vector<std::uint8_t> jpeg = dir.Read("vorlage.jpg");
      jpeg.resize(jpeg.size() / 3);
      dir.Write("vorlage.jpg", jpeg);
    } else if (std::string(what) == "too many scans") {
      dir.Write("vorlage.jpg", codec_samples::ProgressiveGreyJpeg(host::kMaxJpegScans + 1));
    } else {
      Remove("vorlage.jpg");
    }
    if (std::string(what) == "a pipe") {
      ASSERT_TRUE(paare::test::MakePipe(dir.File("vorlage.jpg")));
    }
    TForm1* form = CreateWindow();
    ASSERT_EQ(machine.message_boxes.size(), 1u);
    EXPECT_EQ(machine.message_boxes[0].text, "Datei: vorlage.jpg nicht gefunden.");
    EXPECT_EQ(machine.message_boxes[0].caption, "Fehler");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(ExitCode, 1);
    EXPECT_EQ(form->BackgroundPicture, nullptr);
    for (const auto& slot : form->Cards) {
      ASSERT_NE(slot.Picture, nullptr);
      EXPECT_EQ(slot.Picture->Width(), 80);
    }
    Application->Reset();
    machine.message_boxes.clear();
  }
}

// 257 characters: longer than the game's buffer of 255, and within the 259 that Windows' ANSI
// calls take.
TEST_F(ConstructionTest, GameDirectoryLongerThanTheBufferIsKeptWhole) {
  std::filesystem::path deep = dir.path();
  // Each step adds 28 characters, separator included, so the loop ends between 220 and 247 if it
  // starts below 220. That leaves 9 to 36 for the last name; the - 1 below is its separator. From
  // 240, for example, 16 times "x" gives 240 + 1 + 16 = 257.
  while (deep.string().size() < 220)
    deep /= "ein-recht-langer-ordnername";
  deep /= std::string(257 - deep.string().size() - 1, 'x');
  ASSERT_EQ(deep.string().size(), 257u);
  std::filesystem::create_directories(deep);
  paare::test::TempDir unused;
  const paare::test::ScopedCurrentDir inside(deep);
  TForm1* form = CreateWindow();
  // Only the paths are checked, as this test writes no pictures into the folder.
  EXPECT_EQ(form->GameDir, deep.string() + "\\");
  EXPECT_EQ(form->CardBackPath, deep.string() + "\\karte.bmp");
}

TEST_F(ConstructionTest, DestroyingAWindowWhoseDisplayNeverCameUpFreesThePictures) {
  WriteAssets();
  TForm1* form = CreateWindow();
  bool destroyed = false;
  // Stands in for the form's own handler and calls FormDestroy itself, so that the members can be
  // looked at while the form still exists. After DestroyForms the pointer must not be used.
  form->OnDestroy = [&](TObject* sender) {
    form->FormDestroy(sender);
    destroyed = true;
    EXPECT_EQ(form->CardBackPicture, nullptr);
    EXPECT_EQ(form->Cards[31].Picture, nullptr);
  };
  Application->DestroyForms();
  // Shows that the handler ran; otherwise the checks inside it would be skipped unnoticed.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(IDirectDraw::LiveObjects(), 0);
}

TEST_F(ConstructionTest, TheEndOfTheProgramReleasesTheDisplay) {
  WriteAssets();
  CreateWindow();
  // Posted before Run, so that the loop has an end to come to.
  machine.PostQuit(10);
  Application->Run();
  // At least one frame proves that the display came up, so the zero below means released and not
  // merely never created.
  EXPECT_GE(machine.FramesPresented(), 1);
  EXPECT_EQ(IDirectDraw::LiveObjects(), 0);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
