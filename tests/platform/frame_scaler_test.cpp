/*
 * Checks the path from a finished frame to the window: FitFrame picks the centred viewport,
 * FrameChanges finds the tiles that differ from the last frame, and FrameScaler scales those parts
 * into the window's pixels. WindowToFrame goes the other way, from a press in the window to a
 * frame pixel. A scaler needs its viewport set before it scales. FrameChanges reports the whole
 * frame until Remember has been called. The central check is that scaling just the changed parts
 * leaves the same pixels as scaling everything.
 */
#include "platform/host/frame_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace {

using host::FitFrame;
using host::FrameChanges;
using host::FrameScaler;
using host::PixelRect;
using host::WindowToFrame;

// The tables below are worked out for a frame of 800 x 600; with other host constants their
// numbers no longer hold.
constexpr int kW = host::kFrameWidth;
constexpr int kH = host::kFrameHeight;

// Rectangles are compared as text, so a failed check prints all four numbers.
std::string Show(const PixelRect& r) {
  return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
         ", " + std::to_string(r.h) + "}";
}

std::vector<std::uint32_t> NoiseFrame(unsigned seed) {
  // The generator's sequence is fixed by the C++ standard, so a seed gives the same frame on every
  // platform.
  std::mt19937 random(seed);
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kW) * kH);
  for (auto& pixel : frame)
    pixel = random() & 0xFFFFFFu;
  return frame;
}

// Does not clip: the rectangle must lie within the frame. One that is too wide would run on into
// the next row.
void Paint(std::vector<std::uint32_t>& frame, const PixelRect& rect, std::uint32_t colour) {
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    for (int x = rect.x; x < rect.x + rect.w; ++x)
      frame[static_cast<std::size_t>(y) * kW + x] = colour;
  }
}

TEST(FitFrame, TheFrameFillsTheWindowUndistortedAndCentred) {
  struct Case {
    int window_w;
    int window_h;
    PixelRect viewport;
  };
  // The tighter side decides the scale: 1366 x 768 allows 768 * 4 / 3 = 1024 columns, and the 342
  // left over put 171 on the left. An odd leftover rounds down, so 401 x 300 starts at 0. A 1 x 1
  // window still gets one pixel, while a zero or negative side gives the empty rectangle.
  const Case cases[] = {
      {800, 600, {0, 0, 800, 600}},
      {1024, 768, {0, 0, 1024, 768}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {3840, 2160, {480, 0, 2880, 2160}},
      {800, 800, {0, 100, 800, 600}},
      {1000, 600, {100, 0, 800, 600}},
      {1366, 768, {171, 0, 1024, 768}},
      {401, 300, {0, 0, 400, 300}},
      {1, 1, {0, 0, 1, 1}},
      {0, 600, {}},
      {800, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window_w) + " x " + std::to_string(c.window_h));
    EXPECT_EQ(Show(FitFrame(c.window_w, c.window_h)), Show(c.viewport));
  }
}

TEST(WindowToFrame, PressesMapToFramePixelsAndTheBarsLieOutside) {
  struct Case {
    PixelRect viewport;
    double x;
    double y;
    int frame_x;
    int frame_y;
  };
  const PixelRect wide{240, 0, 1440, 1080};  // 1920 x 1080
  const PixelRect tall{0, 100, 800, 600};    // 800 x 800
  const PixelRect same{0, 0, 800, 600};
  // Positions round down, not towards zero. In the wide window column 239 gives (239 - 240) * 800
  // / 1440 = -0.56, which must become -1; cut off to 0 it would count as a press on the frame.
  // Points in the bars keep their distance instead of being clamped: column 0 gives -133.3, so
  // -134.
  const Case cases[] = {
      {same, 0, 0, 0, 0},
      {same, 799, 599, 799, 599},
      {same, 400.5, 523.9, 400, 523},
      {wide, 240, 0, 0, 0},
      {wide, 1679, 1079, 799, 599},
      {wide, 960, 540, 400, 300},
      {wide, 239, 540, -1, 300},     // the left bar's last column
      {wide, 0, 0, -134, 0},         // the left edge of the screen
      {wide, 1680, 540, 800, 300},   // the right bar's first column
      {wide, 1919, 1079, 932, 599},  // the bottom-right corner of the screen
      {tall, 400, 99, 400, -1},      // the top bar
      {tall, 400, 700, 400, 600},    // the bottom bar
      {tall, 799, 699, 799, 599},
      {PixelRect{0, 0, 1024, 768}, 512, 669.5, 400, 523},
      {PixelRect{}, 10, 10, -1, -1},  // no window: nowhere on the frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.viewport) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    const host::FramePoint point = WindowToFrame(c.viewport, c.x, c.y);
    EXPECT_EQ(point.x, c.frame_x);
    EXPECT_EQ(point.y, c.frame_y);
  }
}

TEST(FrameChanges, ReportsTheChangedTilesOnly) {
  FrameChanges changes;
  std::vector<std::uint32_t> frame = NoiseFrame(1);
  // Nothing is known at first: the whole frame, and again until the host says it was shown.
  ASSERT_EQ(changes.Compare(frame.data()).size(), 1u);
  ASSERT_EQ(changes.Compare(frame.data()).size(), 1u);
  changes.Remember(frame.data());
  EXPECT_TRUE(changes.Compare(frame.data()).empty());

  struct Case {
    const char* what;
    std::vector<PixelRect> painted;
    std::vector<PixelRect> reported;
  };
  // Tiles are 32 x 32 and neighbours are joined. The clock digit spans rows 540 to 555 and so
  // touches the tile rows at 512 and 544, giving a height of 64. The corner tile is cut at the
  // frame's edge: 600 - 576 = 24. The L shape stays two rectangles because its tile rows differ in
  // width.
  const Case cases[] = {
      {"one pixel", {{100, 100, 1, 1}}, {{96, 96, 32, 32}}},
      {"a digit of the clock", {{630, 540, 9, 16}}, {{608, 512, 32, 64}}},
      {"one card", {{27, 27, 80, 100}}, {{0, 0, 128, 128}}},
      {"two cards apart",
       {{27, 27, 80, 100}, {692, 372, 80, 100}},
       {{0, 0, 128, 128}, {672, 352, 128, 128}}},
      {"the bottom-right corner", {{799, 599, 1, 1}}, {{768, 576, 32, 24}}},
      {"an L shape", {{0, 0, 64, 32}, {0, 32, 32, 32}}, {{0, 0, 64, 32}, {0, 32, 32, 32}}},
  };
  std::uint32_t colour = 0x010203;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The frame keeps what earlier cases painted, so each case needs a new colour: the first card
    // is painted again at the same place and would otherwise count as unchanged.
    colour += 0x040404;
    for (const PixelRect& rect : c.painted)
      Paint(frame, rect, colour);
    const std::vector<PixelRect> reported = changes.Compare(frame.data());
    // Stops here on a wrong count, since the loop below indexes both lists. The order of the
    // rectangles counts too.
    ASSERT_EQ(reported.size(), c.reported.size());
    for (std::size_t i = 0; i < reported.size(); ++i)
      EXPECT_EQ(Show(reported[i]), Show(c.reported[i]));
    // The changed parts are remembered at once (Remember adds nothing): shown again, nothing
    // changed.
    changes.Remember(NoiseFrame(2).data());
    EXPECT_TRUE(changes.Compare(frame.data()).empty());
  }

  changes.Forget();
  const std::vector<PixelRect> all = changes.Compare(frame.data());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Show(all[0]), Show(PixelRect{0, 0, kW, kH}));
}

// The window's pixels after scaling all of the frame.
std::vector<std::uint32_t> ScaleAll(const FrameScaler& scaler,
                                    const std::vector<std::uint32_t>& frame, int window_w,
                                    int window_h) {
  // The bars stay zero, so two windows of one size can be compared whole.
  std::vector<std::uint32_t> window(static_cast<std::size_t>(window_w) * window_h, 0);
  scaler.Scale(frame.data(), scaler.Viewport(), window.data(), window_w);
  return window;
}

TEST(FrameScaler, PresentingOnlyTheChangedPartsGivesTheSamePixelsAsPresentingAll) {
  struct Size {
    int w;
    int h;
  };
  // Up and down, wide and tall, the frame's own size and odd factors.
  const Size sizes[] = {{1920, 1080}, {1024, 768}, {1003, 601}, {640, 480}, {800, 600}, {333, 700}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    FrameScaler scaler;
    scaler.SetViewport(FitFrame(size.w, size.h));
    FrameChanges changes;
    std::vector<std::uint32_t> frame = NoiseFrame(7);
    std::vector<std::uint32_t> window = ScaleAll(scaler, frame, size.w, size.h);
    changes.Compare(frame.data());
    // Without this the Compare below would report the whole frame, and the test would pass without
    // trying partial scaling.
    changes.Remember(frame.data());

    // A found pair's step, a clock tick and a pixel at the frame's edge.
    Paint(frame, {27, 142, 80, 100}, 0x112233);
    Paint(frame, {502, 257, 80, 100}, 0x445566);
    Paint(frame, {630, 540, 20, 16}, 0xFFFFFF);
    Paint(frame, {0, 599, 1, 1}, 0xABCDEF);
    for (const PixelRect& part : changes.Compare(frame.data())) {
      // Smooth scaling blends neighbouring frame pixels, so window pixels just beyond the part's
      // own area can change too. Affected has to take them in, or old colours would remain along
      // the seams.
      const PixelRect area = scaler.Affected(part);
      scaler.Scale(frame.data(), area, window.data(), size.w);
    }
    const std::vector<std::uint32_t> expected = ScaleAll(scaler, frame, size.w, size.h);
    std::size_t differing = 0;
    // Counted rather than checked one by one, so a bad size gives one failure instead of
    // thousands.
    for (std::size_t i = 0; i < expected.size(); ++i)
      differing += window[i] != expected[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
  }
}

TEST(FrameScaler, KeepsColoursExactWhereTheFrameIsEven) {
  // A frame of one colour stays that colour everywhere in the viewport, up to its edges; the
  // frame's own size is copied pixel for pixel; outside the viewport nothing is written.
  const std::vector<std::uint32_t> navy(static_cast<std::size_t>(kW) * kH, 0x000080);
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{517, 613}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    FrameScaler scaler;
    const PixelRect viewport = FitFrame(w, h);
    scaler.SetViewport(viewport);
    // A marker unlike the frame's colour, which shows any pixel that was left alone.
    std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * h, 0xDEAD);
    // The area is the whole window, bars included, so Scale itself has to keep to the viewport.
    scaler.Scale(navy.data(), PixelRect{0, 0, w, h}, window.data(), w);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= viewport.x && x < viewport.x + viewport.w && y >= viewport.y &&
                            y < viewport.y + viewport.h;
        ASSERT_EQ(window[static_cast<std::size_t>(y) * w + x], inside ? 0x000080u : 0xDEADu)
            << x << ", " << y;
      }
    }
  }
  FrameScaler same;
  same.SetViewport(FitFrame(kW, kH));
  const std::vector<std::uint32_t> frame = NoiseFrame(3);
  EXPECT_EQ(ScaleAll(same, frame, kW, kH), frame);
}

TEST(FrameScaler, ScalesSmoothly) {
  // Doubled, a black-to-white edge gets an in-between column on either side of it; the columns
  // away from it stay pure.
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kW) * kH, 0);
  Paint(frame, {400, 0, 400, kH}, 0xFFFFFF);
  FrameScaler scaler;
  scaler.SetViewport(FitFrame(1600, 1200));
  const std::vector<std::uint32_t> window = ScaleAll(scaler, frame, 1600, 1200);
  // Any row would do, as the edge is vertical. Column 799 has its centre at 799.5 / 2 - 0.5 =
  // 399.25 in the frame, a quarter of the way from black to white: 63.75, cut to 0x3F. Column 800
  // lies at 399.75, giving 191.25 and so 0xBF.
  const std::uint32_t* row = window.data() + 600 * 1600;
  EXPECT_EQ(row[797], 0x000000u);
  EXPECT_EQ(row[798], 0x000000u);
  EXPECT_EQ(row[799], 0x3F3F3Fu);
  EXPECT_EQ(row[800], 0xBFBFBFu);
  EXPECT_EQ(row[801], 0xFFFFFFu);
}

}  // namespace
