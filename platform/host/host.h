#pragma once
// The one boundary between the platform layer and the machine: the window and its frame, the
// event queue, time, sound, message boxes, debugger output and the outcome of display operations.
// Each machine has its own implementation, in a folder of its own (sdl/ on Linux, windows/, web/
// in the browser), and HeadlessHost (headless/) serves the tests and benchmarks. Everything above
// this interface is the same in the game and in its tests, on every system.

#include <cstdint>
#include <optional>
#include <string>

namespace host {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

enum class EventKind { MouseDown, KeyDown, Paint, Quit };
enum class MouseButton { Left, Right, Middle };

// Modifier keys held with an event (the form library's shift state).
enum ShiftFlags : std::uint32_t {
  kShift = 1u << 0,
  kAlt = 1u << 1,
  kCtrl = 1u << 2,
};

struct Event {
  EventKind kind = EventKind::Paint;
  int x = 0;  // MouseDown: frame pixel; outside 0..799 / 0..599 in the letterbox bars
  int y = 0;
  MouseButton button = MouseButton::Left;
  std::uint16_t key = 0;  // KeyDown: Windows virtual-key code
  std::uint32_t shift = 0;
};

// The display operations whose outcome the host decides. The display layer asks the host before
// it carries one out; a result other than 0 is returned to the game instead.
enum class DisplayOp {
  Create,
  SetCooperativeLevel,
  SetDisplayMode,
  CreateSurface,
  GetAttachedSurface,
  CreatePalette,
  SetPalette,
  GetDC,
  Flip,
  Restore,
  kCount
};

// What the application lets run while a message box waits for its OK. A box is modal: the
// application's windows get no mouse or key input while it is open, but its loop still hands the
// timers' ticks and the main window's paints to the application, as the window system's own box
// does, and a request to end the program closes it. The host calls these from inside MessageBox.
class ModalLoop {
 public:
  virtual ~ModalLoop() = default;

  // When the next timer falls due, in NowMs() milliseconds; negative when no timer runs.
  virtual std::int64_t NextTimerDueMs() = 0;
  // Runs every timer that is due now.
  virtual void RunDueTimers() = 0;
  // The main window wants painting.
  virtual void PaintMainWindow() = 0;
  // The program was asked to end (the window's close, a signal): the box goes with it.
  virtual void QuitRequested() = 0;
  // True once the application is ending; an open box then goes without waiting for its OK.
  virtual bool Ending() = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Makes the borderless main window if it does not exist yet. Idempotent.
  virtual void CreateWindow() = 0;
  virtual bool HasWindow() const = 0;
  // Shows one whole frame of kFrameWidth x kFrameHeight XRGB pixels.
  virtual void Present(const std::uint32_t* xrgb) = 0;

  // The next event. Waits at most timeout_ms milliseconds (0: do not wait; negative: wait until
  // an event comes). Returns nothing when the time ran out.
  //
  // Events come in the order they happened, with two exceptions, so that the player can always
  // end the game at once, however much input the game has still to work through (presses queue
  // up while a pair is judged):
  // - a request to end the program (the window's close, the session ending, a signal to end)
  //   comes as Quit before any other event still waiting;
  // - an Escape key comes before the mouse presses and paints that wait before it; keys before
  //   it keep their place, so that a name typed before Escape is whole.
  // Nothing else changes order: presses and keys come as they were made.
  virtual std::optional<Event> WaitEvent(std::int64_t timeout_ms) = 0;

  // Monotonic milliseconds, for timers.
  virtual std::int64_t NowMs() = 0;
  // Blocks the calling thread for ms milliseconds.
  virtual void SleepMs(std::int64_t ms) = 0;
  // Wall-clock seconds since the start of 1970.
  virtual std::int64_t WallSeconds() = 0;

  // Starts playing a WAV file (path as the layer names files for the system, win::NativePath)
  // and returns at once, stopping whatever played before. False when the file cannot be read or
  // there is no sound device; then nothing is heard.
  virtual bool PlaySound(const std::string& path) = 0;
  // Stops a sound that is playing.
  virtual void StopSound() = 0;

  // A modal message box with one OK button; returns when it is closed. Texts are UTF-8. While it
  // waits, the host keeps loop running (ticks, paints, a request to end) and closes the box when
  // the loop is ending; Enter, Escape and Space press its button. Without a loop the box only
  // waits for its OK.
  virtual void MessageBox(const std::string& text, const std::string& caption, ModalLoop* loop) = 0;
  // A line for an attached debugger (UTF-8).
  virtual void DebugOutput(const std::string& text) = 0;

  // The outcome of a display operation: 0 to let it happen, or the failure code to return.
  virtual std::int32_t DisplayResult(DisplayOp op) = 0;
};

// The host the platform layer talks to. Set once at start-up (the game's entry point installs the
// machine's host; tests install a HeadlessHost). Without one the layer falls back to a host without
// a screen and says so on standard error: that is a programming error, never a player's.
Host& Current();
// Installs host as the current one and returns the previous one (may be null).
Host* Install(Host* host);
// Whether a host is installed: not yet while the program's statics are made (the top-ten list is
// read then).
bool Installed();

}  // namespace host
