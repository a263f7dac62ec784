// Composing and presenting one whole 800 x 600 frame through the platform layer on the headless
// host, as the game does on every event: the background picture, panel lines, 32 card pictures,
// two buttons and about thirty short texts in four fonts, then the flip. Reported beside copying
// one frame with memcpy in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/frame_scene.h"

namespace {

using bench::kFramePixels;

void BM_ComposeAndFlipFrame(benchmark::State& state) {
  bench::FrameScene scene;

  // Each iteration composes and flips a frame and copies one frame with memcpy, each timed on its
  // own; the medians are compared, so that a busy machine's interruptions count for neither.
  std::vector<std::uint32_t> from(kFramePixels, 0x123456);
  std::vector<std::uint32_t> to(kFramePixels);
  std::vector<double> compose_ns;
  std::vector<double> frame_ns;
  std::vector<double> memcpy_ns;
  int time_left = 150;
  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  };
  for (auto _ : state) {
    const auto start = Clock::now();
    scene.ComposeFrame();
    compose_ns.push_back(since(start));
    scene.Flip();
    frame_ns.push_back(since(start));
    time_left = time_left == 0 ? 150 : time_left - 1;

    const auto copy = Clock::now();
    std::memcpy(to.data(), from.data(), kFramePixels * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    memcpy_ns.push_back(since(copy));
    from[static_cast<std::size_t>(time_left)] ^= 1;
  }
  auto median = [](std::vector<double>& samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
  };
  const double memcpy_median = median(memcpy_ns);
  state.counters["memcpy_frame_us"] = memcpy_median / 1000.0;
  // How many copies of a frame with memcpy one whole composed and presented frame costs, and the
  // composition alone (drawing into the back buffer, without the flip and the host's present).
  state.counters["times_memcpy"] = median(frame_ns) / memcpy_median;
  state.counters["compose_times_memcpy"] = median(compose_ns) / memcpy_median;
}
BENCHMARK(BM_ComposeAndFlipFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<std::uint32_t> from(kFramePixels, 0x123456);
  std::vector<std::uint32_t> to(kFramePixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFramePixels * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
