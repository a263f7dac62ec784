// The main window's construction in a game folder that only Linux can have: one with a backslash
// in its real name.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/game_fixture.h"

namespace {

using paare::test::GameTest;

class ConstructionLinuxTest : public GameTest {};

// A game directory with a backslash in its real name: the pictures are found through the game
// directory's path, the window is made without a report and the first frame shows the board.
TEST_F(ConstructionLinuxTest, GameDirectoryWithABackslashInItsNameWorks) {
  WriteAssets();
  const std::filesystem::path folder = dir.path() / "a\\b";
  std::filesystem::create_directory(folder);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.is_regular_file()) {
      std::filesystem::rename(entry.path(), folder / entry.path().filename());
    }
  }
  const paare::test::ScopedCurrentDir inside(folder);
  TForm1* form = StartGame();
  EXPECT_EQ(form->GameDir, folder.string() + "\\");
  EXPECT_TRUE(machine.message_boxes.empty());
  EXPECT_FALSE(Application->Terminated());
  EXPECT_FALSE(form->CardBackPicture->Empty());
  EXPECT_EQ(form->Cards[31].Picture->Picture().pixels, form->CardBackPicture->Picture().pixels);
  EXPECT_EQ(machine.FramesPresented(), 1);
}

}  // namespace
