// The game's own start-up and frame on the headless host: from constructing the main window to
// its first presented frame, and one ShowFrame of the first screen.

#include <benchmark/benchmark.h>

#include "app/direct.h"
#include "bench/game_directory.h"
#include "platform/host/headless/headless_host.h"

namespace {

using paare::bench::GameDirectory;

void BM_StartUpToFirstFrame(benchmark::State& state) {
  GameDirectory directory;
  for (auto _ : state) {
    host::HeadlessHost machine;
    host::Host* previous = host::Install(&machine);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->RunFor(0);
    if (machine.FramesPresented() != 1) state.SkipWithError("no first frame");
    state.PauseTiming();
    Application->Reset();
    host::Install(previous);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ShowFrameOfTheFirstScreen(benchmark::State& state) {
  GameDirectory directory;
  host::HeadlessHost machine;
  host::Host* previous = host::Install(&machine);
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->RunFor(0);
  for (auto _ : state)
    Form1->ShowFrame();
  Application->Reset();
  host::Install(previous);
}
BENCHMARK(BM_ShowFrameOfTheFirstScreen)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One judged try: the press on the second card, its frame and the whole pair effect (ten
// refreshes of all 32 slot pictures, each unsolved one reading the card back from its file, and
// ten frames). The nine 50 ms sleeps pass on the virtual clock and cost nothing here.
void PairEffect(benchmark::State& state, bool found) {
  GameDirectory directory;
  host::HeadlessHost machine;
  host::Host* previous = host::Install(&machine);
  machine.SetWallSeconds(1);  // the known deal: slots 4 and 5 hold a pair, 0 and 1 do not
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->RunFor(0);
  Form1->FormMouseDown(Form1, mbLeft, TShiftState(), 400, 523);
  const int first = found ? 4 : 0;
  const int second = found ? 5 : 1;
  auto press = [](int slot) {
    Form1->TurnCardAt(Form1->Cards[slot].X + 40, Form1->Cards[slot].Y + 50);
  };
  for (auto _ : state) {
    state.PauseTiming();
    Form1->Cards[first].Solved = 0;
    Form1->Cards[second].Solved = 0;
    press(first);
    state.ResumeTiming();
    press(second);
  }
  Application->Reset();
  host::Install(previous);
}

void BM_PairEffectFoundPair(benchmark::State& state) {
  PairEffect(state, true);
}
BENCHMARK(BM_PairEffectFoundPair)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PairEffectMiss(benchmark::State& state) {
  PairEffect(state, false);
}
BENCHMARK(BM_PairEffectMiss)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
