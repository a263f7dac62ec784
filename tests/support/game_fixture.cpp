/*
 * Brings a test to the state of a freshly started game: files on disk, a new list, the form
 * created and run. CreateWindow and StartGame write no files, so a test that needs the default
 * ones writes them first.
 */
#include "tests/support/game_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "assets/generator.h"

namespace paare::test {

void WriteDefaultAssets(const TempDir& dir) {
  // The files the build generated once for installing; made here only when they are missing.
  static const std::vector<assets::AssetFile> files = [] {
    std::vector<assets::AssetFile> found;
    const std::filesystem::path built(PAARE_DEFAULT_FILES_DIR);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(built, error)) {
      std::ifstream in(entry.path(), std::ios::binary);
      found.push_back({entry.path().filename().string(),
                       std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                                 std::istreambuf_iterator<char>())});
    }
    // A missing or unreadable folder leaves found empty, and any count but 19 discards what was
    // read and generates the whole set. If that throws, the static stays unset and the next call
    // tries again.
    if (found.size() == 19) return found;
    std::string reason;
    auto generated = assets::GenerateAssets(&reason);
    if (!generated) throw std::runtime_error("default assets: " + reason);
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
  // A name that does not exist is no error here: remove then just returns false.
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
