#pragma once
// The host on Windows, on the Windows API alone: one window that covers the monitor it starts on
// (or, on request, an ordinary resizable window whose inside is 800 x 600; F11 switches between
// the two), the 800 x 600 frame stretched into it without distortion (black bars where the aspect
// differs) and kept for repainting, the window's messages turned into the game's events, sound
// through PlaySound, and the system's message box, behind which the application's timers and
// paints keep running.
//
// This header leaves <windows.h> out: its macros CreateWindow, MessageBox and PlaySound would
// rename the methods below.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/display_loss.h"
#include "platform/host/host.h"
#include "platform/host/machine.h"

struct HWND__;

namespace host {

class WinHost : public Host {
 public:
  explicit WinHost(WindowMode mode = WindowMode::FullScreen);
  ~WinHost() override;
  WinHost(const WinHost&) = delete;
  WinHost& operator=(const WinHost&) = delete;

  // Registers the window class and makes the window, still hidden. False (with the reason in
  // *error, one line) when there is no desktop to show a window on.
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

  // The window (hidden until CreateWindow), for the tests that send it messages.
  HWND__* Window() const { return window_; }
  WindowMode Mode() const { return mode_; }

  // Handles one message of the window; the window procedure hands every message here.
  std::intptr_t Handle(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

 private:
  // The window's style in each mode.
  static std::uint32_t StyleFor(WindowMode mode);
  // Switches between covering the monitor and the ordinary window.
  void ToggleFullScreen();
  // Draws the last frame and the bars around it into the window; false when drawing failed.
  bool Draw(void* dc);
  // Queues a paint unless one is already the last event waiting.
  void QueuePaint();
  // An event with the shift state of the keyboard now.
  Event WithShift(Event event) const;
  // The frame pixel under a point of the window's inside.
  Event PressAt(int x, int y, MouseButton button) const;
  // The program was asked to end (closing the window, the session ending, Ctrl+C).
  void QuitRequested();
  // The request to end or the Escape that goes before everything else waiting, as WaitEvent
  // promises, if there is one.
  std::optional<Event> TakeOvertaking();

  // The Win32 timer that keeps the application's timers ticking behind a message box.
  static constexpr std::uintptr_t kBoxTickTimer = 1;
  // While a message box is open: the application's loop is kept running from the window's
  // messages; the box closes when the application ends.
  void ArmTick();
  void CloseBox();
  friend std::intptr_t WatchBoxWindows(int code, std::uintptr_t wparam, std::intptr_t lparam);

  WindowMode mode_;
  HWND__* window_ = nullptr;
  bool shown_ = false;
  bool minimised_ = false;
  // The ordinary window's place while the window covers the monitor (valid: one was kept).
  struct {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool valid = false;
  } windowed_;
  // The frame last presented (empty before the first), repainted whenever Windows asks.
  std::vector<std::uint32_t> frame_;
  // Whether the window's pixels show frame_ (false after a resize, a switch or a failed draw).
  bool drawn_ = false;
  std::deque<Event> pending_;
  DisplayLoss loss_;
  std::int64_t counts_per_second_ = 1;
  // Whether the system's timers were set to the millisecond for this host.
  bool fine_timers_ = false;

  // The open message box.
  struct {
    bool open = false;
    ModalLoop* loop = nullptr;
    HWND__* window = nullptr;  // once it exists
    bool close_asked = false;  // closed as soon as it exists
    void* hook = nullptr;
  } box_;

  // The sound playing: PlaySound reads it from here until it ends or another starts.
  std::vector<std::uint8_t> sound_;
};

// UTF-8 to UTF-16 and back, for the wide Windows functions; invalid bytes become U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text);

// The arguments of a command line as Windows splits it, the program's name first, in UTF-8.
std::vector<std::string> SplitCommandLine(const wchar_t* line);

// The Windows virtual-key code a key message carries, as the game's event takes it: never 0.
std::uint16_t KeyCodeFromMessage(std::uintptr_t wparam);

}  // namespace host
