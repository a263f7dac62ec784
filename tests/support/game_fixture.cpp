#include "tests/support/game_fixture.h"

#include <filesystem>
#include <stdexcept>

#include "assets/generator.h"

namespace paare::test {

void WriteDefaultAssets(const TempDir& dir) {
  static const std::vector<assets::AssetFile> files = [] {
    std::string error;
    auto generated = assets::GenerateAssets(&error);
    if (!generated) throw std::runtime_error("default assets: " + error);
    return *generated;
  }();
  for (const auto& file : files)
    dir.Write(file.name, file.bytes);
}

GameTest::GameTest() {
  // The list as a fresh start in this directory would have it.
  Highscores = THighscoreList();
}

void GameTest::Remove(const std::string& name) {
  std::filesystem::remove(dir.path() / name);
}

TForm1* GameTest::CreateWindow() {
  Application->Initialize();
  Application->CreateForm(Form1);
  return Form1;
}

TForm1* GameTest::StartGame() {
  TForm1* form = CreateWindow();
  Application->RunFor(0);
  return form;
}

}  // namespace paare::test
