#pragma once
// A host without a screen for tests, benchmarks and fuzzers: frames are kept in memory, events are
// injected at chosen times on a virtual clock that timers and sleeping advance, message boxes,
// sounds and debugger lines are recorded, and every display operation's result can be injected.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/display_loss.h"
#include "platform/host/host.h"

namespace host {

class HeadlessHost : public Host {
 public:
  // How a message box was closed.
  enum class BoxClosed {
    Ok,      // its OK was pressed when its time was up
    Key,     // a posted Enter, Escape or Space pressed its button
    Quit,    // a posted quit request ended the program
    Ending,  // the application ended while it was open
  };
  struct MessageBoxRecord {
    std::string text;
    std::string caption;
    // What happened while it was open: virtual times, the application's loop at work (timer
    // runs, paints handed on, frames presented), mouse presses and keys the box kept from the
    // main window.
    std::int64_t opened_ms = 0;
    std::int64_t closed_ms = 0;
    int timer_runs = 0;
    int paints = 0;
    int frames = 0;
    int inputs_withheld = 0;
    BoxClosed closed = BoxClosed::Ok;
  };

  HeadlessHost();

  // --- Host ---
  void CreateWindow() override;
  bool HasWindow() const override { return window_created_; }
  void Present(const std::uint32_t* xrgb) override;
  std::optional<Event> WaitEvent(std::int64_t timeout_ms) override;
  std::int64_t NowMs() override { return now_ms_; }
  void SleepMs(std::int64_t ms) override;
  std::int64_t WallSeconds() override { return wall_base_seconds_ + now_ms_ / 1000; }
  bool PlaySound(const std::string& path) override;
  void StopSound() override {}
  void MessageBox(const std::string& text, const std::string& caption, ModalLoop* loop) override;
  void DebugOutput(const std::string& text) override;
  std::int32_t DisplayResult(DisplayOp op) override;

  // --- events ---
  // Queues an event to arrive at the virtual time at_ms (now when negative). Events arrive in time
  // order, and in the order they were posted when their times are equal; of the events that have
  // arrived and wait, a quit request and an Escape are taken first, as the Host promises.
  void Post(const Event& event, std::int64_t at_ms = -1);
  void PostMouseDown(int x, int y, MouseButton button = MouseButton::Left, std::int64_t at_ms = -1);
  void PostKey(std::uint16_t key, std::int64_t at_ms = -1);
  void PostPaint(std::int64_t at_ms = -1);
  void PostQuit(std::int64_t at_ms = -1);
  std::size_t PendingEvents() const { return events_.size(); }
  // How often a caller waited (a WaitEvent with a timeout other than 0): an idle message loop
  // waits once per event or timer tick, never in a polling loop.
  int BlockingWaits() const { return blocking_waits_; }

  // --- time ---
  // Moves the virtual clock forward. Nothing is dispatched: the clock only counts.
  void Advance(std::int64_t ms) { now_ms_ += ms; }
  // Wall-clock seconds are base + virtual seconds; the base starts at 1'000'000'000.
  void SetWallSeconds(std::int64_t seconds) { wall_base_seconds_ = seconds - now_ms_ / 1000; }
  std::int64_t TotalSleptMs() const { return slept_ms_; }

  // --- frames ---
  int FramesPresented() const { return frames_presented_; }
  // The last presented frame (all zero before the first).
  const std::vector<std::uint32_t>& LastFrame() const { return last_frame_; }
  std::uint32_t FramePixel(int x, int y) const;
  // With keep_frames set, every presented frame is kept here too, in order.
  bool keep_frames = false;
  std::vector<std::vector<std::uint32_t>> frames;

  // --- recorded side effects ---
  std::vector<MessageBoxRecord> message_boxes;
  // How long (virtual milliseconds) each message box stays open before its OK is pressed. While
  // it is open, the timers that fall due run and posted events arrive, both strictly before that
  // time: paints are handed to the application, a quit request ends the program, Enter, Escape
  // or Space press the OK at once, and other keys and presses are kept from the main window. At
  // 0 (the default) a box is closed at once and nothing runs inside it.
  std::int64_t box_open_ms = 0;
  std::vector<std::string> sounds;  // paths asked to play
  std::vector<std::string> debug_lines;
  // When false, PlaySound answers false as on a machine without a sound device.
  bool sound_device = true;

  // --- display results ---
  // The next `times` calls of op return result (then 0 again).
  void InjectDisplayResult(DisplayOp op, std::int32_t result, int times = 1);
  // Every call of op returns result until it is set back to 0.
  void SetDisplayResult(DisplayOp op, std::int32_t result);
  // How often op was asked for.
  int DisplayCalls(DisplayOp op) const { return calls_[static_cast<std::size_t>(op)]; }

  // The window is minimised (or hidden): the display surfaces are lost, as on a real screen.
  void Minimise() { loss_.Lose(false); }
  // The window comes back and is painted.
  void Unminimise() {
    loss_.Show();
    PostPaint();
  }

 private:
  struct Timed {
    std::int64_t at_ms;
    std::uint64_t order;
    Event event;
  };
  static constexpr std::size_t kOps = static_cast<std::size_t>(DisplayOp::kCount);
  static constexpr std::uint16_t kEscapeKey = 27;

  // Takes the next of the events that have arrived (at least the first one has), in the order
  // WaitEvent promises.
  Event TakeNext();

  bool window_created_ = false;
  std::int64_t now_ms_ = 0;
  std::int64_t slept_ms_ = 0;
  int blocking_waits_ = 0;
  std::int64_t wall_base_seconds_ = 1'000'000'000;
  std::deque<Timed> events_;
  std::uint64_t next_order_ = 0;
  int frames_presented_ = 0;
  std::vector<std::uint32_t> last_frame_;
  std::array<std::deque<std::int32_t>, kOps> injected_{};
  std::array<std::int32_t, kOps> persistent_{};
  std::array<int, kOps> calls_{};
  DisplayLoss loss_;
};

}  // namespace host
