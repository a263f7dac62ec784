// The game's own start-up and frame on the headless host: from constructing the main window to
// its first presented frame, and one ShowFrame of the first screen.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/direct.h"
#include "assets/generator.h"
#include "platform/host/headless_host.h"

namespace {

// A game directory with the default files, made once, kept until the program ends.
class GameDirectory {
 public:
  GameDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "paare-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    paare::assets::WriteAssets(path_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~GameDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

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

}  // namespace
