// The list's operations and its drawing.

#include "highscore/highscore_list.h"

#include <cstring>
#include <utility>

// Keeps ten names and ten times in parallel arrays and paints them as a centred table. Insert
// opens a row and leaves its rank in NewRank, which SetName then uses to find the row, so a name
// goes in after its own Insert and before the next. TakeOverFile merges through the same pair, and
// its search, like every Insert, relies on SortEntries having put the times in ascending order.
THighscoreList::THighscoreList() {
  Load();
}

void THighscoreList::DefaultEntries(char (&names)[10][10], int (&times)[10]) {
  std::memset(names, 0, sizeof names);
  for (int i = 0; i < 10; ++i) {
    std::strcpy(names[i], "- Leer -");
    times[i] = 140 + i;
  }
}

void THighscoreList::Load() {
  NewRank = 0;
  // The defaults come first so that all ten rows hold valid entries even when nothing is read over
  // them.
  DefaultEntries(Names, Times);
  ReadFile();
  starting_ = true;
  Sort();
  starting_ = false;
}

void THighscoreList::Sort() {
  SortEntries();
  Save();
}

void THighscoreList::SortEntries() {
  for (int i = 0; i < 9; ++i) {
    int m = i;
    for (int j = i + 1; j < 10; ++j) {
      if (Times[j] < Times[m]) m = j;
    }
    if (m != i) {
      std::swap(Times[i], Times[m]);
      char name[10];
      std::memcpy(name, Names[i], sizeof name);
      std::memcpy(Names[i], Names[m], sizeof name);
      std::memcpy(Names[m], name, sizeof name);
    }
  }
}

void THighscoreList::TakeOverFile(const char (&names)[10][10], const int (&times)[10]) {
  // The entries this game added: those the file did not hold when this game last read or wrote
  // it (entries alike in name and time are matched one by one).
  bool matched[10] = {};
  char added_names[10][10];
  int added_times[10];
  int added = 0;
  for (int i = 0; i < 10; ++i) {
    bool known = false;
    for (int j = 0; j < 10 && !known; ++j) {
      // Each file entry can account for one list entry only: with two identical entries here and
      // one in the file, the second counts as added.
      if (!matched[j] && FileTimes[j] == Times[i] && std::strcmp(FileNames[j], Names[i]) == 0) {
        matched[j] = true;
        known = true;
      }
    }
    if (known) continue;
    std::memcpy(added_names[added], Names[i], sizeof Names[i]);
    added_times[added] = Times[i];
    ++added;
  }
  // The added entries were copied out above because this overwrites them.
  std::memcpy(Names, names, sizeof Names);
  std::memcpy(Times, times, sizeof Times);
  SortEntries();
  for (int k = 0; k < added; ++k) {
    if (Insert(added_times[k]) != 0) SetName(added_names[k]);
  }
}

int THighscoreList::Insert(int time) {
  NewRank = 0;
  for (int i = 0; i < 10; ++i) {
    // With times 140 to 149, a new 142 first beats 143 at i = 3 and gets rank 4; 149 drops out.
    if (time < Times[i]) {
      NewRank = i + 1;
      break;
    }
  }
  if (NewRank == 0) return 0;
  // Runs from the bottom up so that each row is copied before it is overwritten.
  for (int j = 9; j >= NewRank; --j) {
    std::memcpy(Names[j], Names[j - 1], sizeof Names[j]);
    Times[j] = Times[j - 1];
  }
  Times[NewRank - 1] = time;
  Names[NewRank - 1][0] = '\0';
  // Not in the file until a save writes it.
  unsaved_ = true;
  return NewRank;
}

void THighscoreList::SetName(const AnsiString& text) {
  if (NewRank < 1 || NewRank > 10) return;
  // Nine characters leave the tenth byte for the terminator.
  const std::size_t length = text.size() < 9 ? text.size() : 9;
  std::memcpy(Names[NewRank - 1], text.data(), length);
  Names[NewRank - 1][length] = '\0';
}

void THighscoreList::DrawTable(TCanvas* canvas) {
  static const char kTitle[] = "H I G H S C O R E ";
  canvas->Font->SetName("Ariel");
  canvas->Font->SetStyle(canvas->Font->Style() << fsBold);
  canvas->Font->SetColor(clRed);
  canvas->Font->SetHeight(48);
  const int title_x = (800 - canvas->TextWidth(kTitle)) / 2;
  canvas->TextOut(title_x, 10, kTitle);
  canvas->Font->SetColor(clRed);
  canvas->Font->SetHeight(28);
  for (int r = 0; r < 10; ++r) {
    const int y = 60 + 40 * r;
    canvas->TextOut(title_x, y, IntToStr(r + 1));
    const AnsiString name = Names[r];
    canvas->TextOut((800 - canvas->TextWidth(name)) / 2, y, name);
    canvas->TextOut(title_x + 300, y, IntToStr(Times[r]));
  }
}
