// Dealing sixteen pairs from the clock-seeded generator.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/deal.h"
#include "tests/support/game_fixture.h"

namespace {

using paare::test::GameTest;

// The board seeded with 1: slot 0 to 31.
constexpr int kSeedOneDeal[32] = {10, 14, 8, 12, 6, 6, 4,  4,  15, 10, 1, 3,  12, 1, 7, 7,
                                  15, 8,  0, 0,  2, 9, 13, 11, 3,  11, 9, 14, 13, 5, 2, 5};

TEST(DealGeneratorTest, SeedOneGivesItsKnownDraws) {
  TDealGenerator generator(1);
  // 346 is 21 * 16 + 10, so the first face is 10. With the four that follow, these are slots 0 to
  // 4 of the known board.
  EXPECT_EQ(generator.Draw(), 346);
  const int faces[] = {14, 8, 12, 6};
  for (int face : faces)
    EXPECT_EQ(generator.Draw() % 16, face);
}

TEST(DealGeneratorTest, SeedZeroDrawsZeroThenFollowsSeedOne) {
  TDealGenerator zero(0);
  TDealGenerator one(1);
  // A draw multiplies the state, adds 1 and returns the bits from 32 up. State 0 becomes 1, which
  // gives 0 and leaves exactly the state that seed 1 starts with.
  EXPECT_EQ(zero.Draw(), 0);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(zero.Draw(), one.Draw()) << i;
}

TEST(DealGeneratorTest, MultiplierIsTheSixtyFourBitOne) {
  // With the 32-bit number 0x015A4E35 the second draw of seed 1 would differ.
  TDealGenerator generator(1);
  generator.Draw();
  // The left factor is the state after the first draw, the multiplier plus 1. Its upper half is
  // 0x15A, the 346 of the first draw. The product wraps at 64 bits.
  const std::uint64_t state = 0x15A00004E36ULL * 0x0000015A00004E35ULL + 1;
  EXPECT_EQ(generator.Draw(), static_cast<int>((state >> 32) & 0x7FFFFFFF));
}

TEST(DealGeneratorTest, SeedOneDealTakesEightyOneDraws) {
  TDealGenerator generator(1);
  int values[32];
  DealFaceValues(generator, values);
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(values[i], kSeedOneDeal[i]) << "slot " << i;
  // The number of draws is pinned along with the board: 81 draws for 32 slots mean that 49 of them
  // placed no card.
  EXPECT_EQ(generator.Draws(), 81);
}

TEST(DealGeneratorTest, EveryDealHoldsEachFaceTwice) {
  for (std::uint32_t seed : {0u, 2u, 77u, 1'700'000'000u, 0xFFFFFFFFu}) {
    TDealGenerator generator(seed);
    int values[32];
    DealFaceValues(generator, values);
    int counts[16] = {};
    for (int v : values) {
      // The range is asserted first because the value indexes counts.
      ASSERT_GE(v, 0);
      ASSERT_LT(v, 16);
      ++counts[v];
    }
    for (int c : counts)
      EXPECT_EQ(c, 2) << seed;
  }
}

class DealCardsTest : public GameTest {
 protected:
  DealCardsTest() {
    WriteAssets();
    form = CreateWindow();
  }
  TForm1* form = nullptr;
};

TEST_F(DealCardsTest, TheClockSeedsTheDealAndNamesTheFaceFiles) {
  machine.SetWallSeconds(1);
  // Marks left from an earlier round, which the deal has to clear.
  form->Cards[3].Solved = 1;
  form->Cards[9].FaceUp = 1;
  TBitmap* picture = form->Cards[3].Picture;
  form->DealCards();
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(form->Cards[i].FileName, std::to_string(kSeedOneDeal[i]) + ".bmp");
    EXPECT_EQ(form->Cards[i].FaceUp, 0);
    EXPECT_EQ(form->Cards[i].Solved, 0);
  }
  EXPECT_EQ(form->Cards[0].FileName, "10.bmp");
  EXPECT_EQ(form->Cards[14].FileName, "7.bmp");
  // Positions and pictures stay: the caller refreshes the pictures.
  EXPECT_EQ(form->Cards[3].Picture, picture);
  EXPECT_EQ(form->Cards[31].X, 692);
}

TEST_F(DealCardsTest, TwoDealsInTheSameSecondAreTheSameBoard) {
  machine.SetWallSeconds(1'765'000'000);
  form->DealCards();
  std::string first;
  for (const auto& slot : form->Cards)
    first += slot.FileName + " ";
  // 999 ms later the clock still shows the same whole second, so the seed is the same. One more
  // millisecond changes it.
  machine.Advance(999);
  form->DealCards();
  std::string second;
  for (const auto& slot : form->Cards)
    second += slot.FileName + " ";
  EXPECT_EQ(first, second);
  machine.Advance(1);
  form->DealCards();
  std::string third;
  for (const auto& slot : form->Cards)
    third += slot.FileName + " ";
  EXPECT_NE(first, third);
}

}  // namespace
