// The host in a web browser: the page's canvas, its input as the game's events, the clocks, the
// sound and the message box. The browser's side of each of these is Paare.host in web_host.js.

#include "platform/host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/host/image.h"
#include "platform/host/sound_file.h"
#include "platform/store/store_web.h"

// clang-format off
EM_JS(int, paare_host_start, (), { return Paare.host.start() ? 1 : 0; });
EM_JS(int, paare_page_width, (), { return Paare.host.pageWidth(); });
EM_JS(int, paare_page_height, (), { return Paare.host.pageHeight(); });
EM_JS(void, paare_place_frame, (int x, int y, int w, int h), { Paare.host.place(x, y, w, h); });
EM_JS(void, paare_show_frame, (), { Paare.host.show(); });
EM_JS(int, paare_take_input, (double* out), { return Paare.host.take(out); });
EM_ASYNC_JS(void, paare_wait_input, (int ms), { await Paare.host.wait(ms); });
EM_JS(void, paare_present, (const std::uint8_t* rgba, const int* parts, int count), {
  Paare.host.present(rgba, parts, count);
});
EM_JS(int, paare_play_sound, (const std::uint8_t* bytes, int size), {
  return Paare.host.playSound(bytes, size) ? 1 : 0;
});
EM_JS(void, paare_stop_sound, (), { Paare.host.stopSound(); });
EM_JS(void, paare_open_box, (const char* caption, const char* text), {
  Paare.host.openBox(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, paare_close_box, (), { Paare.host.closeBox(); });
EM_JS(void, paare_game_ended, (), { Paare.host.ended(); });
// A file the player offers: its name (into name, of size bytes), and its length; -1 when the page
// has it no more.
EM_JS(int, paare_offered_name, (int number, char* name, int size), {
  const file = Paare.host.offered.get(number);
  if (!file) return -1;
  stringToUTF8(file.name, name, size);
  return file.bytes.length;
});
EM_JS(void, paare_offered_bytes, (int number, std::uint8_t* bytes), {
  HEAPU8.set(Paare.host.offered.get(number).bytes, bytes);
});
EM_JS(void, paare_offered_checked, (int number, int taken), {
  Paare.host.checked(number, taken !== 0);
});
// clang-format on

namespace host {
namespace {

constexpr std::uint16_t kEscapeKey = 0x1B;
constexpr std::uint16_t kNoVirtualKey = 0xFF;

Event MakeEvent(EventKind kind) {
  Event event;
  event.kind = kind;
  return event;
}

// Milliseconds for the page's wait: -1 for no limit.
int WaitLimit(std::int64_t ms) {
  if (ms < 0) return -1;
  return static_cast<int>(std::min<std::int64_t>(ms, 1 << 30));
}

bool PressesTheButton(std::uint16_t key) {
  return key == 0x0D || key == kEscapeKey || key == 0x20;
}

}  // namespace

std::uint16_t VirtualKeyFromBrowser(int key_code) {
  switch (key_code) {
    // Where Firefox's codes differ from the Windows ones every other browser gives.
    case 59:
      return 0xBA;  // ; (VK_OEM_1)
    case 61:
      return 0xBB;  // = (VK_OEM_PLUS)
    case 173:
      return 0xBD;  // - (VK_OEM_MINUS)
    default:
      break;
  }
  if (key_code <= 0 || key_code >= 0xFF) return kNoVirtualKey;
  return static_cast<std::uint16_t>(key_code);
}

bool TakesOwnFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto ends = [&](const char* end) {
    const std::string tail(end);
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (ends(".wav")) return TakesSoundFile(bytes);
  if (ends(".jpg")) return bytes.size() <= kLargestJpegFile && DecodeJpeg(bytes).has_value();
  if (ends(".bmp")) return bytes.size() <= kLargestBmpFile && DecodeBmp(bytes).has_value();
  return false;
}

WebHost::~WebHost() {
  if (started_) {
    StopSound();
    paare_game_ended();
  }
}

bool WebHost::Start(std::string* error) {
  if (started_) return true;
  if (paare_host_start() == 0) {
    if (error != nullptr) *error = "the page has no canvas for the game";
    return false;
  }
  started_ = true;
  // What the start wrote into the game's folder (the top-ten list) goes to the browser's storage
  // now that the game may wait for it.
  store::web::GameStarted();
  Place();
  return true;
}

void WebHost::Place() {
  viewport_ = FitFrame(paare_page_width(), paare_page_height());
  paare_place_frame(viewport_.x, viewport_.y, viewport_.w, viewport_.h);
}

void WebHost::CreateWindow() {
  if (!started_ || shown_) return;
  shown_ = true;
  paare_show_frame();
  changes_.Forget();
  pending_.push_back(MakeEvent(EventKind::Paint));
}

void WebHost::Present(const std::uint32_t* xrgb) {
  if (!shown_) return;
  const std::vector<PixelRect>& parts = changes_.Compare(xrgb);
  if (parts.empty()) return;
  rgba_.resize(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4);
  std::vector<int> rects;
  rects.reserve(parts.size() * 4);
  for (const PixelRect& part : parts) {
    for (int y = part.y; y < part.y + part.h; ++y) {
      const std::size_t first = static_cast<std::size_t>(y) * kFrameWidth + part.x;
      std::uint8_t* out = rgba_.data() + first * 4;
      for (std::size_t i = first; i < first + static_cast<std::size_t>(part.w); ++i) {
        const std::uint32_t pixel = xrgb[i];
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = 0xFF;
      }
    }
    rects.insert(rects.end(), {part.x, part.y, part.w, part.h});
  }
  paare_present(rgba_.data(), rects.data(), static_cast<int>(parts.size()));
  changes_.Remember(xrgb);
}

void WebHost::Collect() {
  if (!started_) return;
  double values[5] = {};
  for (;;) {
    const auto kind = static_cast<Input>(paare_take_input(values));
    if (kind == Input::kNone) return;
    Raw raw;
    raw.kind = kind;
    raw.x = values[0];
    raw.y = values[1];
    raw.button = static_cast<int>(values[2]);
    raw.key = static_cast<int>(values[3]);
    raw.shift = static_cast<int>(values[4]);
    if (std::optional<Event> event = Translate(raw)) pending_.push_back(*event);
  }
}

std::optional<Event> WebHost::Translate(const Raw& raw) {
  switch (raw.kind) {
    case Input::kPress: {
      Event event = MakeEvent(EventKind::MouseDown);
      const FramePoint point = WindowToFrame(viewport_, raw.x, raw.y);
      event.x = point.x;
      event.y = point.y;
      event.button = raw.button == 2   ? MouseButton::Right
                     : raw.button == 1 ? MouseButton::Middle
                                       : MouseButton::Left;
      event.shift = static_cast<std::uint32_t>(raw.shift);
      return event;
    }
    case Input::kKey: {
      Event event = MakeEvent(EventKind::KeyDown);
      event.key = VirtualKeyFromBrowser(raw.key);
      event.shift = static_cast<std::uint32_t>(raw.shift);
      return event;
    }
    case Input::kQuit:
      return MakeEvent(EventKind::Quit);
    case Input::kResize:
      // A new size: the frame is placed anew and shown whole.
      Place();
      changes_.Forget();
      return MakeEvent(EventKind::Paint);
    case Input::kHidden:
      // A page in the background shows nothing: its display surfaces are lost, as a minimised
      // window's are, until the game makes new ones when the page is shown again.
      loss_.Lose(false);
      return std::nullopt;
    case Input::kShown:
      loss_.Show();
      changes_.Forget();
      return MakeEvent(EventKind::Paint);
    case Input::kBoxOk:
      box_ok_ = true;
      return std::nullopt;
    case Input::kOffered:
      CheckOffered(static_cast<int>(raw.x));
      return std::nullopt;
    case Input::kNone:
      break;
  }
  return std::nullopt;
}

void WebHost::CheckOffered(int number) {
  char name[64] = {};
  const int length = paare_offered_name(number, name, sizeof name);
  if (length < 0) return;
  // Nothing larger than the largest file the game reads is copied.
  const std::size_t largest = std::max({kLargestBmpFile, kLargestJpegFile, kLargestSoundFile});
  bool taken = false;
  if (static_cast<std::size_t>(length) <= largest) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    paare_offered_bytes(number, bytes.data());
    taken = TakesOwnFile(name, bytes);
  }
  paare_offered_checked(number, taken ? 1 : 0);
}

Event WebHost::Take(std::deque<Event>::iterator which) {
  const Event event = *which;
  pending_.erase(which);
  return event;
}

std::optional<Event> WebHost::TakeOvertaking() {
  const auto quit = std::find_if(pending_.begin(), pending_.end(),
                                 [](const Event& event) { return event.kind == EventKind::Quit; });
  if (quit != pending_.end()) return Take(quit);
  const auto key = std::find_if(pending_.begin(), pending_.end(), [](const Event& event) {
    return event.kind == EventKind::KeyDown;
  });
  if (key != pending_.end() && key->key == kEscapeKey) return Take(key);
  return std::nullopt;
}

std::optional<Event> WebHost::WaitEvent(std::int64_t timeout_ms) {
  const std::int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
  for (;;) {
    Collect();
    if (std::optional<Event> first = TakeOvertaking()) return first;
    if (!pending_.empty()) return Take(pending_.begin());
    if (!started_) {
      // Nothing can ever come.
      if (timeout_ms < 0) return MakeEvent(EventKind::Quit);
      SleepMs(timeout_ms);
      return std::nullopt;
    }
    std::int64_t left = -1;
    if (deadline >= 0) {
      left = deadline - NowMs();
      if (left <= 0) return std::nullopt;
    }
    paare_wait_input(WaitLimit(left));
  }
}

std::int64_t WebHost::NowMs() {
  return static_cast<std::int64_t>(emscripten_get_now());
}

void WebHost::SleepMs(std::int64_t ms) {
  if (ms > 0) emscripten_sleep(static_cast<unsigned>(std::min<std::int64_t>(ms, 1 << 30)));
}

std::int64_t WebHost::WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool WebHost::PlaySound(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadSoundFile(path, &bytes)) return false;
  return paare_play_sound(bytes.data(), static_cast<int>(bytes.size())) != 0;
}

void WebHost::StopSound() {
  paare_stop_sound();
}

void WebHost::MessageBox(const std::string& text, const std::string& caption, ModalLoop* loop) {
  // Also on the browser's console, where a maintainer looks first.
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  if (!started_) return;
  paare_open_box(caption.c_str(), text.c_str());
  box_ok_ = false;
  bool open = true;
  while (open) {
    if (loop != nullptr && loop->Ending()) break;
    Collect();
    if (box_ok_) break;
    const auto request = std::find_if(pending_.begin(), pending_.end(), [](const Event& event) {
      return event.kind == EventKind::Quit;
    });
    if (request != pending_.end()) {
      // The program is asked to end: the box goes, and the application hears of it (or, without
      // one, the request stays in the queue for the message loop, which takes it first).
      if (loop != nullptr) {
        pending_.erase(request);
        loop->QuitRequested();
      }
      break;
    }
    // The main window's paints go to the application; presses and keys go nowhere, the box is
    // modal, but Enter, Escape and Space press its OK.
    while (open && !pending_.empty()) {
      const Event event = Take(pending_.begin());
      if (event.kind == EventKind::Paint && loop != nullptr) loop->PaintMainWindow();
      if (event.kind == EventKind::KeyDown && PressesTheButton(event.key)) open = false;
    }
    if (!open) break;
    // The application's timers that are due tick first; then wait for the next input or tick.
    const std::int64_t due = loop != nullptr ? loop->NextTimerDueMs() : -1;
    if (due >= 0 && NowMs() >= due) {
      loop->RunDueTimers();
      continue;
    }
    paare_wait_input(due < 0 ? -1 : WaitLimit(due - NowMs()));
  }
  box_ok_ = false;
  paare_close_box();
  // The frame under the box wants painting again.
  if (shown_) pending_.push_back(MakeEvent(EventKind::Paint));
}

void WebHost::DebugOutput(const std::string& text) {
  std::fputs(text.c_str(), stderr);
}

std::int32_t WebHost::DisplayResult(DisplayOp op) {
  return loss_.Result(op);
}

}  // namespace host
