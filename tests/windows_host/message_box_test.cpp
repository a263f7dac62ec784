// The system's message box on the Windows host: the application's timers tick and its window is
// painted while the box waits, and a request to end the program closes the box.
//
// Needs a desktop: under Wine an X server in DISPLAY. No box waits for a person: every box here is
// closed by the host itself, from the application's loop or a request to end; a watchdog presses
// OK on a box still open after half a minute, so a box that stays open fails the test instead of
// holding it up.

#include "platform/host/windows/win_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/host/windows/win_host.h"

namespace {

using host::Event;
using host::EventKind;

// Presses OK on every dialog of a thread that is still open when the time runs out.
class Watchdog {
 public:
  explicit Watchdog(DWORD thread) : thread_(thread), worker_([this] { Run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
  bool Fired() const { return fired_; }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) return;
    fired_ = true;
    EnumThreadWindows(
        thread_,
        [](HWND window, LPARAM) -> BOOL {
          wchar_t name[16] = {};
          GetClassNameW(window, name, 16);
          if (std::wstring(name) == L"#32770") PostMessageW(window, WM_COMMAND, IDOK, 0);
          return TRUE;
        },
        0);
  }

  DWORD thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  std::thread worker_;
};

// The application's loop as the message box sees it, with what it was asked to do counted.
class CountingLoop : public host::ModalLoop {
 public:
  explicit CountingLoop(host::Host& machine) : machine_(machine) {}

  std::int64_t NextTimerDueMs() override { return due_; }
  void RunDueTimers() override {
    ++ticks;
    due_ = -1;
    if (on_tick) on_tick();
  }
  void PaintMainWindow() override {
    ++paints;
    if (on_paint) on_paint();
  }
  void QuitRequested() override { ++quits; }
  bool Ending() override { return ending; }

  // The next timer falls due after ms milliseconds (0: now).
  void DueIn(std::int64_t ms) { due_ = machine_.NowMs() + ms; }

  int ticks = 0;
  int paints = 0;
  int quits = 0;
  bool ending = false;
  std::function<void()> on_tick;
  std::function<void()> on_paint;

 private:
  host::Host& machine_;
  std::int64_t due_ = -1;
};

class WinMessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(machine.Start(&error)) << error;
    machine.CreateWindow();
    while (machine.WaitEvent(0)) {
    }
  }
  // Shows a box until the host closes it; false when the watchdog had to.
  bool ShowBox(host::ModalLoop* loop) {
    Watchdog watchdog(GetCurrentThreadId());
    machine.MessageBox("Datei: karte.bmp nicht gefunden.", "Fehler", loop);
    return !watchdog.Fired();
  }

  host::WinHost machine{host::WindowMode::Window};
};

TEST_F(WinMessageBoxTest, ATimerFallingDueWhileTheBoxIsOpenTicks) {
  CountingLoop loop(machine);
  loop.DueIn(0);
  // The application ends from its tick; the box goes with it.
  loop.on_tick = [&] { loop.ending = true; };
  EXPECT_TRUE(ShowBox(&loop));
  EXPECT_EQ(loop.ticks, 1);
  EXPECT_EQ(loop.quits, 0);
}

TEST_F(WinMessageBoxTest, TimersKeepTickingOneAfterTheOther) {
  CountingLoop loop(machine);
  loop.DueIn(0);
  loop.on_tick = [&] {
    if (loop.ticks == 3) {
      loop.ending = true;
    } else {
      loop.DueIn(20);
    }
  };
  EXPECT_TRUE(ShowBox(&loop));
  EXPECT_EQ(loop.ticks, 3);
}

TEST_F(WinMessageBoxTest, TheWindowBehindTheBoxIsPaintedByTheApplication) {
  CountingLoop loop(machine);
  loop.DueIn(0);
  // The tick makes Windows ask for a paint of the game's window; the paint ends the application.
  loop.on_tick = [&] { InvalidateRect(machine.Window(), nullptr, FALSE); };
  loop.on_paint = [&] { loop.ending = true; };
  EXPECT_TRUE(ShowBox(&loop));
  EXPECT_EQ(loop.ticks, 1);
  EXPECT_GE(loop.paints, 1);
}

TEST_F(WinMessageBoxTest, ARequestToEndClosesTheBox) {
  const struct {
    const char* what;
    std::function<void(HWND)> request;
  } cases[] = {
      {"closing the window", [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }},
      {"the session ending", [](HWND w) { PostMessageW(w, WM_ENDSESSION, TRUE, 0); }},
      {"the thread's quit", [](HWND) { PostQuitMessage(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountingLoop loop(machine);
    loop.DueIn(0);
    // The application hears of the request but does not end by itself: the host closes the box.
    loop.on_tick = [&] { c.request(machine.Window()); };
    EXPECT_TRUE(ShowBox(&loop));
    EXPECT_EQ(loop.ticks, 1);
    EXPECT_EQ(loop.quits, 1);
    // Nothing of the request is left for the message loop after the box.
    while (const std::optional<Event> event = machine.WaitEvent(0))
      EXPECT_NE(event->kind, EventKind::Quit);
  }
}

TEST_F(WinMessageBoxTest, WithoutALoopARequestToEndClosesTheBoxAndWaitsInTheQueue) {
  // Posted before the box: the box's own loop hands it to the game's window.
  PostMessageW(machine.Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(ShowBox(nullptr));
  bool quit = false;
  while (const std::optional<Event> event = machine.WaitEvent(0))
    quit = quit || event->kind == EventKind::Quit;
  EXPECT_TRUE(quit);
}

TEST_F(WinMessageBoxTest, EventsWaitingBeforeTheBoxGoToTheApplicationFirst) {
  const HWND window = machine.Window();
  // Sent, not posted: each is an event waiting in the host when the box comes.
  {
    SCOPED_TRACE("a paint is painted");
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    CountingLoop loop(machine);
    loop.on_paint = [&] { loop.ending = true; };
    EXPECT_TRUE(ShowBox(&loop));
    EXPECT_EQ(loop.paints, 1);
  }
  {
    SCOPED_TRACE("a quit ends the application, and no box waits");
    SendMessageW(window, WM_CLOSE, 0, 0);
    CountingLoop loop(machine);
    EXPECT_TRUE(ShowBox(&loop));
    EXPECT_EQ(loop.quits, 1);
  }
  {
    SCOPED_TRACE("a press and a key go nowhere: the box is modal");
    SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    SendMessageW(window, WM_KEYDOWN, 'A', 1);
    CountingLoop loop(machine);
    loop.DueIn(0);
    loop.on_tick = [&] { loop.ending = true; };
    EXPECT_TRUE(ShowBox(&loop));
    while (const std::optional<Event> event = machine.WaitEvent(0))
      EXPECT_EQ(event->kind, EventKind::Paint);
  }
}

TEST_F(WinMessageBoxTest, NoBoxOnceTheApplicationIsEnding) {
  CountingLoop loop(machine);
  loop.ending = true;
  loop.DueIn(0);
  EXPECT_TRUE(ShowBox(&loop));
  EXPECT_EQ(loop.ticks, 0);
}

}  // namespace
