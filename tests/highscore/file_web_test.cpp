// The list's file in the browser: another tab of the game that holds the game's folder while
// this one starts (the page could not take the folder for the start) keeps the start from
// writing the list back, as another program's lock does on the desktop; the next save writes it.

#include <emscripten.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "highscore/highscore_list.h"
#include "tests/highscore/file_fixture.h"

// clang-format off
// Whether another tab held the folder all through the page's start: as the page finds it when
// it opened the folder and could not take it.
EM_JS(void, another_tab_held_the_start, (int held), {
  Paare.storage.opened = held != 0;
  Paare.storage.startLock = null;
});
// clang-format on

namespace {

using paare::test::Complete;
using paare::test::EntryList;
using paare::test::FileOf;
using paare::test::FileTest;
using paare::test::ThenDefaults;

TEST_F(FileTest, AListAnotherTabHeldAtStartIsReadButNotWrittenBack) {
  EntryList entries = Complete({{"LANGSAM", 90}});
  std::swap(entries[0], entries[9]);  // out of order: the start would write it back sorted
  const std::string file = FileOf(entries);
  dir.Write("liste.dat", file);
  another_tab_held_the_start(1);
  testing::internal::CaptureStderr();
  THighscoreList list;
  const std::string said = testing::internal::GetCapturedStderr();
  another_tab_held_the_start(0);
  EXPECT_EQ(said, "paare: liste.dat not saved: locked by another program\n");
  EXPECT_EQ(Entries(list), ThenDefaults({{"LANGSAM", 90}}));
  EXPECT_EQ(OnDisk(), file);
  list.Insert(60);
  list.SetName("NEU");
  list.Save();
  EntryList saved = {{"NEU", 60}, {"LANGSAM", 90}};
  for (int time = 141; time <= 148; ++time)
    saved.emplace_back("- Leer -", time);
  EXPECT_EQ(OnDisk(), FileOf(saved));
}

}  // namespace
