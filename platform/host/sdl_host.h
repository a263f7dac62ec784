#pragma once
// The host on a real machine: one borderless window the size of the desktop at (0, 0), the
// 800 x 600 frame scaled into it without distortion (black bars where the aspect differs), mouse
// presses mapped back to frame pixels, keys mapped to Windows virtual-key codes, sound through
// SDL's audio queue (silent when there is no device) and message boxes of its own.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/host/display_loss.h"
#include "platform/host/host.h"
#include "platform/host/machine.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

class SdlHost : public Host {
 public:
  explicit SdlHost(WindowMode mode = WindowMode::FullScreen);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Starts SDL's video and event handling. False (with the reason in *error) when there is no
  // display to open.
  bool Start(std::string* error);

  void CreateWindow() override;
  bool HasWindow() const override { return window_ != nullptr; }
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
  bool OpenAudio();
  // Makes the renderer and the frame's texture for the window.
  void MakeRenderer();
  // A modal box of our own, drawn with the game's fonts. It keeps the application's loop
  // running while it waits (ticks, paints, a request to end), which the desktop's box cannot,
  // and serves where SDL finds no desktop box.
  void ShowOwnMessageBox(const std::string& text, const std::string& caption, ModalLoop* loop);

  WindowMode mode_;
  bool started_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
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
// The Windows virtual-key code of a key, from SDL's key symbol (what it types on the layout in
// use) and its scancode (its place on the keyboard). Never 0: every key has a code.
std::uint16_t VirtualKeyFromSdl(std::int32_t sdl_keycode, std::int32_t sdl_scancode = 0);

}  // namespace host
