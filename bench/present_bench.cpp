// The real game on the real screen (the machine's host, covering the screen of the display it is
// started on): how long the pair effect takes from the press on the second card until its last
// frame is shown (its nine pauses of 50 ms are 450 ms of it), for a found pair and for a miss, and
// how long presenting the frame of one clock tick takes. Run it in a directory with the game's
// files; it prints one line of medians:
//   found_ms=<pair effect, found pair> miss_ms=<pair effect, miss> tick_present_ms=<present of a
//   tick>
// Usage: paare-present-bench [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/direct.h"
#include "platform/host/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> samples) {
  if (samples.empty()) return -1;
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

// The machine's host with a stopwatch on its presents.
class TimedHost : public host::Host {
 public:
  explicit TimedHost(host::Host& inner) : inner_(inner) {}

  void CreateWindow() override { inner_.CreateWindow(); }
  bool HasWindow() const override { return inner_.HasWindow(); }
  void Present(const std::uint32_t* xrgb) override {
    const auto start = Clock::now();
    inner_.Present(xrgb);
    last_present_ms = MsSince(start);
  }
  std::optional<host::Event> WaitEvent(std::int64_t timeout_ms) override {
    return inner_.WaitEvent(timeout_ms);
  }
  std::int64_t NowMs() override { return inner_.NowMs(); }
  void SleepMs(std::int64_t ms) override { inner_.SleepMs(ms); }
  std::int64_t WallSeconds() override { return inner_.WallSeconds(); }
  bool PlaySound(const std::string& path) override { return inner_.PlaySound(path); }
  void StopSound() override { inner_.StopSound(); }
  void MessageBox(const std::string& text, const std::string& caption,
                  host::ModalLoop* loop) override {
    inner_.MessageBox(text, caption, loop);
  }
  void DebugOutput(const std::string& text) override { inner_.DebugOutput(text); }
  std::int32_t DisplayResult(host::DisplayOp op) override { return inner_.DisplayResult(op); }

  double last_present_ms = 0;

 private:
  host::Host& inner_;
};

void Press(int slot) {
  Form1->TurnCardAt(Form1->Cards[slot].X + 40, Form1->Cards[slot].Y + 50);
}

// Two face-down slots that hold a pair (found) or two different faces (not found); false when
// there are none left.
bool FindTwo(bool found, int* first, int* second) {
  for (int i = 0; i < 32; ++i) {
    if (Form1->Cards[i].Solved == 1) continue;
    for (int j = i + 1; j < 32; ++j) {
      if (Form1->Cards[j].Solved == 1) continue;
      if ((Form1->Cards[i].FileName == Form1->Cards[j].FileName) == found) {
        *first = i;
        *second = j;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string error;
  const std::unique_ptr<host::Host> machine =
      host::StartMachineHost(host::WindowMode::FullScreen, &error);
  if (machine == nullptr) {
    std::fprintf(stderr, "paare-present-bench: %s\n", error.c_str());
    return 1;
  }
  TimedHost timed(*machine);
  host::Install(&timed);
  Application->Initialize();
  Application->CreateForm(Form1);
  // The window appears and settles (the window manager's paints, the first clock ticks).
  Application->RunFor(3000);

  std::vector<double> found_ms;
  std::vector<double> miss_ms;
  std::vector<double> tick_ms;
  for (int round = 0; round < rounds && !Application->Terminated(); ++round) {
    // START deals a new board; the clock is left to itself (no tick is handled meanwhile).
    Form1->FormMouseDown(Form1, mbLeft, TShiftState(), 400, 523);
    int first = 0;
    int second = 0;
    if (FindTwo(false, &first, &second)) {
      Press(first);
      const auto start = Clock::now();
      Press(second);
      miss_ms.push_back(MsSince(start));
    }
    if (FindTwo(true, &first, &second)) {
      Press(first);
      const auto start = Clock::now();
      Press(second);
      found_ms.push_back(MsSince(start));
    }
    // A clock tick changes the digits of the time left.
    for (int tick = 0; tick < 5; ++tick) {
      --Form1->TimeLeft;
      Form1->ShowFrame();
      tick_ms.push_back(timed.last_present_ms);
    }
  }
  std::printf("found_ms=%.1f miss_ms=%.1f tick_present_ms=%.2f\n", Median(found_ms),
              Median(miss_ms), Median(tick_ms));
  Application->DestroyForms();
  host::Install(nullptr);
  return 0;
}
