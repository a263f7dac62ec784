// A new name that cannot be saved when its name entry ends (another program holds the list, the
// game has no file left to open) is not lost: it stays in the list, is saved at the next chance,
// at the latest as the game ends, and when even that fails the player is told which file it was.

#include <gtest/gtest.h>

#include <string>

#include "platform/host/codepage.h"
#include "platform/win/winapi.h"
#include "tests/highscore/file_fixture.h"
#include "tests/support/round_fixture.h"
#include "tests/support/system.h"

namespace {

using paare::test::DefaultFile;
using paare::test::RoundTest;
using paare::test::SaveBlocker;

constexpr WORD kEscape = 27;
constexpr WORD kEnter = 13;

class UnsavedNameTest : public RoundTest {
 protected:
  // A round won in 42 seconds, named ZY: rank 1, the name not saved yet.
  void WinRoundAndType() {
    WinRoundIn42Seconds();
    ASSERT_EQ(form->EnteringName, 1);
    Key('Z');
    Key('Y');
  }
  void Key(WORD key) { form->FormKeyDown(form, key, TShiftState()); }
  std::string OnDisk() {
    const auto bytes = dir.Read("liste.dat");
    return std::string(bytes.begin(), bytes.end());
  }
  std::string SavedName() {
    const std::string text = OnDisk();
    return text.substr(0, text.find("\r\n"));
  }
  static std::string Line(SaveBlocker::Way way = SaveBlocker::kByFiles) {
    return std::string("paare: liste.dat not saved: ") + SaveBlocker::Words(way) + "\n";
  }
};

TEST_F(UnsavedNameTest, ANameThatCannotBeSavedAtEnterIsSavedAtTheNextChance) {
  WinRoundAndType();
  testing::internal::CaptureStderr();
  std::string said;
  {
    SaveBlocker blocker("liste.dat");
    if (!blocker.blocking()) {
      said = testing::internal::GetCapturedStderr();
      GTEST_SKIP() << "nothing here keeps a file from being saved";
    }
    Key(kEnter);
    EXPECT_EQ(form->EnteringName, 0);
    EXPECT_TRUE(Highscores.Unsaved());
    EXPECT_STREQ(Highscores.Names[0], "ZY");
    // While the file stays out of reach the game tries again, quietly.
    Application->RunFor(20'000);
    EXPECT_TRUE(Highscores.Unsaved());
  }
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, Line());
  EXPECT_EQ(OnDisk(), DefaultFile());
  // Once it is free, the next attempt saves the name.
  Application->RunFor(3000);
  EXPECT_FALSE(Highscores.Unsaved());
  EXPECT_EQ(SavedName(), "ZY");
  EXPECT_FALSE(form->SaveTimer->Enabled());
  Key(kEscape);
  EXPECT_TRUE(machine.message_boxes.empty());
  EXPECT_EQ(ExitCode, 0);
}

// The file is free again before the next attempt, and the player quits at once: the name is saved
// as the game ends.
TEST_F(UnsavedNameTest, ANameNotSavedYetIsSavedAsTheGameEnds) {
  WinRoundAndType();
  testing::internal::CaptureStderr();
  {
    SaveBlocker blocker("liste.dat");
    if (!blocker.blocking()) {
      testing::internal::GetCapturedStderr();
      GTEST_SKIP() << "nothing here keeps a file from being saved";
    }
    Key(kEnter);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Line());
  EXPECT_TRUE(Highscores.Unsaved());
  Key(kEscape);
  EXPECT_FALSE(Highscores.Unsaved());
  EXPECT_EQ(SavedName(), "ZY");
  EXPECT_TRUE(machine.message_boxes.empty());
  EXPECT_EQ(ExitCode, 0);
}

// Still out of reach as the game ends: the player is told in a box, naming the file, before the
// game ends; the list on disk is the old one, and the game ends with a failure status.
TEST_F(UnsavedNameTest, ANameThatCannotBeSavedAtAllIsToldBeforeTheGameEnds) {
  WinRoundAndType();
  const std::string path = host::Cp1252ToUtf8(win::ShownPath("liste.dat"));
  testing::internal::CaptureStderr();
  {
    SaveBlocker blocker("liste.dat", SaveBlocker::kBySize);
    if (!blocker.blocking()) {
      testing::internal::GetCapturedStderr();
      GTEST_SKIP() << "nothing here keeps a file from being saved";
    }
    Key(kEnter);
    Key(kEscape);
    EXPECT_TRUE(Application->Terminated());
  }
  const std::string said = testing::internal::GetCapturedStderr();
  // At Enter, and at the last chance.
  EXPECT_EQ(said, Line(SaveBlocker::kBySize) + Line(SaveBlocker::kBySize));
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  EXPECT_EQ(machine.message_boxes[0].caption, "Fehler");
  const std::string& text = machine.message_boxes[0].text;
  EXPECT_EQ(text.find("Der Name konnte nicht in die Bestenliste eingetragen werden."), 0u) << text;
  EXPECT_NE(text.find("Datei: " + path), std::string::npos) << text;
  EXPECT_EQ(ExitCode, 1);
  EXPECT_EQ(OnDisk(), DefaultFile());
  // The window's going tries no more.
  Application->DestroyForms();
  EXPECT_EQ(machine.message_boxes.size(), 1u);
}

}  // namespace
