// The host on a real machine: SDL's start, the event queue and the clocks.

#include "platform/host/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace host {
namespace {

std::uint32_t ShiftFromSdl(std::uint16_t mod) {
  std::uint32_t shift = 0;
  if (mod & KMOD_SHIFT) shift |= kShift;
  if (mod & KMOD_ALT) shift |= kAlt;
  if (mod & KMOD_CTRL) shift |= kCtrl;
  return shift;
}

}  // namespace

SdlHost::SdlHost(WindowMode mode) : mode_(mode) {}

SdlHost::~SdlHost() {
  if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (started_) SDL_Quit();
}

bool SdlHost::Start(std::string* error) {
  if (started_) return true;
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    if (error != nullptr) *error = SDL_GetError();
    return false;
  }
  started_ = true;
  return true;
}

std::optional<Event> SdlHost::WaitEvent(std::int64_t timeout_ms) {
  if (!pending_.empty()) {
    Event event = pending_.front();
    pending_.pop_front();
    return event;
  }
  if (!started_) {
    if (timeout_ms < 0) return MakeEvent(EventKind::Quit);
    SleepMs(timeout_ms);
    return std::nullopt;
  }
  const std::int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
  for (;;) {
    SDL_Event sdl;
    int got = 0;
    if (deadline < 0) {
      got = SDL_WaitEvent(&sdl);
    } else {
      const std::int64_t left = std::max<std::int64_t>(0, deadline - NowMs());
      got = SDL_WaitEventTimeout(&sdl, static_cast<int>(std::min<std::int64_t>(left, 1 << 30)));
    }
    if (got == 0) {
      if (deadline >= 0 && NowMs() >= deadline) return std::nullopt;
      if (deadline < 0) return MakeEvent(EventKind::Quit);  // the event system failed for good
      continue;
    }
    switch (sdl.type) {
      case SDL_QUIT:
        return MakeEvent(EventKind::Quit);
      case SDL_MOUSEBUTTONDOWN: {
        if (sdl.button.which == SDL_TOUCH_MOUSEID) break;
        Event event = MakeEvent(EventKind::MouseDown);
        // The renderer has already mapped the position into frame pixels (logical size).
        event.x = sdl.button.x;
        event.y = sdl.button.y;
        event.button = sdl.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                       : sdl.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                : MouseButton::Left;
        event.shift = ShiftFromSdl(static_cast<std::uint16_t>(SDL_GetModState()));
        return event;
      }
      case SDL_KEYDOWN: {
        Event event = MakeEvent(EventKind::KeyDown);
        event.key = VirtualKeyFromSdl(sdl.key.keysym.sym, sdl.key.keysym.scancode);
        event.shift = ShiftFromSdl(sdl.key.keysym.mod);
        return event;
      }
      case SDL_WINDOWEVENT:
        switch (sdl.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
            return MakeEvent(EventKind::Paint);
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            loss_.Lose(false);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            loss_.Show();
            return MakeEvent(EventKind::Paint);
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
        // The texture's contents are gone: the game draws a new frame on the paint.
        loss_.Lose(true);
        return MakeEvent(EventKind::Paint);
      case SDL_RENDER_DEVICE_RESET:
        // The renderer itself is gone: a new one, then the paint sets the display up again.
        MakeRenderer();
        loss_.Lose(true);
        return MakeEvent(EventKind::Paint);
      default:
        break;
    }
    if (deadline >= 0 && NowMs() >= deadline) return std::nullopt;
  }
}

std::int64_t SdlHost::NowMs() {
  return static_cast<std::int64_t>(SDL_GetTicks64());
}

void SdlHost::SleepMs(std::int64_t ms) {
  if (ms > 0) SDL_Delay(static_cast<Uint32>(std::min<std::int64_t>(ms, 1 << 30)));
}

std::int64_t SdlHost::WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void SdlHost::DebugOutput(const std::string& text) {
  std::fputs(text.c_str(), stderr);
}

std::int32_t SdlHost::DisplayResult(DisplayOp) {
  return 0;
}

}  // namespace host
