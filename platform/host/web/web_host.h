#pragma once
// The host in a web browser, on the browser's own APIs (compiled with Emscripten): the frame on
// a <canvas> that the page scales smoothly to the largest undistorted size the browser's window
// holds (black bars where the aspect differs), pointer presses mapped back to frame pixels and
// keys to Windows virtual-key codes, the clocks of the browser, sound through Web Audio and a
// modal box inside the page, behind which the application's timers and paints keep running.
//
// The game's code blocks where it waits (the message loop, the pair effect's pauses, a message
// box); in the browser it is suspended there through Emscripten's Asyncify, and the browser runs
// its own loop meanwhile, so nothing of the game runs while it is idle. The browser side lives in
// web_host.js, which the game's page loads with the game.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/display_loss.h"
#include "platform/host/frame_scaler.h"
#include "platform/host/host.h"

namespace host {

class WebHost : public Host {
 public:
  WebHost() = default;
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Takes over the page's canvas and input and finishes the start of the game's folder (what the
  // start wrote goes to the browser's storage). False (with the reason in *error) when the page
  // has no canvas for the game.
  bool Start(std::string* error);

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

  // Where the frame lies on the page now, in CSS pixels.
  const PixelRect& Viewport() const { return viewport_; }

 private:
  // What the page reports, as web_host.js numbers it.
  enum class Input {
    kNone = 0,
    kPress = 1,
    kKey = 2,
    kQuit = 3,
    kResize = 4,
    kHidden = 5,
    kShown = 6,
    kBoxOk = 7,
    kOffered = 8,
  };
  struct Raw {
    Input kind = Input::kNone;
    double x = 0;
    double y = 0;
    int button = 0;
    int key = 0;
    int shift = 0;
  };

  // Takes everything the page has reported into pending_, as the game's events.
  void Collect();
  // The game's event for one of the page's reports, if it is one the game hears of.
  std::optional<Event> Translate(const Raw& raw);
  // The request to end or the Escape that goes before everything else waiting, as WaitEvent
  // promises, if there is one.
  std::optional<Event> TakeOvertaking();
  Event Take(std::deque<Event>::iterator which);
  // Sizes the frame's place to the page anew.
  void Place();
  // Checks a file the player offers the page (number: the page's), as the game reads it, and
  // tells the page whether the game takes it.
  void CheckOffered(int number);

  bool started_ = false;
  bool shown_ = false;
  PixelRect viewport_;
  std::deque<Event> pending_;
  // Whether the box's OK was pressed (its button, reported by the page).
  bool box_ok_ = false;
  DisplayLoss loss_;
  FrameChanges changes_;
  // The frame as the canvas takes it (RGBA bytes).
  std::vector<std::uint8_t> rgba_;
};

// Whether the game takes a file of that name with those bytes as one of its own: a picture that
// its decoders read within the game's limits, a sound file it plays.
bool TakesOwnFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

// The Windows virtual-key code of a key the browser reports by its legacy key code (which
// browsers give as Windows numbers them, the keyboard layout's own punctuation keys included):
// never 0, a key without a code arriving as 0xFF.
std::uint16_t VirtualKeyFromBrowser(int key_code);

}  // namespace host
