// The Windows host's window: clicks through the letterbox, keys as virtual-key codes, F11, the
// ways the program is asked to end, the frame's pixels on the screen, a minimised window.
//
// Needs a desktop: under Wine an X server (an Xvfb of 800 x 600 or larger) in DISPLAY. The tests
// send the window the messages Windows would send it, so no real input device is involved.

#include "platform/host/windows/win_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/display_loss.h"
#include "platform/host/windows/win_host.h"

namespace {

using host::Event;
using host::EventKind;
using host::MouseButton;
using host::WindowMode;

class WinHostTest : public ::testing::Test {
 protected:
  void Open(WindowMode mode) {
    machine_.emplace(mode);
    std::string error;
    ASSERT_TRUE(machine_->Start(&error)) << error;
    machine_->CreateWindow();
    Settle();
  }
  host::WinHost& machine() { return *machine_; }
  HWND window() { return machine_->Window(); }

  // Handles everything the window has been sent so far and drops the paints it caused.
  void Settle() {
    while (machine().WaitEvent(0)) {
    }
  }

  // The next event other than a paint that the messages sent so far make.
  std::optional<Event> NextInput() {
    for (;;) {
      std::optional<Event> event = machine().WaitEvent(0);
      if (!event || event->kind != EventKind::Paint) return event;
    }
  }

  // Makes the window's inside width x height pixels, at the screen's corner (so that all of it
  // is on a screen of 800 x 600, where the window's own frame would not fit too).
  void SetClientSize(int width, int height) {
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrW(window(), GWL_STYLE)), FALSE, 0);
    SetWindowPos(window(), nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(window(), &client);
    ASSERT_EQ(client.right, width);
    ASSERT_EQ(client.bottom, height);
    Settle();
  }

  // The pixels of the window's inside as the screen shows them (XRGB, top row first).
  std::vector<std::uint32_t> WindowPixels() {
    RECT client{};
    GetClientRect(window(), &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(window());
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + static_cast<std::size_t>(client.right) *
                                                         static_cast<std::size_t>(client.bottom));
    for (std::uint32_t& pixel : pixels)
      pixel &= 0xFFFFFFu;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window(), screen);
    return pixels;
  }

  // A frame in which every pixel differs from its neighbours and none is black.
  static std::vector<std::uint32_t> Pattern() {
    std::vector<std::uint32_t> frame(std::size_t{host::kFrameWidth} * host::kFrameHeight);
    for (int y = 0; y < host::kFrameHeight; ++y) {
      for (int x = 0; x < host::kFrameWidth; ++x) {
        frame[static_cast<std::size_t>(y) * host::kFrameWidth + static_cast<std::size_t>(x)] =
            static_cast<std::uint32_t>((x * 255 / 799) << 16 | (y * 255 / 599) << 8 |
                                       (((x ^ y) & 0x7F) | 0x80));
      }
    }
    return frame;
  }

 private:
  std::optional<host::WinHost> machine_;
};

TEST_F(WinHostTest, ClicksMapThroughTheLetterboxToFramePixels) {
  Open(WindowMode::Window);
  const struct {
    int width, height;  // the window's inside
    UINT message;
    int x, y;  // where in the window
    MouseButton button;
    int frame_x, frame_y;
  } cases[] = {
      // The frame's own size: every pixel is its own.
      {800, 600, WM_LBUTTONDOWN, 0, 0, MouseButton::Left, 0, 0},
      {800, 600, WM_RBUTTONDOWN, 799, 599, MouseButton::Right, 799, 599},
      {800, 600, WM_MBUTTONDOWN, 123, 456, MouseButton::Middle, 123, 456},
      // Wider: 600 x 450 in the middle (bars of 100 left and right).
      {800, 450, WM_LBUTTONDOWN, 100, 0, MouseButton::Left, 0, 0},
      {800, 450, WM_LBUTTONDOWN, 699, 449, MouseButton::Left, 798, 598},
      {800, 450, WM_LBUTTONDOWN, 400, 225, MouseButton::Left, 400, 300},
      {800, 450, WM_LBUTTONDOWN, 10, 225, MouseButton::Left, -120, 300},  // left bar
      {800, 450, WM_LBUTTONDOWN, 700, 225, MouseButton::Left, 800, 300},  // right bar
      // Taller: 400 x 300 in the middle (bars of 50 above and below).
      {400, 400, WM_LBUTTONDOWN, 0, 50, MouseButton::Left, 0, 0},
      {400, 400, WM_LBUTTONDOWN, 200, 200, MouseButton::Left, 400, 300},
      {400, 400, WM_RBUTTONDOWN, 200, 10, MouseButton::Right, 400, -80},  // top bar
      {400, 400, WM_LBUTTONDOWN, 200, 350, MouseButton::Left, 400, 600},  // bottom bar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
    SetClientSize(c.width, c.height);
    PostMessageW(window(), c.message, 0, MAKELPARAM(c.x, c.y));
    const std::optional<Event> event = NextInput();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, EventKind::MouseDown);
    EXPECT_EQ(event->button, c.button);
    EXPECT_EQ(event->x, c.frame_x);
    EXPECT_EQ(event->y, c.frame_y);
  }
}

TEST_F(WinHostTest, KeysArriveAsTheirVirtualKeyCodesWithTheShiftState) {
  Open(WindowMode::Window);
  const struct {
    UINT message;
    WPARAM key;
    BYTE held;  // a modifier held down, or 0
    std::uint16_t code;
    std::uint32_t shift;
  } cases[] = {
      {WM_KEYDOWN, 'A', 0, 0x41, 0},
      {WM_KEYDOWN, '7', 0, 0x37, 0},
      {WM_KEYDOWN, VK_RETURN, 0, 0x0D, 0},
      {WM_KEYDOWN, VK_ESCAPE, 0, 0x1B, 0},
      {WM_KEYDOWN, VK_NUMPAD3, 0, 0x63, 0},
      {WM_KEYDOWN, 'E', VK_SHIFT, 0x45, host::kShift},
      {WM_KEYDOWN, 'E', VK_CONTROL, 0x45, host::kCtrl},
      {WM_SYSKEYDOWN, 'E', VK_MENU, 0x45, host::kAlt},
      // F10 and Alt alone come as system keys; they reach the game and open no window menu.
      {WM_SYSKEYDOWN, VK_F10, 0, 0x79, 0},
      {WM_SYSKEYDOWN, VK_MENU, VK_MENU, 0x12, host::kAlt},
      // A key Windows gives no code: never code 0.
      {WM_KEYDOWN, 0, 0, 0xFF, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " held " << int{c.held});
    BYTE state[256] = {};
    if (c.held != 0) state[c.held] = 0x80;
    SetKeyboardState(state);
    PostMessageW(window(), c.message, c.key, 1);
    // The key after it arrives too: nothing swallowed it.
    PostMessageW(window(), WM_KEYDOWN, 'Z', 1);
    std::optional<Event> event = NextInput();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, EventKind::KeyDown);
    EXPECT_EQ(event->key, c.code);
    EXPECT_EQ(event->shift, c.shift);
    event = NextInput();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->key, 0x5A);
  }
  BYTE none[256] = {};
  SetKeyboardState(none);
}

TEST_F(WinHostTest, F11SwitchesBetweenTheMonitorAndTheWindowAndReachesTheGame) {
  Open(WindowMode::Window);
  const HMONITOR monitor = MonitorFromWindow(window(), MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
  RECT windowed{};
  GetWindowRect(window(), &windowed);

  PostMessageW(window(), WM_KEYDOWN, VK_F11, 1);
  std::optional<Event> event = NextInput();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, EventKind::KeyDown);
  EXPECT_EQ(event->key, VK_F11);
  EXPECT_EQ(machine().Mode(), WindowMode::FullScreen);
  const LONG_PTR style = GetWindowLongPtrW(window(), GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CAPTION);
  RECT covering{};
  GetWindowRect(window(), &covering);
  EXPECT_TRUE(EqualRect(&covering, &info.rcMonitor));
  EXPECT_FALSE(GetWindowLongPtrW(window(), GWL_EXSTYLE) & WS_EX_TOPMOST);

  // Held down, the key repeats: it reaches the game, the window stays as it is.
  PostMessageW(window(), WM_KEYDOWN, VK_F11, 1 | (LPARAM{1} << 30));
  event = NextInput();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->key, VK_F11);
  EXPECT_EQ(machine().Mode(), WindowMode::FullScreen);

  // Back to the window where it was, its inside the frame's size.
  PostMessageW(window(), WM_KEYDOWN, VK_F11, 1);
  event = NextInput();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->key, VK_F11);
  EXPECT_EQ(machine().Mode(), WindowMode::Window);
  RECT back{};
  GetWindowRect(window(), &back);
  EXPECT_TRUE(EqualRect(&back, &windowed));
  RECT client{};
  GetClientRect(window(), &client);
  EXPECT_EQ(client.right, host::kFrameWidth);
  EXPECT_EQ(client.bottom, host::kFrameHeight);
}

TEST_F(WinHostTest, FullScreenCoversTheMonitorWithoutAFrame) {
  Open(WindowMode::FullScreen);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window(), MONITOR_DEFAULTTONEAREST), &info));
  RECT rect{};
  GetWindowRect(window(), &rect);
  EXPECT_TRUE(EqualRect(&rect, &info.rcMonitor));
  EXPECT_TRUE(GetWindowLongPtrW(window(), GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(IsWindowVisible(window()));
  wchar_t title[16] = {};
  GetWindowTextW(window(), title, 16);
  EXPECT_STREQ(title, L"paare");
}

// Every way the program is asked to end is a quit, and it comes before the presses still
// waiting: hundreds of them wait while the game judges pairs, and the game must not work through
// them first. The presses stay, in their order.
TEST_F(WinHostTest, EveryRequestToEndIsAQuitBeforeThePressesWaiting) {
  Open(WindowMode::Window);
  const struct {
    const char* what;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  } cases[] = {
      {"closing the window", WM_CLOSE, 0, 0},
      {"the session ending", WM_ENDSESSION, TRUE, 0},
      {"the window menu's close", WM_SYSCOMMAND, SC_CLOSE, 0},
      {"Alt+F4", WM_SYSKEYDOWN, VK_F4, 1 | (LPARAM{1} << 29)},
      {"the thread's quit", WM_QUIT, 0, 0},
  };
  constexpr int kPresses = 300;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < kPresses; ++i)
      PostMessageW(window(), WM_LBUTTONDOWN, 0, MAKELPARAM(i % 800, 5));
    if (c.message == WM_QUIT) {
      PostQuitMessage(0);
    } else {
      PostMessageW(window(), c.message, c.wparam, c.lparam);
    }
    std::optional<Event> event = NextInput();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, EventKind::Quit);
    // Alt+F4 reaches the game as a key too, with the quit it became.
    if (c.message == WM_SYSKEYDOWN) {
      event = NextInput();
      ASSERT_TRUE(event.has_value());
      EXPECT_EQ(event->key, VK_F4);
    }
    // The window stays until the game lets it go, and the presses are all still there.
    EXPECT_TRUE(IsWindow(window()));
    for (int i = 0; i < kPresses; ++i) {
      event = NextInput();
      ASSERT_TRUE(event.has_value()) << i;
      ASSERT_EQ(event->kind, EventKind::MouseDown) << i;
      ASSERT_EQ(event->x, i % 800);
    }
    EXPECT_FALSE(NextInput().has_value());
  }
  // A session that does not end is no request to end.
  PostMessageW(window(), WM_ENDSESSION, FALSE, 0);
  EXPECT_FALSE(NextInput().has_value());
}

// Escape comes before the presses waiting before it, but after the keys before it; everything
// else keeps its order.
TEST_F(WinHostTest, EscapeGoesBeforeThePressesWaitingButNotBeforeKeys) {
  Open(WindowMode::Window);
  const struct {
    const char* posted;  // p: a press at (n, 5); a: the key A; e: Escape
    std::vector<std::string> expected;
  } cases[] = {
      {"p1 p2 p3 e", {"k27", "p1", "p2", "p3"}},
      {"p1 a p2 e p3", {"p1", "k65", "k27", "p2", "p3"}},
      {"p1 a p2 a", {"p1", "k65", "p2", "k65"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posted);
    std::istringstream posted(c.posted);
    std::string item;
    while (posted >> item) {
      if (item[0] == 'p') {
        PostMessageW(window(), WM_LBUTTONDOWN, 0, MAKELPARAM(std::stoi(item.substr(1)), 5));
      } else {
        PostMessageW(window(), WM_KEYDOWN, item == "a" ? 'A' : VK_ESCAPE, 1);
      }
    }
    std::vector<std::string> got;
    while (const std::optional<Event> event = NextInput()) {
      got.push_back(event->kind == EventKind::MouseDown ? "p" + std::to_string(event->x)
                                                        : "k" + std::to_string(event->key));
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(WinHostTest, TheFrameShowsPixelForPixelInAWindowOfItsSize) {
  Open(WindowMode::Window);
  SetClientSize(host::kFrameWidth, host::kFrameHeight);
  const std::vector<std::uint32_t> frame = Pattern();
  machine().Present(frame.data());
  const std::vector<std::uint32_t> shown = WindowPixels();
  ASSERT_EQ(shown.size(), frame.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < frame.size(); ++i)
    differing += shown[i] != frame[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u);
}

TEST_F(WinHostTest, TheBarsAroundAScaledFrameAreBlackAndTheFrameIsKeptForRepainting) {
  Open(WindowMode::Window);
  SetClientSize(500, 300);  // the frame at 400 x 300, bars of 50 left and right
  const std::vector<std::uint32_t> frame = Pattern();
  machine().Present(frame.data());
  // Windows asks for the whole window again, as when it was covered: the frame comes back
  // without the game presenting it.
  RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const std::vector<std::uint32_t> shown = WindowPixels();
  ASSERT_EQ(shown.size(), 500u * 300u);
  const auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * 500 + x]; };
  for (int y : {0, 150, 299}) {
    EXPECT_EQ(at(0, y), 0u);
    EXPECT_EQ(at(49, y), 0u);
    EXPECT_EQ(at(450, y), 0u);
    EXPECT_EQ(at(499, y), 0u);
    EXPECT_NE(at(50, y), 0u);
    EXPECT_NE(at(250, y), 0u);
    EXPECT_NE(at(449, y), 0u);
  }
  // The frame's corners land in the viewport's corners.
  const auto close_to = [](std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d > 24 || d < -24) return false;
    }
    return true;
  };
  EXPECT_TRUE(close_to(at(50, 0), frame[0]));
  EXPECT_TRUE(close_to(at(449, 299), frame.back()));
  // A paint reached the game too.
  RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE);
  const std::optional<Event> event = machine().WaitEvent(0);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, EventKind::Paint);
}

TEST_F(WinHostTest, AMinimisedWindowLosesItsSurfacesUntilItIsRestored) {
  Open(WindowMode::Window);
  EXPECT_EQ(machine().DisplayResult(host::DisplayOp::Flip), 0);
  ShowWindow(window(), SW_MINIMIZE);
  Settle();
  EXPECT_EQ(machine().DisplayResult(host::DisplayOp::Flip), host::kDisplayLost);
  EXPECT_EQ(machine().DisplayResult(host::DisplayOp::CreateSurface), host::kDisplayLost);
  ShowWindow(window(), SW_RESTORE);
  // Restored, the window asks the game to paint; new surfaces can be made.
  bool painted = false;
  while (const std::optional<Event> event = machine().WaitEvent(0))
    painted = painted || event->kind == EventKind::Paint;
  EXPECT_TRUE(painted);
  EXPECT_EQ(machine().DisplayResult(host::DisplayOp::Flip), host::kDisplayLost);
  EXPECT_EQ(machine().DisplayResult(host::DisplayOp::CreateSurface), 0);
  EXPECT_EQ(machine().DisplayResult(host::DisplayOp::Flip), 0);
}

TEST_F(WinHostTest, WaitingForAnEventTakesNoProcessorTime) {
  Open(WindowMode::Window);
  FILETIME created, ended, kernel_before, user_before, kernel_after, user_after;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel_before, &user_before);
  const std::int64_t start = machine().NowMs();
  EXPECT_FALSE(machine().WaitEvent(300).has_value());
  EXPECT_GE(machine().NowMs() - start, 300);
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel_after, &user_after);
  const auto ticks = [](const FILETIME& t) {
    return static_cast<std::int64_t>(ULARGE_INTEGER{{t.dwLowDateTime, t.dwHighDateTime}}.QuadPart);
  };
  const std::int64_t busy_ms =
      (ticks(kernel_after) - ticks(kernel_before) + ticks(user_after) - ticks(user_before)) / 10000;
  EXPECT_LT(busy_ms, 100) << "the wait kept the processor busy";
}

TEST(WinHostCommandLineTest, TheLineIsSplitAsWindowsSplitsItIntoUtf8) {
  const struct {
    const wchar_t* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {L"paare.exe", {"paare.exe"}},
      {L"paare.exe --window", {"paare.exe", "--window"}},
      {L"\"C:\\Program Files\\paare\\paare.exe\" --fullscreen  --window",
       {"C:\\Program Files\\paare\\paare.exe", "--fullscreen", "--window"}},
      {L"paare.exe \"two words\" a\\\"b", {"paare.exe", "two words", "a\"b"}},
      {L"C:\\Spiele\\P\u00e4rchen\\paare.exe --fenster\u00df",
       {"C:\\Spiele\\P\xc3\xa4rchen\\paare.exe", "--fenster\xc3\x9f"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::SplitCommandLine(c.line), c.arguments);
  }
  const std::vector<std::string> own = host::ProcessArguments();
  ASSERT_FALSE(own.empty());
  EXPECT_NE(own[0].find("exe"), std::string::npos);
}

}  // namespace
