#pragma once
// The host on a real machine: one window that covers the screen and says so to the window manager
// (or, on request, an ordinary resizable window of 800 x 600; F11 switches between the two), the
// 800 x 600 frame scaled smoothly into it without distortion (black bars where the aspect
// differs) and drawn straight into the window's own pixels, only where it changed; mouse presses
// and touches mapped back to frame pixels, keys mapped to Windows virtual-key codes, sound
// through SDL's audio queue (silent when there is no device) and message boxes of its own.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/display_loss.h"
#include "platform/host/frame_scaler.h"
#include "platform/host/host.h"
#include "platform/host/machine.h"

struct SDL_Window;
union SDL_Event;

namespace host {

class SdlHost : public Host {
 public:
  explicit SdlHost(WindowMode mode = WindowMode::FullScreen);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Starts SDL's video and event handling and makes the window, still hidden. False (with the
  // reason in *error, one line) when there is no display to open or no window can be made on it.
  // SDL's off-screen drivers count as a display only when SDL_VIDEODRIVER names them.
  bool Start(std::string* error);

  // Shows the window made by Start.
  void CreateWindow() override;
  bool HasWindow() const override { return shown_; }
  void Present(const std::uint32_t* xrgb) override;
  std::optional<Event> WaitEvent(std::int64_t timeout_ms) override;
  std::int64_t NowMs() override;
  void SleepMs(std::int64_t ms) override;
  std::int64_t WallSeconds() override;
  bool PlaySound(const std::string& path) override;
  void StopSound() override;
  void MessageBox(const std::string& text, const std::string& caption, ModalLoop* loop) override;
  void DebugOutput(const std::string& text) override;
  std::int32_t DisplayResult(DisplayOp op) override;

 private:
  // The next event; with overtaking, in the order WaitEvent promises (a request to end, then an
  // Escape, before what waits before them), else strictly in the order the events came.
  std::optional<Event> NextEvent(std::int64_t timeout_ms, bool overtaking);
  // The request to end or the Escape that goes before everything else waiting, if there is one
  // (SDL's queue must have been pumped).
  std::optional<Event> TakeOvertaking();
  Event TakePending(std::deque<Event>::iterator which);
  // The game's event for one of SDL's, if it is one the game hears of.
  std::optional<Event> Translate(const SDL_Event& sdl);
  bool OpenAudio();
  // Makes the window, hidden until CreateWindow shows it.
  bool MakeWindow(std::string* error);
  // Switches between covering the screen and the ordinary window.
  void ToggleFullScreen();
  // The screen changed (a new mode): a window that covers it covers it anew.
  void FollowScreen();
  // Completes the showing of a window whose map was asked for: SDL learns that it is shown (and
  // waits for the map if the window manager has not done it yet) and raises it.
  void FinishShowing();
  // Where the frame lies in the window now.
  PixelRect Viewport() const;
  // The frame pixel under a point of the window.
  Event PressAt(double x, double y) const;
  // A modal box of our own, drawn with the game's fonts. It keeps the application's loop
  // running while it waits (ticks, paints, a request to end), which the desktop's box cannot,
  // and serves where SDL finds no desktop box.
  void ShowOwnMessageBox(const std::string& text, const std::string& caption, ModalLoop* loop);

  WindowMode mode_;
  bool started_ = false;
  // The window, made by Start and kept hidden here until CreateWindow shows it; then window_.
  SDL_Window* hidden_window_ = nullptr;
  SDL_Window* window_ = nullptr;
  bool shown_ = false;
  // Whether the window's map was asked for and SDL_ShowWindow is still to come (FinishShowing).
  bool map_requested_ = false;
  // Whether the next present must draw the whole window (it was exposed, resized, switched or
  // lost its contents), not only what changed in the frame.
  bool present_all_ = true;
  // Whether the next present must send all of the window's pixels to the screen, which lost them
  // (the window was exposed); they are still right in the window's surface.
  bool send_all_ = false;
  // The ordinary window's place and size while the window covers the screen (w 0: none yet).
  struct {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
  } windowed_;
  FrameChanges changes_;
  FrameScaler scaler_;
  // The scaled frame where the window's pixels are not XRGB (then converted from here).
  std::vector<std::uint32_t> staging_;
  std::deque<Event> pending_;
  DisplayLoss loss_;
  // 0 until the first sound; then the device, or kNoAudio when there is none.
  std::uint32_t audio_device_ = 0;
  bool audio_tried_ = false;
  int audio_freq_ = 0;
  std::uint16_t audio_format_ = 0;
  std::uint8_t audio_channels_ = 0;
};

// An event of the given kind with no further data.
inline Event MakeEvent(EventKind kind) {
  Event event;
  event.kind = kind;
  return event;
}

// The code of a key that Windows knows by no code of its own: no letter, digit or key the game
// acts on.
constexpr std::uint16_t kNoVirtualKey = 0xFF;
constexpr std::uint16_t kEscapeKey = 0x1B;
// The Windows virtual-key code of a key, from SDL's key symbol (what it types on the layout in
// use) and its scancode (its place on the keyboard). Never 0: every key has a code.
std::uint16_t VirtualKeyFromSdl(std::int32_t sdl_keycode, std::int32_t sdl_scancode = 0);

// Lets go the X error of a wake-up message that SDL sent to a window just before it went
// (sdl_x11.cpp), which would otherwise end the program. Installed before SDL starts, so that it
// stays in force until SDL has closed its connections to the X server.
void TolerateLateWakeUps();
// On an X server: asks for the window to be mapped (shown) and returns at once, where
// SDL_ShowWindow would wait until the window manager has mapped it. SDL_ShowWindow afterwards
// waits for what is left of that, if anything. False (nothing asked) on any other display.
bool RequestMap(SDL_Window* window);

// On an X server: what the key at the place scancode types in the keyboard layout in force now,
// as an SDL key symbol, for the keys whose meaning a layout decides (letters, digits,
// punctuation). SDL reads every key by the layout that was in force when it last read the
// keyboard's mapping: with two layouts configured (us,de), a switch between them would leave the
// keys labelled Y and Z read the other way round. kUnknownCharacter for a key that types a
// character of another script (Cyrillic, Greek), which is then named by its place; 0 where it
// cannot tell (another display, a key of no layout), and SDL's own symbol counts.
constexpr std::int32_t kUnknownCharacter = 0x10FFFF;
std::int32_t LayoutSymbol(SDL_Window* window, std::int32_t sdl_scancode);
// Forgets which key of the X server stands at which place, after the keyboard's mapping changed.
void ForgetKeyPlaces();

// On an X server: asks the server to tell (as SDL_SYSWMEVENTs) when the screen's configuration
// changes: a new mode (xrandr), a monitor plugged in or out. SDL reads the screens only at its
// start and learns of no such change.
void HearScreenChanges(SDL_Window* window);
// Whether one of SDL's window-system messages says that the screen's configuration changed.
bool IsScreenChange(const void* sdl_syswm_msg);
// On an X server: the monitor the window is on (the one that holds its middle, else the first),
// as the server has it now. False on any other display, where SDL's own bounds count.
bool CurrentMonitor(SDL_Window* window, int* x, int* y, int* w, int* h);
// On an X server: moves and sizes the window there directly, also while SDL takes it for full
// screen (when it keeps a new size to itself). Without a window manager that is all there is to
// it; a window manager gets the request and decides.
void PlaceWindow(SDL_Window* window, int x, int y, int w, int h);

}  // namespace host
