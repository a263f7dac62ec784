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
#include <new>
#include <string>
#include <vector>

#include "platform/host/sdl/sdl_host.h"

namespace host {
namespace {

// The screen the window is on (the first one before there is a window), as it is now: SDL reads
// the screens once, at its start, and an X server tells us of a new mode (xrandr) itself.
SDL_Rect ScreenBounds(SDL_Window* window) {
  SDL_Rect bounds{0, 0, kFrameWidth, kFrameHeight};
  if (CurrentMonitor(window, &bounds.x, &bounds.y, &bounds.w, &bounds.h)) return bounds;
  const int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
  SDL_GetDisplayBounds(std::max(index, 0), &bounds);
  return bounds;
}

// What a window manager's frame around the ordinary window may take at most: its sides and
// bottom, and its title bar above.
constexpr int kFrameSides = 8;
constexpr int kFrameTitle = 40;

// Where the ordinary window goes on a screen whose free part (without the desktop's panels) is
// usable: the frame's own size in the middle, where that leaves room for the window manager's
// frame; on a smaller screen the largest size of the frame's shape that leaves the room, placed
// so that the title bar is on the screen too. A window never starts larger than the screen.
SDL_Rect OrdinaryWindow(const SDL_Rect& usable) {
  const int room_w = usable.w - 2 * kFrameSides;
  const int room_h = usable.h - kFrameTitle - kFrameSides;
  if (room_w >= kFrameWidth && room_h >= kFrameHeight) {
    return SDL_Rect{static_cast<int>(SDL_WINDOWPOS_CENTERED),
                    static_cast<int>(SDL_WINDOWPOS_CENTERED), kFrameWidth, kFrameHeight};
  }
  const PixelRect fit =
      FitFrame(std::max(room_w, kFrameWidth / 8), std::max(room_h, kFrameHeight / 8));
  return SDL_Rect{usable.x + std::max(0, (usable.w - fit.w - 2 * kFrameSides) / 2),
                  usable.y + std::max(0, (usable.h - fit.h - kFrameTitle - kFrameSides) / 2), fit.w,
                  fit.h};
}

// The free part of the screen the window is on (or the first one): SDL's, within the screen as
// it is now.
SDL_Rect UsableBounds(SDL_Window* window) {
  const SDL_Rect screen = ScreenBounds(window);
  const int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
  SDL_Rect usable = screen;
  if (SDL_GetDisplayUsableBounds(std::max(index, 0), &usable) != 0) return screen;
  SDL_Rect both{};
  return SDL_IntersectRect(&usable, &screen, &both) == SDL_TRUE ? both : screen;
}

}  // namespace

bool SdlHost::MakeWindow(std::string* error) {
  // The window's own surface must not be backed by a renderer (SDL would make one for it).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Covering the screen, the window asks the window manager for full screen; it is made the
  // screen's size at the screen's corner all the same, so that it covers the screen on an X server
  // without a window manager too.
  const bool full_screen = mode_ == WindowMode::FullScreen;
  const SDL_Rect place =
      full_screen ? ScreenBounds(nullptr) : OrdinaryWindow(UsableBounds(nullptr));
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN |
                       (full_screen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
  hidden_window_ = SDL_CreateWindow("paare", place.x, place.y, place.w, place.h, flags);
  if (hidden_window_ == nullptr) {
    if (SDL_strcmp(SDL_GetError(), "Out of memory") == 0) throw std::bad_alloc();
    if (error != nullptr) *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(hidden_window_, kFrameWidth / 8, kFrameHeight / 8);
  // A new mode of the screen (xrandr), which SDL would not learn of.
  HearScreenChanges(hidden_window_);
  return true;
}

void SdlHost::FollowScreen() {
  if (window_ == nullptr || mode_ != WindowMode::FullScreen) return;
  // Covering the screen: the screen's new size. A window manager makes a full-screen window
  // follow by itself; without one (a kiosk) the window would keep its old size, with the clock
  // and the buttons beyond the screen's edge.
  const SDL_Rect screen = ScreenBounds(window_);
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  if (x == screen.x && y == screen.y && w == screen.w && h == screen.h) return;
  PlaceWindow(window_, screen.x, screen.y, screen.w, screen.h);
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
    // Back where it was, or, started covering the screen, the frame's own size in the middle
    // (smaller on a small screen).
    if (windowed_.w > 0) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    } else {
      const SDL_Rect place = OrdinaryWindow(UsableBounds(window_));
      SDL_SetWindowSize(window_, place.w, place.h);
      SDL_SetWindowPosition(window_, place.x, place.y);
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
