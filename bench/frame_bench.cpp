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

#include "platform/ddraw/ddraw.h"
#include "platform/host/headless/headless_host.h"
#include "platform/vcl/graphics.h"

namespace {

constexpr std::size_t kFramePixels = std::size_t{800} * 600;

void Compose(TCanvas& canvas, const TBitmap& background, const std::vector<TBitmap>& cards,
             int time_left) {
  canvas.Draw(0, 0, &background);
  canvas.Pen->SetMode(pmCopy);
  canvas.Pen->SetColor(clWhite);
  canvas.Pen->SetStyle(psSolid);
  canvas.Pen->SetWidth(2);
  canvas.MoveTo(30, 500);
  canvas.LineTo(770, 500);
  canvas.LineTo(770, 580);
  canvas.LineTo(30, 580);
  canvas.LineTo(30, 500);
  canvas.MoveTo(276, 500);
  canvas.LineTo(276, 580);
  canvas.MoveTo(522, 500);
  canvas.LineTo(522, 580);
  canvas.Font->SetName("Ariel");
  canvas.Font->SetColor(clWhite);
  canvas.Font->SetSize(14);
  canvas.Brush->SetStyle(bsClear);
  canvas.TextOut(125, 512, "Paare");
  canvas.TextOut(625, 512, "Zeit");
  canvas.Font->SetSize(6);
  canvas.TextOut(695, 585, "V1.00 paare.example.org");
  for (int i = 0; i < 32; ++i)
    canvas.Draw(27 + (i % 8) * 95, 27 + (i / 8) * 115, &cards[i]);
  canvas.Brush->SetColor(clNavy);
  canvas.Rectangle(330, 511, 470, 536);
  canvas.Font->SetSize(12);
  canvas.TextOut(376, 513, "START");
  canvas.Rectangle(330, 544, 470, 569);
  canvas.TextOut(378, 546, "ENDE");
  canvas.Brush->SetStyle(bsClear);
  const std::string time = std::to_string(time_left);
  canvas.TextOut(522 + (248 - canvas.TextWidth(time)) / 2, 540, time);
  canvas.TextOut(30 + (246 - canvas.TextWidth("0")) / 2, 540, "0");
  // The highscore table: a bold title and ten rows of three texts.
  canvas.Font->SetStyle(canvas.Font->Style() << fsBold);
  canvas.Font->SetColor(clRed);
  canvas.Font->SetHeight(48);
  const int tx = (800 - canvas.TextWidth("H I G H S C O R E ")) / 2;
  canvas.TextOut(tx, 10, "H I G H S C O R E ");
  canvas.Font->SetHeight(28);
  for (int r = 0; r < 10; ++r) {
    const int y = 60 + 40 * r;
    canvas.TextOut(tx, y, std::to_string(r + 1));
    canvas.TextOut((800 - canvas.TextWidth("- Leer -")) / 2, y, "- Leer -");
    canvas.TextOut(tx + 300, y, std::to_string(140 + r));
  }
}

void BM_ComposeAndFlipFrame(benchmark::State& state) {
  host::HeadlessHost machine;
  host::Host* previous = host::Install(&machine);
  IDirectDraw* dd = nullptr;
  DirectDrawCreate(nullptr, &dd, nullptr);
  dd->SetCooperativeLevel(reinterpret_cast<HWND>(1), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  dd->SetDisplayMode(800, 600, 32);
  DDSURFACEDESC description;
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  description.dwBackBufferCount = 1;
  IDirectDrawSurface* primary = nullptr;
  dd->CreateSurface(&description, &primary, nullptr);
  DDSCAPS caps;
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface* back = nullptr;
  primary->GetAttachedSurface(&caps, &back);

  TBitmap background;
  background.SetSize(800, 600);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x)
      background.Canvas()->SetPixel(x, y, (x * 7 + y * 13) & 0xFFFFFF);
  }
  std::vector<TBitmap> cards(32);
  for (auto& card : cards) {
    card.SetSize(80, 100);
    card.Canvas()->Brush->SetColor(clNavy);
    card.Canvas()->FillRect(TRect(0, 0, 80, 100));
  }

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
    HDC dc = nullptr;
    if (back->GetDC(&dc) == DD_OK) {
      TCanvas canvas;
      canvas.SetHandle(dc);
      Compose(canvas, background, cards, time_left);
      back->ReleaseDC(dc);
    }
    compose_ns.push_back(since(start));
    primary->Flip(nullptr, 0);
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
  dd->Release();
  host::Install(previous);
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
