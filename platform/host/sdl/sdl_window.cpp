// The game's window on the real screen: covering it (declared full screen to the window manager)
// or an ordinary resizable window, the frame scaled into the window's own pixels.
//
// The frame goes to the screen through the window's surface, which SDL keeps in shared memory
// with the X server, not through SDL's renderer: on a machine without a GPU the renderer runs
// OpenGL on Mesa's software rasteriser, which costs tens of megabytes and a good part of a second
// at start-up. The scaling is our own and smooth (bilinear), as the renderer's linear filtering
// was: text and card edges stay even at any factor, where a crisp scaling doubles some pixel rows
// and not others, and the frame looks the same on every machine, with or without a GPU. Only the
// parts of the frame that changed are scaled and sent to the screen.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/sdl/sdl_host.h"

namespace host {
namespace {

// The screen the window is on (the first one before there is a window).
SDL_Rect ScreenBounds(SDL_Window* window) {
  SDL_Rect bounds{0, 0, kFrameWidth, kFrameHeight};
  const int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
  SDL_GetDisplayBounds(std::max(index, 0), &bounds);
  return bounds;
}

}  // namespace

bool SdlHost::MakeWindow(std::string* error) {
  // The window's own surface must not be backed by a renderer (SDL would make one for it).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Covering the screen, the window asks the window manager for full screen; it is made the
  // screen's size at the screen's corner all the same, so that it covers the screen on an X server
  // without a window manager too.
  const bool full_screen = mode_ == WindowMode::FullScreen;
  const SDL_Rect screen = ScreenBounds(nullptr);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN |
                       (full_screen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
  hidden_window_ = full_screen
                       ? SDL_CreateWindow("paare", screen.x, screen.y, screen.w, screen.h, flags)
                       : SDL_CreateWindow("paare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kFrameWidth, kFrameHeight, flags);
  if (hidden_window_ == nullptr) {
    if (error != nullptr) *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(hidden_window_, kFrameWidth / 8, kFrameHeight / 8);
  return true;
}

void SdlHost::CreateWindow() {
  if (hidden_window_ == nullptr || shown_) return;
  window_ = hidden_window_;
  hidden_window_ = nullptr;
  // A window manager takes a while to map a window (about 5 ms under openbox), and
  // SDL_ShowWindow would wait for it here. On an X server the map is asked for now and the first
  // frame is drawn meanwhile; the showing completes as the frame is sent.
  map_requested_ = RequestMap(window_);
  if (!map_requested_) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }
  shown_ = true;
  present_all_ = true;
  pending_.push_back(MakeEvent(EventKind::Paint));
}

void SdlHost::FinishShowing() {
  if (!map_requested_) return;
  map_requested_ = false;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

void SdlHost::ToggleFullScreen() {
  if (window_ == nullptr) return;
  FinishShowing();
  const SDL_Rect screen = ScreenBounds(window_);
  if (mode_ == WindowMode::Window) {
    // The window's place is kept for the way back. It covers the screen first, as full screen
    // does, so that it does so on an X server without a window manager too.
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    mode_ = WindowMode::FullScreen;
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      std::fprintf(stderr, "paare: cannot switch to full screen: %s\n", SDL_GetError());
    }
  } else {
    mode_ = WindowMode::Window;
    if (SDL_SetWindowFullscreen(window_, 0) != 0) {
      std::fprintf(stderr, "paare: cannot switch to a window: %s\n", SDL_GetError());
    }
    // Back where it was, or, started covering the screen, the frame's own size in the middle.
    if (windowed_.w > 0) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    } else {
      SDL_SetWindowSize(window_, kFrameWidth, kFrameHeight);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  present_all_ = true;
  pending_.push_back(MakeEvent(EventKind::Paint));
}

PixelRect SdlHost::Viewport() const {
  int w = 0;
  int h = 0;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
  return FitFrame(w, h);
}

Event SdlHost::PressAt(double x, double y) const {
  Event event = MakeEvent(EventKind::MouseDown);
  const FramePoint point = WindowToFrame(Viewport(), x, y);
  event.x = point.x;
  event.y = point.y;
  return event;
}

void SdlHost::Present(const std::uint32_t* xrgb) {
  if (window_ == nullptr) return;
  // Shown completely first: SDL makes the window's surface anew when it learns of the showing.
  FinishShowing();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    present_all_ = true;
    return;
  }
  const PixelRect viewport = FitFrame(surface->w, surface->h);
  if (!(viewport == scaler_.Viewport())) {
    scaler_.SetViewport(viewport);
    present_all_ = true;
  }
  if (present_all_) changes_.Forget();
  const std::vector<PixelRect>& parts = changes_.Compare(xrgb);
  if (parts.empty() && !send_all_) return;

  // Where the scaled pixels go: straight into the window's pixels when they are XRGB, else into
  // a picture of the window's size, converted from there.
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                      surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  std::uint32_t* pixels = nullptr;
  int pitch = 0;
  if (direct) {
    pixels = static_cast<std::uint32_t*>(surface->pixels);
    pitch = surface->pitch / static_cast<int>(sizeof(std::uint32_t));
  } else {
    staging_.resize(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
    pixels = staging_.data();
    pitch = surface->w;
  }

  std::vector<SDL_Rect> rects;
  if (present_all_) {
    // The bars around the frame are black; the frame covers the rest.
    for (int y = 0; y < surface->h; ++y) {
      std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
      if (y < viewport.y || y >= viewport.y + viewport.h) {
        std::fill_n(row, surface->w, 0u);
      } else {
        std::fill_n(row, viewport.x, 0u);
        std::fill(row + viewport.x + viewport.w, row + surface->w, 0u);
      }
    }
    scaler_.Scale(xrgb, viewport, pixels, pitch);
    rects.push_back(SDL_Rect{0, 0, surface->w, surface->h});
  } else {
    for (const PixelRect& part : parts) {
      const PixelRect area = scaler_.Affected(part);
      if (area.Empty()) continue;
      scaler_.Scale(xrgb, area, pixels, pitch);
      rects.push_back(SDL_Rect{area.x, area.y, area.w, area.h});
    }
    // Exposed, the window needs all its pixels again; they are still in its surface.
    if (send_all_) rects.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
  }
  if (!direct) {
    for (const SDL_Rect& rect : rects) {
      const std::size_t offset =
          static_cast<std::size_t>(rect.y) * static_cast<std::size_t>(pitch) +
          static_cast<std::size_t>(rect.x);
      SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB888, pixels + offset,
                        pitch * static_cast<int>(sizeof(std::uint32_t)), surface->format->format,
                        static_cast<std::uint8_t*>(surface->pixels) +
                            static_cast<std::ptrdiff_t>(rect.y) * surface->pitch +
                            static_cast<std::ptrdiff_t>(rect.x) * surface->format->BytesPerPixel,
                        surface->pitch);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) {
    // The window's surface went away (resized meanwhile): draw all of it next time.
    present_all_ = true;
    return;
  }
  present_all_ = false;
  send_all_ = false;
  // Only now that the frame is on the screen: the copy need not keep the screen waiting.
  changes_.Remember(xrgb);
}

}  // namespace host
