// The top-ten list: ranking, naming, sorting and drawing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "highscore/highscore_list.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

// These tests run the list on the headless machine, in the order in which the game uses it: the
// defaults, then Insert, which opens a gap and remembers it in NewRank, then SetName, which writes
// into that gap, and last DrawTable. Entry joins one name and time into a string, so one
// comparison shows that both moved together; an unnamed entry begins with the blank.
// TableDrawingTest adds a black frame and judges the drawing by where its pixels are no longer
// black. Insert must come before SetName, because without a rank SetName has no entry to write to.
class ListTest : public HeadlessTest {
 protected:
  static std::string Entry(const THighscoreList& list, int i) {
    return std::string(list.Names[i]) + " " + std::to_string(list.Times[i]);
  }
};

TEST_F(ListTest, WithoutAFileTheListHoldsTheDefaults) {
  THighscoreList list;
  EXPECT_EQ(list.NewRank, 0);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Entry(list, i), "- Leer - " + std::to_string(140 + i));
}

// A new time goes behind all times that are not slower. With the defaults 140 to 149, a time of
// 148 passes only 149 and takes rank 10, pushing 149 out; a time of 149 would come behind the last
// entry, so it gets rank 0 and the list stays as it was.
TEST_F(ListTest, InsertRanksAfterEqualTimesAndDropsTheLast) {
  const struct {
    int time;
    int rank;
    const char* first;  // entry 1 afterwards
    const char* tenth;  // entry 10 afterwards
  } cases[] = {
      {139, 1, " 139", "- Leer - 148"},         {140, 2, "- Leer - 140", "- Leer - 148"},
      {141, 3, "- Leer - 140", "- Leer - 148"}, {148, 10, "- Leer - 140", " 148"},
      {149, 0, "- Leer - 140", "- Leer - 149"}, {150, 0, "- Leer - 140", "- Leer - 149"},
      {-5, 1, " -5", "- Leer - 148"},
  };
  for (const auto& c : cases) {
    THighscoreList list;
    EXPECT_EQ(list.Insert(c.time), c.rank) << c.time;
    EXPECT_EQ(list.NewRank, c.rank) << c.time;
    EXPECT_EQ(Entry(list, 0), c.first) << c.time;
    EXPECT_EQ(Entry(list, 9), c.tenth) << c.time;
  }
  THighscoreList list;
  list.Insert(140);
  EXPECT_EQ(Entry(list, 0), "- Leer - 140");
  EXPECT_EQ(Entry(list, 1), " 140");
  EXPECT_EQ(Entry(list, 2), "- Leer - 141");
  EXPECT_EQ(Entry(list, 9), "- Leer - 148");
}

// The first pass swaps C to the front and thereby moves A behind B: A5 B5 C3 becomes C3 B5 A5. The
// next pass finds nothing smaller than B, so the two equal times stay reversed. A stable sort
// would give C A B and fail here.
TEST_F(ListTest, SortIsASelectionSortThatMayReorderEqualTimes) {
  THighscoreList list;
  std::strcpy(list.Names[0], "A");
  list.Times[0] = 5;
  std::strcpy(list.Names[1], "B");
  list.Times[1] = 5;
  std::strcpy(list.Names[2], "C");
  list.Times[2] = 3;
  list.Sort();
  EXPECT_EQ(Entry(list, 0), "C 3");
  EXPECT_EQ(Entry(list, 1), "B 5");
  EXPECT_EQ(Entry(list, 2), "A 5");
  EXPECT_EQ(Entry(list, 3), "- Leer - 143");
}

TEST_F(ListTest, SetNameNamesTheNewEntry) {
  THighscoreList list;
  list.Insert(100);
  list.SetName("_");
  EXPECT_EQ(Entry(list, 0), "_ 100");
  list.SetName("ANNA7");
  EXPECT_EQ(Entry(list, 0), "ANNA7 100");
  list.SetName("");
  EXPECT_EQ(Entry(list, 0), " 100");
  // Twelve characters are cut to nine. The entry after it is checked too, since a longer copy
  // could run into it.
  list.SetName("ABCDEFGHIJKL");  // never longer than nine characters
  EXPECT_EQ(Entry(list, 0), "ABCDEFGHI 100");
  EXPECT_EQ(Entry(list, 1), "- Leer - 140");
}

// 500 is slower than all ten defaults, so NewRank is 0. Rank 1 is index 0, which leaves no index
// for rank 0, and SetName must leave all ten entries alone.
TEST_F(ListTest, SetNameWithoutARankChangesNothing) {
  THighscoreList list;
  list.Insert(500);
  list.SetName("NIEMAND");
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Entry(list, i), "- Leer - " + std::to_string(140 + i));
}

class TableDrawingTest : public ListTest {
 protected:
  // The fill needs the brush while it is still solid; only then is it set to clear, so that text
  // drawn later does not bring its own background.
  TableDrawingTest() {
    frame.SetSize(800, 600);
    frame.Canvas()->Brush->SetColor(clBlack);
    frame.Canvas()->FillRect(TRect(0, 0, 800, 600));
    frame.Canvas()->Brush->SetStyle(bsClear);
  }

  // Leftmost and rightmost column with ink between x0 and x1 in the rows y0 to y1.
  std::pair<int, int> Ink(int x0, int x1, int y0, int y1) {
    // Both stay -1 when the area holds no ink, which is how the tests ask for an empty area. The
    // right and lower bounds are not part of it.
    int first = -1;
    int last = -1;
    for (int x = x0; x < x1; ++x) {
      for (int y = y0; y < y1; ++y) {
        if (frame.Canvas()->Pixel(x, y) != clBlack) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return {first, last};
  }

  // The left edge of the title when it is centred in 800 pixels. It is measured on a canvas of its
  // own, so the frame's font is still untouched when DrawTable begins. Font, style and height must
  // match the title's, or every column checked from here shifts.
  int TitleX() {
    TCanvas measure;
    measure.Font->SetName("Ariel");
    measure.Font->SetStyle(measure.Font->Style() << fsBold);
    measure.Font->SetHeight(48);
    return (800 - measure.TextWidth("H I G H S C O R E ")) / 2;
  }

  TBitmap frame;
};

TEST_F(TableDrawingTest, TitleAndTenRowsStandWhereTheyBelong) {
  THighscoreList list;
  list.DrawTable(frame.Canvas());
  const int tx = TitleX();
  const auto title = Ink(0, 800, 10, 58);
  // A letter's ink may begin a few pixels right of where its text begins, hence the small
  // allowance to the right and none to the left.
  EXPECT_GE(title.first, tx);
  EXPECT_LE(title.first, tx + 4);
  for (int r = 0; r < 10; ++r) {
    SCOPED_TRACE(r);
    // Rows are 40 pixels apart and 28 high: row 0 covers 60 to 87, row 9 covers 420 to 447.
    const int y = 60 + 40 * r;
    // The rank at the title's x, the time 300 pixels further, the name centred on 400.
    const auto rank = Ink(tx - 2, tx + 40, y, y + 28);
    EXPECT_GE(rank.first, tx);
    EXPECT_LE(rank.first, tx + 5);
    const auto time = Ink(tx + 298, tx + 380, y, y + 28);
    EXPECT_GE(time.first, tx + 300);
    EXPECT_LE(time.first, tx + 304);
    const auto name = Ink(tx + 45, tx + 290, y, y + 28);
    EXPECT_NEAR((name.first + name.second) / 2.0, 400.0, 4.0);
    // Nothing in the gap between two rows' cells.
    EXPECT_EQ(Ink(0, 800, y + 29, y + 40).first, -1);
  }
  EXPECT_EQ(frame.Canvas()->Pixel(tx, 10), clBlack);  // no opaque cells
}

TEST_F(TableDrawingTest, TheInkIsRedAndBold) {
  THighscoreList list;
  list.DrawTable(frame.Canvas());
  int red = 0;
  for (int y = 10; y < 58; ++y) {
    for (int x = 0; x < 800; ++x)
      red += frame.Canvas()->Pixel(x, y) == clRed ? 1 : 0;
  }
  EXPECT_GT(red, 500);
  // The rows are drawn after the title, so the canvas is left with their height of 28 and not the
  // title's 48.
  EXPECT_TRUE(frame.Canvas()->Font->Style().Contains(fsBold));
  EXPECT_EQ(frame.Canvas()->Font->Height(), 28);
}

TEST_F(TableDrawingTest, AnEmptyNameDrawsNothing) {
  THighscoreList list;
  list.Insert(100);
  list.DrawTable(frame.Canvas());
  const int tx = TitleX();
  EXPECT_EQ(Ink(tx + 60, tx + 290, 60, 88).first, -1);
}

}  // namespace
