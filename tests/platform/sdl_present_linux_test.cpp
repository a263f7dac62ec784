// What the SDL host puts into its window's pixels (SDL's dummy display, so no screen is needed):
// the frame scaled into the middle, black bars around it whatever the window held before, and
// after a change only the changed parts redrawn, to the same pixels as a whole present gives.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/frame_scaler.h"
#include "platform/host/sdl/sdl_host.h"
#include "tests/platform/dummy_display.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 600;

class PresentTest : public DummyDisplayTest {
 protected:
  void SetUp() override {
    DummyDisplayTest::SetUp();
    window_ = SDL_GetWindowFromID(1);
    ASSERT_NE(window_, nullptr);
  }

  // Makes the window width x height and lets the host see it, then fills its pixels with a
  // colour the host never writes, so that every pixel a present leaves alone shows.
  void Resize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    while (machine_.WaitEvent(0)) {
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, width);
    ASSERT_EQ(surface->h, height);
    SDL_FillRect(surface, nullptr, 0xDEADBEu);
  }

  // The window's pixels as XRGB.
  std::vector<std::uint32_t> Window() const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(surface->w) * surface->h);
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                      surface->pitch, SDL_PIXELFORMAT_RGB888, pixels.data(),
                      surface->w * static_cast<int>(sizeof(std::uint32_t)));
    return pixels;
  }

  SDL_Window* window_ = nullptr;
};

std::vector<std::uint32_t> Frame(std::uint32_t colour) {
  return std::vector<std::uint32_t>(static_cast<std::size_t>(kW) * kH, colour);
}

TEST_F(PresentTest, TheFrameFillsItsPlaceAndTheBarsAreBlack) {
  const struct { int w, h; } sizes[] = {{1000, 600}, {800, 900}, {1024, 768}, {800, 600}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    Resize(size.w, size.h);
    const std::vector<std::uint32_t> navy = Frame(0x000080);
    machine_.Present(navy.data());
    const host::PixelRect viewport = host::FitFrame(size.w, size.h);
    const std::vector<std::uint32_t> window = Window();
    for (int y = 0; y < size.h; ++y) {
      for (int x = 0; x < size.w; ++x) {
        const bool inside = x >= viewport.x && x < viewport.x + viewport.w && y >= viewport.y &&
                            y < viewport.y + viewport.h;
        ASSERT_EQ(window[static_cast<std::size_t>(y) * size.w + x], inside ? 0x000080u : 0u)
            << x << ", " << y;
      }
    }
  }
}

TEST_F(PresentTest, AChangedFrameLooksAsIfPresentedWhole) {
  Resize(1000, 750);
  std::vector<std::uint32_t> frame = Frame(0x000080);
  machine_.Present(frame.data());
  // A mark in the window far from what changes next: only a whole present would paint over it.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  static_cast<std::uint32_t*>(surface->pixels)[700 * surface->pitch / 4 + 900] = 0xDEADBEu;
  // A card turns and a digit of the clock changes; the window keeps the frame before around them.
  for (int y = 142; y < 242; ++y) {
    for (int x = 27; x < 107; ++x)
      frame[static_cast<std::size_t>(y) * kW + x] = 0xFFFF00;
  }
  frame[static_cast<std::size_t>(540) * kW + 630] = 0xFFFFFF;
  machine_.Present(frame.data());
  const std::vector<std::uint32_t> after_parts = Window();

  host::FrameScaler scaler;
  scaler.SetViewport(host::FitFrame(1000, 750));
  std::vector<std::uint32_t> whole(static_cast<std::size_t>(1000) * 750, 0);
  scaler.Scale(frame.data(), scaler.Viewport(), whole.data(), 1000);
  EXPECT_EQ(after_parts[700 * 1000 + 900], 0xDEADBEu);
  whole[700 * 1000 + 900] = 0xDEADBEu;
  EXPECT_EQ(after_parts, whole);
}

}  // namespace
