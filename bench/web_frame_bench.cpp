// The frame benchmark in the browser: composing one whole 800 x 600 frame (frame_scene.h) in
// WebAssembly against a memcpy of one frame there, each timed on its own many times and their
// medians compared, so that the browser's interruptions count for neither. The browser's clock
// counts in steps of 0.1 ms, about one memcpy of a frame: each sample times a batch of frames,
// and a batch of compositions alone.
// Google Benchmark has no WebAssembly build among Debian's packages; this program prints the same
// figures as its counters, one "name=value" a line, for bench/run. Run by the test page
// (tests/web/unit.html), which brings the fonts.

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/frame_scene.h"

namespace {

double Median(std::vector<double>& samples) {
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int main() {
  bench::FrameScene scene;
  std::vector<std::uint32_t> from(bench::kFramePixels, 0x123456);
  std::vector<std::uint32_t> to(bench::kFramePixels);
  std::vector<double> compose_ms;
  std::vector<double> frame_ms;
  std::vector<double> memcpy_ms;
  // The first frames measure the caches' filling (fonts, text): they are left out.
  for (int warm = 0; warm < 10; ++warm) {
    scene.ComposeFrame();
    scene.Flip();
  }
  constexpr int kBatch = 100;
  for (int sample = 0; sample < 40; ++sample) {
    // A batch of whole frames, composed and flipped; then a batch of compositions alone (each
    // into the same back buffer), since the clock is too coarse to time one composition.
    const double start = emscripten_get_now();
    for (int i = 0; i < kBatch; ++i) {
      scene.ComposeFrame();
      scene.Flip();
    }
    frame_ms.push_back((emscripten_get_now() - start) / kBatch);
    const double composing = emscripten_get_now();
    for (int i = 0; i < kBatch; ++i)
      scene.ComposeFrame();
    compose_ms.push_back((emscripten_get_now() - composing) / kBatch);
    scene.Flip();
    const double copy = emscripten_get_now();
    for (int i = 0; i < kBatch; ++i) {
      std::memcpy(to.data(), from.data(), bench::kFramePixels * sizeof(std::uint32_t));
      from[static_cast<std::size_t>(i) * 7919 % from.size()] ^= to[static_cast<std::size_t>(i)];
    }
    memcpy_ms.push_back((emscripten_get_now() - copy) / kBatch);
  }
  const double memcpy_median = Median(memcpy_ms);
  std::printf("memcpy_frame_us=%.1f\n", memcpy_median * 1000.0);
  std::printf("compose_us=%.1f\n", Median(compose_ms) * 1000.0);
  std::printf("times_memcpy=%.2f\n", Median(frame_ms) / memcpy_median);
  std::printf("compose_times_memcpy=%.2f\n", Median(compose_ms) / memcpy_median);
  std::fflush(stdout);
  emscripten_force_exit(0);
  return 0;
}
