// The host on a real machine: SDL's start, the event queue and the clocks.

#include "platform/host/sdl/sdl_host.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace host {
namespace {

std::uint32_t ShiftFromSdl(std::uint16_t mod) {
  std::uint32_t shift = 0;
  if (mod & KMOD_SHIFT) shift |= kShift;
  if (mod & KMOD_ALT) shift |= kAlt;
  if (mod & KMOD_CTRL) shift |= kCtrl;
  return shift;
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// SDL turns SIGINT and SIGTERM into a request to end the program, but leaves SIGHUP (the
// terminal or the session went away) at its default, which ends the program at once, without a
// word to the game. A hang-up is made a SIGTERM, which SDL hears of; raise is safe in a handler.
void OnHangUp(int) {
  raise(SIGTERM);
}

bool Handles(int signal_number, void (*handler)(int)) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == handler;
}

// Only where SIGHUP still has its default (a program started with hang-ups ignored, as nohup
// starts it, keeps ignoring them) and SIGTERM is heard (SDL made it a request to end).
void HearHangUps() {
  if (!Handles(SIGHUP, SIG_DFL)) return;
  struct sigaction term {};
  if (sigaction(SIGTERM, nullptr, &term) != 0) return;
  if ((term.sa_flags & SA_SIGINFO) == 0 &&
      (term.sa_handler == SIG_DFL || term.sa_handler == SIG_IGN)) {
    return;
  }
  struct sigaction hang_up {};
  hang_up.sa_handler = OnHangUp;
  sigemptyset(&hang_up.sa_mask);
  sigaction(SIGHUP, &hang_up, nullptr);
}

void StopHearingHangUps() {
  if (!Handles(SIGHUP, OnHangUp)) return;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGHUP, &fallback, nullptr);
}

constexpr const char* kNoDisplay =
    "no display found: set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to the screen to play on";

}  // namespace

SdlHost::SdlHost(WindowMode mode) : mode_(mode) {}

SdlHost::~SdlHost() {
  if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (hidden_window_ != nullptr) SDL_DestroyWindow(hidden_window_);
  if (started_) {
    // Before SDL lets go of SIGTERM: a hang-up made a SIGTERM would then end the program.
    StopHearingHangUps();
    SDL_Quit();
  }
}

bool SdlHost::Start(std::string* error) {
  if (started_) return window_ != nullptr || hidden_window_ != nullptr;
  // Without a display SDL would fall back to drawing off-screen, and the game would run unseen.
  // Those drivers are for tests, which name them in SDL_VIDEODRIVER.
  const bool driver_asked = Set("SDL_VIDEODRIVER");
  if (!driver_asked && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    if (error != nullptr) *error = kNoDisplay;
    return false;
  }
  if (!driver_asked) {
    // Only the kinds of display the session has: SDL would try the others too, and they leave
    // their complaints on standard error.
    const bool x11 = Set("DISPLAY");
    const bool wayland = Set("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
  }
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A touch reaches the game as a touch (below), never also as the mouse press SDL makes of it;
  // and a mouse press never also as a touch.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Before SDL's start, so that SDL's own X error handler hands on to it and puts it back when
  // SDL ends (see sdl_x11.cpp).
  TolerateLateWakeUps();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    // For want of memory SDL finds no display either: that is no matter of the session's.
    if (SDL_strcmp(SDL_GetError(), "Out of memory") == 0) throw std::bad_alloc();
    if (error != nullptr) *error = std::string(kNoDisplay) + " (" + SDL_GetError() + ")";
    return false;
  }
  started_ = true;
  HearHangUps();
  // Name entry reads keys by the letter of the key, never text: an input method (IBus with a
  // Chinese engine, say) would take the letters typed into its composition, and they would never
  // reach the game.
  SDL_StopTextInput();
  // The window system's own messages: an X server's word of a new screen mode (FollowScreen).
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool off_screen = driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 ||
                                                SDL_strcasecmp(driver, "dummy") == 0);
  if (off_screen && !driver_asked) {
    if (error != nullptr) *error = kNoDisplay;
    return false;
  }
  return MakeWindow(error);
}

std::optional<Event> SdlHost::WaitEvent(std::int64_t timeout_ms) {
  return NextEvent(timeout_ms, true);
}

std::optional<Event> SdlHost::NextEvent(std::int64_t timeout_ms, bool overtaking) {
  if (!started_) {
    if (!pending_.empty()) return TakePending(pending_.begin());
    if (timeout_ms < 0) return MakeEvent(EventKind::Quit);
    SleepMs(timeout_ms);
    return std::nullopt;
  }
  const std::int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
  for (;;) {
    SDL_PumpEvents();
    if (overtaking) {
      if (std::optional<Event> first = TakeOvertaking()) return first;
    }
    if (!pending_.empty()) return TakePending(pending_.begin());
    SDL_Event sdl;
    if (SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (std::optional<Event> event = Translate(sdl)) return event;
      // One event of no interest at a time, when the time is up.
      if (deadline >= 0 && NowMs() >= deadline) return std::nullopt;
      continue;
    }
    // Nothing waits: sleep until something comes or the time is up.
    int got = 0;
    if (deadline < 0) {
      got = SDL_WaitEvent(nullptr);
    } else {
      const std::int64_t left = deadline - NowMs();
      if (left <= 0) return std::nullopt;
      got = SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::int64_t>(left, 1 << 30)));
    }
    if (got == 0 && deadline < 0) return MakeEvent(EventKind::Quit);  // the event system failed
  }
}

Event SdlHost::TakePending(std::deque<Event>::iterator which) {
  const Event event = *which;
  pending_.erase(which);
  return event;
}

std::optional<Event> SdlHost::TakeOvertaking() {
  // A request to end, ours or SDL's (the window's close, SIGINT, SIGTERM, and SIGHUP through
  // SIGTERM), whatever waits before it.
  const auto ours = std::find_if(pending_.begin(), pending_.end(),
                                 [](const Event& event) { return event.kind == EventKind::Quit; });
  if (ours != pending_.end()) return TakePending(ours);
  SDL_Event sdl;
  if (SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) {
    return MakeEvent(EventKind::Quit);
  }
  // Escape, when no other key waits before it: SDL's first waiting key.
  if (SDL_PeepEvents(&sdl, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0 &&
      VirtualKeyFromSdl(sdl.key.keysym.sym, sdl.key.keysym.scancode) == kEscapeKey &&
      SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0) {
    return Translate(sdl);
  }
  return std::nullopt;
}

std::optional<Event> SdlHost::Translate(const SDL_Event& sdl) {
  switch (sdl.type) {
    case SDL_QUIT:
      return MakeEvent(EventKind::Quit);
    case SDL_MOUSEBUTTONDOWN: {
      // A touch comes as SDL_FINGERDOWN; the mouse press SDL makes of it too would be a second.
      if (sdl.button.which == SDL_TOUCH_MOUSEID) break;
      Event event = PressAt(sdl.button.x, sdl.button.y);
      event.button = sdl.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                     : sdl.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                              : MouseButton::Left;
      event.shift = ShiftFromSdl(static_cast<std::uint16_t>(SDL_GetModState()));
      return event;
    }
    case SDL_FINGERDOWN: {
      // A tap is a left press at its point; the position comes as a fraction of the window.
      if (sdl.tfinger.touchId == SDL_MOUSE_TOUCHID || window_ == nullptr) break;
      int w = 0;
      int h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      Event event =
          PressAt(static_cast<double>(sdl.tfinger.x) * w, static_cast<double>(sdl.tfinger.y) * h);
      event.shift = ShiftFromSdl(static_cast<std::uint16_t>(SDL_GetModState()));
      return event;
    }
    case SDL_KEYDOWN: {
      // F11 switches between full screen and the window, and still reaches the game.
      if (sdl.key.keysym.sym == SDLK_F11 && sdl.key.repeat == 0) ToggleFullScreen();
      Event event = MakeEvent(EventKind::KeyDown);
      // What the key types in the layout in force, where SDL may still read it by another one.
      const std::int32_t in_layout = LayoutSymbol(window_, sdl.key.keysym.scancode);
      event.key = VirtualKeyFromSdl(in_layout != 0 ? in_layout : sdl.key.keysym.sym,
                                    sdl.key.keysym.scancode);
      event.shift = ShiftFromSdl(sdl.key.keysym.mod);
      return event;
    }
    case SDL_KEYMAPCHANGED:
      ForgetKeyPlaces();
      break;
    case SDL_SYSWMEVENT:
      if (IsScreenChange(sdl.syswm.msg)) FollowScreen();
      break;
    case SDL_WINDOWEVENT:
      switch (sdl.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
          // The screen lost the window's pixels: all of them go to it again.
          send_all_ = true;
          return MakeEvent(EventKind::Paint);
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A new size: the whole frame is scaled anew.
          present_all_ = true;
          return MakeEvent(EventKind::Paint);
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          loss_.Lose(false);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          loss_.Show();
          present_all_ = true;
          return MakeEvent(EventKind::Paint);
        default:
          break;
      }
      break;
    default:
      break;
  }
  return std::nullopt;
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

std::int32_t SdlHost::DisplayResult(DisplayOp op) {
  // A minimised or hidden window has lost its display surfaces until the game makes new ones.
  return loss_.Result(op);
}

}  // namespace host
