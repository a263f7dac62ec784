// A long session of random play through the message loop: hundreds of rounds won, lost by
// time-out and restarted, with presses on the cards, the buttons and anywhere else, keys, paints
// and the passage of time in a seeded random mix. After every event the game state must hold
// together, and the memory in use must not grow from round to round.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/round_fixture.h"
#include "tests/support/system.h"

// Under AddressSanitizer the allocations go to the sanitizer's allocator, which mallinfo2 does not
// see; the memory growth check is left to LeakSanitizer there.
#if defined(__SANITIZE_ADDRESS__)
#define PAARE_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAARE_SOAK_ASAN 1
#endif
#endif

namespace {

using paare::test::RoundTest;

constexpr int kRounds = 300;          // rounds that must end, by winning or by time-out
constexpr int kMaxEvents = 60'000;    // a session that takes longer than this is stuck
constexpr int kWarmUpRounds = 20;     // rounds before the first memory sample counts
constexpr int kReferenceRounds = 50;  // samples the later ones are compared with
constexpr std::size_t kMemorySlack = 256 * 1024;

// How a round is played: how often a card press goes for the right card (in percent), and how
// the time passes between presses.
struct Style {
  int skill;         // percent of card presses that turn the partner of the open card
  int card_weight;   // per mille of events that press a card
  int long_weight;   // per mille of events that let 5 to 65 seconds pass
  int short_max_ms;  // the longest of the short waits
};

constexpr Style kHunter = {97, 600, 0, 600};    // goes for the pairs and wins
constexpr Style kMixed = {50, 400, 30, 1500};   // wins some, runs out of time on others
constexpr Style kDawdler = {0, 20, 400, 2000};  // dawdles until the time is up

class SoakTest : public RoundTest {
 protected:
  // A number from 0 to n - 1, the same on every standard library.
  int Roll(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

  // The first broken rule of the game state, or "" when all hold.
  std::string BrokenInvariant() const {
    std::ostringstream out;
    if (form->TimeLimit != 150) out << "TimeLimit " << form->TimeLimit << "; ";
    if (form->TimeLeft < 0 || form->TimeLeft > 150) out << "TimeLeft " << form->TimeLeft << "; ";
    if (form->PairsFound < 0 || form->PairsFound > 16)
      out << "PairsFound " << form->PairsFound << "; ";
    int solved = 0;
    for (int i = 0; i < 32; ++i) {
      const auto& slot = form->Cards[i];
      if (slot.Solved == 1) ++solved;
      if (slot.FaceUp == 1 && slot.Solved == 1) out << "slot " << i << " face up and solved; ";
    }
    if (solved != 2 * form->PairsFound)
      out << solved << " solved slots for " << form->PairsFound << " pairs; ";
    if (form->OpenCount != 0 && form->OpenCount != 1)
      out << "OpenCount " << form->OpenCount << "; ";
    if (form->Playing == 1 && (form->ShowHighscores != 0 || form->EnteringName != 0))
      out << "playing with ShowHighscores " << int{form->ShowHighscores} << ", EnteringName "
          << int{form->EnteringName} << "; ";
    for (int i = 0; i + 1 < 10; ++i) {
      if (Highscores.Times[i] > Highscores.Times[i + 1])
        out << "list out of order at " << i << ": " << Highscores.Times[i] << " > "
            << Highscores.Times[i + 1] << "; ";
    }
    if (!machine.message_boxes.empty()) out << "message box: " << machine.message_boxes[0].text;
    return out.str();
  }

  // A press, dispatched at once.
  void PressAt(int x, int y, host::MouseButton button) {
    const TRect& r = form->StartRect;
    pressed_start_ = r.Left < x && x < r.Right && r.Top < y && y < r.Bottom;
    machine.PostMouseDown(x, y, button);
    Application->RunFor(0);
  }

  // A press inside slot i, somewhere away from its edge.
  void PressIn(int slot, host::MouseButton button, std::ostringstream& what) {
    const int x = form->Cards[slot].X + 1 + Roll(form->CardWidth - 1);
    const int y = form->Cards[slot].Y + 1 + Roll(form->CardHeight - 1);
    what << "card " << slot << " at " << x << "," << y;
    PressAt(x, y, button);
  }

  // The slot a player who knows the board presses next: the partner of the open card, else any
  // slot still in play; -1 when none is left.
  int RightSlot() {
    int open = -1;
    std::vector<int> left;
    for (int i = 0; i < 32; ++i) {
      if (form->Cards[i].Solved == 1) continue;
      if (form->Cards[i].FaceUp == 1) open = i;
      left.push_back(i);
    }
    if (open >= 0) {
      for (int i : left) {
        if (i != open && form->Cards[i].FileName == form->Cards[open].FileName) return i;
      }
    }
    if (left.empty()) return -1;
    return left[Roll(static_cast<int>(left.size()))];
  }

  bool InEndButton(int x, int y) const {
    const TRect& r = form->EndRect;
    return r.Left < x && x < r.Right && r.Top < y && y < r.Bottom;
  }

  // One event of the mix; describes it in what.
  void Step(const Style& style, std::ostringstream& what) {
    static const host::MouseButton kButtons[] = {host::MouseButton::Left, host::MouseButton::Left,
                                                 host::MouseButton::Right,
                                                 host::MouseButton::Middle};
    const host::MouseButton button = kButtons[Roll(4)];
    pressed_start_ = false;
    int roll = Roll(1000);
    // Between rounds the player mostly starts the next one.
    if (form->Playing == 0 && Roll(100) < 30) roll = -1;

    if (roll < 2) {
      // Now and then on a new board: the deal follows the wall clock.
      if (Roll(2) == 0) machine.SetWallSeconds(1 + Roll(2'000'000'000));
      what << "START";
      PressAt(400, 523, button);
      return;
    }
    roll -= 2;
    if (roll < style.card_weight) {
      const int right = Roll(100) < style.skill ? RightSlot() : -1;
      PressIn(right >= 0 ? right : Roll(32), button, what);
      return;
    }
    roll -= style.card_weight;
    if (roll < 60) {
      // Anywhere but the end button, off the screen too.
      int x = 0;
      int y = 0;
      do {
        x = Roll(1300) - 250;
        y = Roll(1100) - 250;
      } while (InEndButton(x, y));
      what << "press at " << x << "," << y;
      PressAt(x, y, button);
      return;
    }
    roll -= 60;
    if (roll < 120) {
      static const std::uint16_t kOther[] = {13, 8, 37, 38, 39, 40};
      std::uint16_t key = 0;
      switch (Roll(4)) {
        case 0:
          key = static_cast<std::uint16_t>('A' + Roll(26));
          break;
        case 1:
          key = static_cast<std::uint16_t>('0' + Roll(10));
          break;
        case 2:
          key = kOther[Roll(6)];
          break;
        default:
          key = static_cast<std::uint16_t>(96 + Roll(10));
          break;
      }
      what << "key " << key;
      machine.PostKey(key);
      Application->RunFor(0);
      return;
    }
    roll -= 120;
    if (roll < 20) {
      what << "paint";
      machine.PostPaint();
      Application->RunFor(0);
      return;
    }
    roll -= 20;
    if (roll < style.long_weight) {
      const int ms = 5000 + Roll(60'000);
      what << "wait " << ms << " ms";
      Application->RunFor(ms);
      return;
    }
    const int ms = Roll(style.short_max_ms + 1);
    what << "wait " << ms << " ms";
    Application->RunFor(ms);
  }

  // Bytes the program has taken from the heap and not given back.
  static std::size_t BytesInUse() { return paare::test::HeapBytesInUse(); }

  bool pressed_start_ = false;  // the last event pressed inside the start button

 private:
  std::mt19937 rng_{20'240'611};
};

TEST_F(SoakTest, HundredsOfRandomRoundsKeepTheStateConsistentAndTheMemoryFlat) {
  Application->RunFor(2500);  // past the launch ticks
  machine.sounds.clear();
  const Style* style = &kHunter;
  int events = 0;
  int started = 0;
  int ended = 0;
  int won = 0;
  int timed_out = 0;
  int named = 0;
  int quits = 0;
  std::vector<std::size_t> memory;  // bytes in use at the end of each round
  memory.reserve(kRounds + 100);

  while (ended < kRounds) {
    ASSERT_LT(events, kMaxEvents) << "only " << ended << " rounds ended";
    const bool was_playing = form->Playing == 1;
    std::ostringstream what;
    Step(*style, what);
    ++events;
    ASSERT_EQ(BrokenInvariant(), "") << "after event " << events << ": " << what.str();

    if (pressed_start_) {
      ASSERT_EQ(form->Playing, 1);
      ASSERT_EQ(form->PairsFound, 0);
      ++started;
      const int pick = Roll(10);
      style = pick < 3 ? &kHunter : pick < 4 ? &kMixed : &kDawdler;
    }
    if (was_playing && form->Playing == 0) {
      ++ended;
      // Every end of a round plays the jingle once, wins and time-outs alike.
      ASSERT_EQ(machine.sounds.size(), 1u) << "round " << ended;
      machine.sounds.clear();
      ASSERT_EQ(form->ShowHighscores, 1);
      if (form->ResultTime < 150) {
        ++won;
        ASSERT_EQ(form->PairsFound, 16) << "round " << ended;
        ASSERT_EQ(form->ResultTime, 150 - form->TimeLeft);
        ASSERT_EQ(form->EnteringName, Highscores.NewRank != 0 ? 1 : 0);
        if (form->EnteringName == 1) {
          ++named;
          ASSERT_EQ(Highscores.Times[Highscores.NewRank - 1], form->ResultTime);
        }
      } else {
        ++timed_out;
        ASSERT_EQ(form->ResultTime, 150);
        ASSERT_EQ(form->TimeLeft, 0) << "round " << ended;
        ASSERT_EQ(form->EnteringName, 0);
      }
      memory.push_back(BytesInUse());
    }

    // Rarely the end button or Escape: the application is asked to end, the window stays. The
    // session goes on as a fresh start of the loop would.
    if (Roll(3000) == 0) {
      ++events;
      ++quits;
      const bool by_key = Roll(2) == 0;
      if (by_key) {
        machine.PostKey(27);
      } else {
        machine.PostMouseDown(400, 556);
      }
      Application->RunFor(0);
      ASSERT_TRUE(Application->Terminated()) << (by_key ? "Escape" : "ENDE");
      ASSERT_EQ(form->EnteringName, 0);
      if (!by_key) {
        ASSERT_FALSE(form->Timer1->Enabled());
      }
      ASSERT_EQ(BrokenInvariant(), "") << "after " << (by_key ? "Escape" : "ENDE");
      Application->Initialize();
    }
  }

  std::printf(
      "[ soak     ] %d events, %d rounds started, %d ended: %d won (%d named), %d timed "
      "out; %d quits\n",
      events, started, ended, won, named, timed_out, quits);
  std::printf("[ soak     ] %d frames, %lld s of virtual time\n", machine.FramesPresented(),
              static_cast<long long>(machine.NowMs() / 1000));
  EXPECT_GE(won, 30);
  EXPECT_GE(timed_out, 30);
  EXPECT_GE(named, 1);
  EXPECT_GE(quits, 1);

  ASSERT_GE(memory.size(), static_cast<std::size_t>(kRounds));
  const auto reference_begin = memory.begin() + kWarmUpRounds;
  const std::size_t reference =
      *std::max_element(reference_begin, reference_begin + kReferenceRounds);
  const std::size_t late = *std::max_element(memory.end() - 50, memory.end());
  std::printf("[ soak     ] bytes in use: round %d %zu, reference max %zu, last 50 max %zu\n",
              kWarmUpRounds + 1, memory[kWarmUpRounds], reference, late);
#ifdef PAARE_SOAK_ASAN
  std::printf("[ soak     ] memory growth is left to LeakSanitizer in this build\n");
#else
  EXPECT_LE(late, reference + kMemorySlack) << "memory in use grew from " << reference << " to "
                                            << late << " bytes over " << ended << " rounds";
#endif
}

}  // namespace
