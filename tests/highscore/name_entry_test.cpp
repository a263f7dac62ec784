// Typing a name: the keys, the blinking cursor, and every way name entry ends.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/round_fixture.h"

namespace {

using paare::test::RoundTest;

// Each test plays the form on the virtual clock until a name can be typed, then hands it key codes
// and looks at what follows. WinRound comes first where a name is to be entered: it renews the
// shared list Highscores, so that the entry being typed is its first one. Key calls the form's
// handler directly, and the outcome is read from that entry, from the form's NameText, from the
// count of presented frames and, once entry has ended, from the saved file. Timer2 drives the
// blinking and must be off as soon as a key has come.
constexpr WORD kEscape = 27;
constexpr WORD kEnter = 13;
constexpr WORD kBackspace = 8;
constexpr WORD kLeft = 37;
constexpr WORD kShift = 16;
constexpr WORD kF5 = 116;
constexpr WORD kKeypad7 = 103;
constexpr WORD kComma = 0xBC;
constexpr WORD kOemUmlautU = 0xBA;
constexpr WORD kOem102 = 0xE2;
constexpr WORD kAltGr = 18;
constexpr WORD kPrintScreen = 0x2C;
constexpr WORD kLeftWindows = 0x5B;
constexpr WORD kMenuKey = 0x5D;
constexpr WORD kF11 = 122;
constexpr WORD kF13 = 124;
constexpr WORD kF24 = 135;
constexpr WORD kNoCode = 0xFF;

class NameEntryTest : public RoundTest {
 protected:
  // A round won in 42 seconds: rank 1, name entry waiting, the cursor not shown yet.
  void WinRound() {
    // A fresh list each time, so that the new time is always rank 1.
    Remove("liste.dat");
    Highscores = THighscoreList();
    WinRoundIn42Seconds();
    ASSERT_EQ(form->EnteringName, 1);
    ASSERT_EQ(form->ResultTime, 42);
  }
  void Key(WORD key) { form->FormKeyDown(form, key, TShiftState()); }
  std::string Entry() const { return Highscores.Names[0]; }
  std::string SavedName() {
    const auto bytes = dir.Read("liste.dat");
    const std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find("\r\n"));
  }
};

TEST_F(NameEntryTest, CursorBlinksEveryHalfSecond) {
  WinRound();
  EXPECT_EQ(Entry(), "");
  const int frames = machine.FramesPresented();
  Application->RunFor(500);
  EXPECT_EQ(form->NameText, "_");
  EXPECT_EQ(Entry(), "_");
  Application->RunFor(500);
  EXPECT_EQ(form->NameText, "");
  EXPECT_EQ(Entry(), "");
  Application->RunFor(500);
  EXPECT_EQ(Entry(), "_");
  // Three changes of the cursor in 1.5 s, each presenting one frame.
  EXPECT_EQ(machine.FramesPresented(), frames + 3);
}

TEST_F(NameEntryTest, TypingGrowsTheEntryAtOnce) {
  WinRound();
  Application->RunFor(500);  // "_" showing
  Key('B');
  EXPECT_FALSE(form->Timer2->Enabled());
  // The cursor was standing in the entry, yet the result is "B" and not "_B": the cursor is never
  // part of the typed text.
  EXPECT_EQ(Entry(), "B");
  for (WORD key : {WORD{'E'}, WORD{'R'}, WORD{'T'}, WORD{'7'}})
    Key(key);
  EXPECT_EQ(Entry(), "BERT7");
  Key(kBackspace);
  EXPECT_EQ(Entry(), "BERT");
  Application->RunFor(5000);  // no more blinking
  EXPECT_EQ(Entry(), "BERT");
}

TEST_F(NameEntryTest, FirstKeyStopsTheBlinkingWhateverItIs) {
  const struct {
    WORD key;
    bool frame;  // whether the key itself presents a frame
  } cases[] = {{kBackspace, false},
               {kLeft, false},
               {kShift, false},
               {kF5, false},
               {kKeypad7, false},
               // Punctuation (a comma; "ü" on a German keyboard; its "<" key), AltGr, Print Screen,
               // the Windows and menu keys, F11, F13, F24, and a key Windows has no code for.
               {kComma, false},
               {kOemUmlautU, false},
               {kOem102, false},
               {kAltGr, false},
               {kPrintScreen, false},
               {kLeftWindows, false},
               {kMenuKey, false},
               {kF11, false},
               {kF13, false},
               {kF24, false},
               {kNoCode, false}};
  for (const auto& c : cases) {
    for (const bool cursor_showing : {false, true}) {
      WinRound();
      if (cursor_showing) Application->RunFor(500);
      // Either "" or "_". A key that types nothing clears NameText but does not draw the entry
      // again, so a visible cursor stays in the list until the next letter.
      const std::string shown = Entry();
      const int frames = machine.FramesPresented();
      Key(c.key);
      EXPECT_FALSE(form->Timer2->Enabled()) << c.key;
      EXPECT_EQ(form->NameText, "") << c.key;
      EXPECT_EQ(Entry(), shown) << c.key;  // the entry keeps what it showed
      EXPECT_EQ(machine.FramesPresented(), frames + (c.frame ? 1 : 0)) << c.key;
      EXPECT_EQ(form->EnteringName, 1);
      Key('Z');  // the next letter replaces it
      EXPECT_EQ(Entry(), "Z");
      // Ends name entry, so that the next WinRound starts from a finished round.
      Key(kEnter);
    }
  }
}

TEST_F(NameEntryTest, NineCharactersAtMostAndATenthStillPresentsAFrame) {
  WinRound();
  for (char c : std::string("ABCDEFGHI"))
    Key(static_cast<WORD>(c));
  EXPECT_EQ(Entry(), "ABCDEFGHI");
  const int frames = machine.FramesPresented();
  Key('J');
  EXPECT_EQ(Entry(), "ABCDEFGHI");
  // A tenth letter changes nothing in the name but still runs through the drawing, unlike
  // Backspace on an empty name, which presents no frame.
  EXPECT_EQ(machine.FramesPresented(), frames + 1);
  Key(kEnter);
  EXPECT_EQ(SavedName(), "ABCDEFGHI");
}

TEST_F(NameEntryTest, BackspaceOnNothingDoesNothing) {
  WinRound();
  Key('A');
  Key(kBackspace);
  const int frames = machine.FramesPresented();
  Key(kBackspace);
  EXPECT_EQ(machine.FramesPresented(), frames);
  EXPECT_EQ(Entry(), "");
}

// The 7 of the keypad has code 103, the one above the letters code 55; only the latter types a
// digit.
TEST_F(NameEntryTest, KeypadDigitsAreNotDigits) {
  WinRound();
  Key('1');
  Key(kKeypad7);
  EXPECT_EQ(Entry(), "1");
}

TEST_F(NameEntryTest, EveryWayOfEndingSavesWhatTheEntryShows) {
  const struct {
    const char* what;
    bool cursor_showing;
    int ending;  // 0 Enter, 1 Escape, 2 start button, 3 end button, 4 the system's request to end
    const char* saved;
    bool program_ends;
  } cases[] = {
      {"Enter while the cursor shows", true, 0, "_", false},
      {"Enter while the cursor is off", false, 0, "", false},
      {"Escape while the cursor shows", true, 1, "_", true},
      {"start button while blinking", true, 2, "_", false},
      {"end button while blinking", false, 3, "", true},
      {"a request to end while the cursor shows", true, 4, "_", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WinRound();
    if (c.cursor_showing) Application->RunFor(500);
    switch (c.ending) {
      case 0:
        Key(kEnter);
        break;
      case 1:
        Key(kEscape);
        break;
      case 2:
        PressStart();
        break;
      case 4:
        machine.PostQuit();
        Application->RunFor(10);
        break;
      default:
        PressEnd();
        break;
    }
    EXPECT_EQ(form->EnteringName, 0);
    EXPECT_FALSE(form->Timer2->Enabled());
    EXPECT_EQ(SavedName(), c.saved);
    EXPECT_EQ(Application->Terminated(), c.program_ends);
    Application->Initialize();
    form->Playing = 0;
    form->Timer1->SetEnabled(false);
  }
}

TEST_F(NameEntryTest, TypedNameIsSavedWithEnterAndTheFrameGoesOn) {
  WinRound();
  for (WORD key : {WORD{'E'}, WORD{'V'}, WORD{'A'}})
    Key(key);
  const int frames = machine.FramesPresented();
  Key(kEnter);
  EXPECT_EQ(machine.FramesPresented(), frames + 1);
  EXPECT_EQ(SavedName(), "EVA");
  // Keys after the end of name entry do nothing.
  Key('X');
  EXPECT_EQ(Entry(), "EVA");
}

// The window closed, the session ending, a signal to end: the name typed so far is kept, as
// Escape keeps it, even while a box waits for its OK.
TEST_F(NameEntryTest, TypedNameIsKeptWhenTheProgramIsAskedToEnd) {
  for (const bool box_open : {false, true}) {
    SCOPED_TRACE(box_open ? "with a box open" : "");
    WinRound();
    for (WORD key : {WORD{'A'}, WORD{'N'}, WORD{'N'}, WORD{'A'}})
      machine.PostKey(key);
    Application->RunFor(100);
    ASSERT_EQ(Entry(), "ANNA");
    if (box_open) {
      machine.box_open_ms = 60'000;
      machine.PostQuit(machine.NowMs() + 100);
      Application->MessageBox("Datei nicht gefunden.", "Fehler");
      machine.box_open_ms = 0;
    } else {
      machine.PostQuit();
      Application->RunFor(100);
    }
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(form->EnteringName, 0);
    EXPECT_EQ(SavedName(), "ANNA");
    Application->Initialize();
  }
}

TEST_F(NameEntryTest, TypedNameIsKeptWhenTheDisplayFailsDuringTheEntry) {
  WinRound();
  for (WORD key : {WORD{'A'}, WORD{'N'}, WORD{'N'}, WORD{'A'}})
    machine.PostKey(key);
  Application->RunFor(100);
  ASSERT_EQ(Entry(), "ANNA");
  // A paint whose display setup fails ends the program without closing the window.
  machine.InjectDisplayResult(host::DisplayOp::SetDisplayMode, DDERR_INVALIDMODE);
  machine.PostPaint();
  Application->RunFor(100);
  ASSERT_TRUE(Application->Terminated());
  Application->DestroyForms();
  form = nullptr;
  EXPECT_EQ(SavedName(), "ANNA");
}

// No name is being entered during a round, so Escape goes straight to quitting and the file must
// keep its exact bytes.
TEST_F(NameEntryTest, EscapeQuitsDuringARoundWithoutSaving) {
  PressStart();
  const auto before = dir.Read("liste.dat");
  Key(kEscape);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(dir.Read("liste.dat"), before);
}

TEST_F(NameEntryTest, WithoutARankKeysDoNothing) {
  Application->RunFor(2500);
  PressStart();
  Application->RunFor(151'000);  // time-out
  ASSERT_EQ(form->EnteringName, 0);
  const int frames = machine.FramesPresented();
  // Escape is left out of these keys because it ends the program even without a rank.
  for (WORD key : {WORD{'A'}, WORD{'7'}, kEnter, kBackspace})
    Key(key);
  EXPECT_EQ(machine.FramesPresented(), frames);
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_FALSE(Application->Terminated());
}

}  // namespace
