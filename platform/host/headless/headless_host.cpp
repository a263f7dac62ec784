/*
 * Plays a scripted session on a virtual clock: posted events wait in a queue sorted by time, and
 * waiting, sleeping or an open message box moves the clock instead of taking real time. WaitEvent
 * hands events to the program's main loop, while MessageBox drains the same queue itself and calls
 * back into the application for timers and paints. Frames, sounds, boxes and debug lines are
 * stored for later inspection, and display calls answer from the loss state first, then from
 * injected results.
 */
#include "platform/host/headless/headless_host.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace host {

HeadlessHost::HeadlessHost()
    : last_frame_(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0) {}

void HeadlessHost::CreateWindow() {
  if (window_created_) return;
  window_created_ = true;
  // A window that appears gets painted, as on a real screen.
  PostPaint();
}

void HeadlessHost::Present(const std::uint32_t* xrgb) {
  std::memcpy(last_frame_.data(), xrgb, last_frame_.size() * sizeof(std::uint32_t));
  ++frames_presented_;
  if (keep_frames) frames.push_back(last_frame_);
}

std::uint32_t HeadlessHost::FramePixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight) return 0;
  return last_frame_[static_cast<std::size_t>(y) * kFrameWidth + x];
}

// Inserting behind the last event of an equal or earlier time keeps the queue sorted and ties in
// posting order: with events at 10 and 20, a new one at 10 lands between them. WaitEvent, TakeNext
// and MessageBox rely on this order.
void HeadlessHost::Post(const Event& event, std::int64_t at_ms) {
  const Timed timed{at_ms < 0 ? now_ms_ : at_ms, next_order_++, event};
  const auto later =
      std::upper_bound(events_.begin(), events_.end(), timed,
                       [](const Timed& a, const Timed& b) { return a.at_ms < b.at_ms; });
  events_.insert(later, timed);
}

void HeadlessHost::PostMouseDown(int x, int y, MouseButton button, std::int64_t at_ms) {
  Event event;
  event.kind = EventKind::MouseDown;
  event.x = x;
  event.y = y;
  event.button = button;
  Post(event, at_ms);
}

void HeadlessHost::PostKey(std::uint16_t key, std::int64_t at_ms) {
  Event event;
  event.kind = EventKind::KeyDown;
  event.key = key;
  Post(event, at_ms);
}

void HeadlessHost::PostPaint(std::int64_t at_ms) {
  Event event;
  event.kind = EventKind::Paint;
  Post(event, at_ms);
}

void HeadlessHost::PostQuit(std::int64_t at_ms) {
  Event event;
  event.kind = EventKind::Quit;
  Post(event, at_ms);
}

// At time 100 with a timeout of 50, an event due at 130 is returned with the clock at 130; one due
// at 200 stays queued, the clock goes to 150 and nothing is returned.
std::optional<Event> HeadlessHost::WaitEvent(std::int64_t timeout_ms) {
  if (timeout_ms != 0) ++blocking_waits_;
  if (!events_.empty()) {
    const Timed& next = events_.front();
    if (timeout_ms < 0 || next.at_ms <= now_ms_ + timeout_ms) {
      // An overdue event must not turn the clock back.
      now_ms_ = std::max(now_ms_, next.at_ms);
      return TakeNext();
    }
  }
  if (timeout_ms < 0) {
    // Nothing will ever arrive: the scripted session is over, so the program is asked to end
    // instead of waiting for ever.
    Event quit;
    quit.kind = EventKind::Quit;
    return quit;
  }
  now_ms_ += timeout_ms;
  return std::nullopt;
}

Event HeadlessHost::TakeNext() {
  // Of the events that have arrived by now: a request to end first, then an Escape that no other
  // key waits before, then the oldest.
  const auto arrived = std::find_if(events_.begin(), events_.end(),
                                    [this](const Timed& timed) { return timed.at_ms > now_ms_; });
  auto chosen = std::find_if(events_.begin(), arrived, [](const Timed& timed) {
    return timed.event.kind == EventKind::Quit;
  });
  if (chosen == arrived) {
    chosen = std::find_if(events_.begin(), arrived, [](const Timed& timed) {
      return timed.event.kind == EventKind::KeyDown;
    });
    // Only the first waiting key is looked at, so an Escape behind another key gets no precedence
    // and the keys keep their order.
    if (chosen == arrived || chosen->event.key != kEscapeKey) chosen = events_.begin();
  }
  // Copied first, because erasing invalidates the iterator.
  const Event event = chosen->event;
  events_.erase(chosen);
  return event;
}

void HeadlessHost::SleepMs(std::int64_t ms) {
  if (ms <= 0) return;
  now_ms_ += ms;
  slept_ms_ += ms;
}

bool HeadlessHost::PlaySound(const std::string& path) {
  sounds.push_back(path);
  return sound_device;
}

void HeadlessHost::MessageBox(const std::string& text, const std::string& caption,
                              ModalLoop* loop) {
  MessageBoxRecord record;
  record.text = text;
  record.caption = caption;
  record.opened_ms = now_ms_;
  const std::int64_t close_at = now_ms_ + std::max<std::int64_t>(0, box_open_ms);
  const int frames_before = frames_presented_;
  constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  while (loop != nullptr) {
    // Asked again on every round, since the timer and paint callbacks below may end the
    // application.
    if (loop->Ending()) {
      record.closed = BoxClosed::Ending;
      break;
    }
    std::int64_t next_timer = loop->NextTimerDueMs();
    if (next_timer < 0) next_timer = kNever;
    const std::int64_t next_event = events_.empty() ? kNever : events_.front().at_ms;
    // Posted events come before timer ticks, as in the window system's queue.
    const std::int64_t next = std::max(now_ms_, std::min(next_timer, next_event));
    // With box_open_ms at 0 this holds in the first round, as next is never before now_ms_. It
    // also ends the loop when neither a timer nor an event is left, so the queue is not empty when
    // its front is read below.
    if (next >= close_at) break;
    now_ms_ = next;
    if (next_event > next_timer) {
      ++record.timer_runs;
      loop->RunDueTimers();
      continue;
    }
    // Taken strictly from the front: unlike in TakeNext, a quit request or Escape does not
    // overtake earlier events.
    const Event event = events_.front().event;
    events_.pop_front();
    if (event.kind == EventKind::Paint) {
      ++record.paints;
      loop->PaintMainWindow();
    } else if (event.kind == EventKind::Quit) {
      loop->QuitRequested();
      record.closed = BoxClosed::Quit;
      break;
    } else if (event.kind == EventKind::KeyDown &&
               (event.key == 13 || event.key == 27 || event.key == 32)) {
      record.closed = BoxClosed::Key;
      break;
    } else {
      ++record.inputs_withheld;
    }
  }
  // Only a box that ran its full time moves the clock to close_at; the others close at the moment
  // that ended them. A callback may already have moved the clock further, hence the max.
  if (record.closed == BoxClosed::Ok) now_ms_ = std::max(now_ms_, close_at);
  record.closed_ms = now_ms_;
  record.frames = frames_presented_ - frames_before;
  message_boxes.push_back(record);
}

void HeadlessHost::DebugOutput(const std::string& text) {
  debug_lines.push_back(text);
}

std::int32_t HeadlessHost::DisplayResult(DisplayOp op) {
  const auto index = static_cast<std::size_t>(op);
  ++calls_[index];
  // While the loss answers, injected results are not used up; they remain for later calls. A
  // CreateSurface that ends the loss goes on to them at once.
  if (const std::int32_t lost = loss_.Result(op)) return lost;
  if (!injected_[index].empty()) {
    const std::int32_t result = injected_[index].front();
    injected_[index].pop_front();
    return result;
  }
  return persistent_[index];
}

void HeadlessHost::InjectDisplayResult(DisplayOp op, std::int32_t result, int times) {
  for (int i = 0; i < times; ++i)
    injected_[static_cast<std::size_t>(op)].push_back(result);
}

// Seen only once the injected results of op are used up.
void HeadlessHost::SetDisplayResult(DisplayOp op, std::int32_t result) {
  persistent_[static_cast<std::size_t>(op)] = result;
}

}  // namespace host
