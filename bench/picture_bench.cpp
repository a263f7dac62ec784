// The largest background the game takes (4096 x 2048, 8 megapixels) as a baseline JPEG, as the
// usual progressive JPEG of 10 scans, and as a progressive JPEG with as many scans as the game
// takes (host::kMaxJpegScans), each scan one coefficient of a component: every scan is a pass
// over the picture, so this is the slowest picture of the largest size the game takes. Each is
// decoded alone; with the last, the game's start-up to its first frame (headless) is measured
// too. Beside them the count of the scans that every picture goes through before it is decoded.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE and size_t without declaring them
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include <fstream>

#include "app/direct.h"
#include "bench/game_directory.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/image.h"
#include "platform/host/jpeg_scans.h"

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2048;

// A picture with what a photograph has: smooth colour over the whole, edges and fine grain.
std::vector<std::uint8_t> PhotoLikeRgb() {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  std::uint32_t grain = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      grain = grain * 1103515245u + 12345u;
      const int noise = static_cast<int>((grain >> 16) % 24) - 12;
      const int edge = ((x / 97 + y / 61) % 3) * 40;
      std::uint8_t* pixel = rgb.data() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
      pixel[0] = static_cast<std::uint8_t>(std::clamp(x * 200 / kWidth + edge + noise, 0, 255));
      pixel[1] = static_cast<std::uint8_t>(std::clamp(y * 200 / kHeight + noise, 0, 255));
      pixel[2] =
          static_cast<std::uint8_t>(std::clamp(255 - edge - x * 100 / kWidth + noise, 0, 255));
    }
  }
  return rgb;
}

enum class Layout { Baseline, Progressive, ScansAtTheLimit };

// The picture encoded with libjpeg at quality 90 in the given layout.
std::vector<std::uint8_t> Encode(Layout layout) {
  static const std::vector<std::uint8_t> rgb = PhotoLikeRgb();
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  // One scan of the DC coefficients, then one scan per AC coefficient: all 63 of the brightness,
  // then of each colour component as many as the limit leaves.
  std::vector<jpeg_scan_info> script;
  if (layout == Layout::Progressive) jpeg_simple_progression(&info);
  if (layout == Layout::ScansAtTheLimit) {
    jpeg_scan_info dc{};
    dc.comps_in_scan = 3;
    for (int c = 0; c < 3; ++c)
      dc.component_index[c] = c;
    script.push_back(dc);
    const int per_colour = (host::kMaxJpegScans - 1 - 63) / 2;
    for (int component = 0; component < 3; ++component) {
      const int last = component == 0 ? 63 : per_colour;
      for (int k = 1; k <= last; ++k) {
        jpeg_scan_info ac{};
        ac.comps_in_scan = 1;
        ac.component_index[0] = component;
        ac.Ss = k;
        ac.Se = k;
        script.push_back(ac);
      }
    }
    info.scan_info = script.data();
    info.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() +
                                        static_cast<std::size_t>(info.next_scanline) * kWidth * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> file(bytes, bytes + size);
  std::free(bytes);
  return file;
}

// Each file is made once, for all repetitions.
const std::vector<std::uint8_t>& File(Layout layout) {
  static std::vector<std::uint8_t> files[3];
  std::vector<std::uint8_t>& file = files[static_cast<int>(layout)];
  if (file.empty()) file = Encode(layout);
  return file;
}

void BM_DecodeLargestBackground(benchmark::State& state) {
  const std::vector<std::uint8_t>& file = File(static_cast<Layout>(state.range(0)));
  state.counters["scans"] = host::CountJpegScans(file, 10'000);
  state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
  for (auto _ : state) {
    const auto image = host::DecodeJpeg(file);
    if (!image) state.SkipWithError("the picture was refused");
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_DecodeLargestBackground)
    ->ArgName("layout")  // 0 baseline, 1 progressive (10 scans), 2 as many scans as taken
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_StartUpWithLargestBackground(benchmark::State& state) {
  const std::vector<std::uint8_t>& file = File(static_cast<Layout>(state.range(0)));
  paare::bench::GameDirectory directory;
  std::ofstream("vorlage.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  for (auto _ : state) {
    host::HeadlessHost machine;
    host::Host* previous = host::Install(&machine);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->RunFor(0);
    if (machine.FramesPresented() != 1 || !machine.message_boxes.empty()) {
      state.SkipWithError("no first frame");
    }
    state.PauseTiming();
    Application->Reset();
    host::Install(previous);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpWithLargestBackground)
    ->ArgName("layout")
    ->Arg(static_cast<int>(Layout::ScansAtTheLimit))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CountScansOfLargestBackground(benchmark::State& state) {
  const std::vector<std::uint8_t>& file = File(Layout::ScansAtTheLimit);
  for (auto _ : state)
    benchmark::DoNotOptimize(host::CountJpegScans(file));
}
BENCHMARK(BM_CountScansOfLargestBackground)->Unit(benchmark::kMillisecond);

}  // namespace
