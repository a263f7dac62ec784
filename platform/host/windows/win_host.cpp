// The host on Windows: the window, its messages as the game's events, the frame on the screen,
// the clocks and the debugger's output.
//
// The frame reaches the window through StretchDIBits in the HALFTONE mode, which averages the
// frame pixels that fall into one window pixel (text and card edges stay even at any factor, as
// with the Linux host's bilinear scaling); a window whose inside has the frame's own size gets
// the frame's pixels unchanged through SetDIBitsToDevice.

#include "platform/host/windows/win_windows.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/host/frame_scaler.h"
#include "platform/host/windows/win_host.h"

namespace host {
namespace {

constexpr wchar_t kClassName[] = L"paare";
constexpr wchar_t kTitle[] = L"paare";
// Posted to the window by the console's Ctrl+C handler, which runs on a thread of its own.
constexpr UINT kQuitMessage = WM_APP + 1;
// A key Windows reports with no code of its own.
constexpr std::uint16_t kNoVirtualKey = 0xFF;

// WM_DPICHANGED, which the headers name only for newer Windows versions than the game asks for.
constexpr UINT kDpiChanged = 0x02E0;

// The window Ctrl+C on a console is reported to.
std::atomic<HWND> console_quit_target{nullptr};

BOOL WINAPI OnConsoleControl(DWORD kind) {
  if (kind != CTRL_C_EVENT && kind != CTRL_BREAK_EVENT) return FALSE;
  const HWND window = console_quit_target.load();
  if (window == nullptr) return FALSE;
  PostMessageW(window, kQuitMessage, 0, 0);
  return TRUE;
}

// The window's smallest and largest size: an eighth of the frame at the least, and no less than
// the frame's own size at the most, even where the window's frame around it makes it larger than
// the screen. Windows asks for these before the window knows its host.
void LimitSize(HWND window, MINMAXINFO* limits) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  RECT smallest{0, 0, kFrameWidth / 8, kFrameHeight / 8};
  AdjustWindowRectEx(&smallest, style, FALSE, 0);
  RECT frame{0, 0, kFrameWidth, kFrameHeight};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  limits->ptMinTrackSize.x = smallest.right - smallest.left;
  limits->ptMinTrackSize.y = smallest.bottom - smallest.top;
  limits->ptMaxTrackSize.x = std::max<LONG>(limits->ptMaxTrackSize.x, frame.right - frame.left);
  limits->ptMaxTrackSize.y = std::max<LONG>(limits->ptMaxTrackSize.y, frame.bottom - frame.top);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETMINMAXINFO) {
    LimitSize(window, reinterpret_cast<MINMAXINFO*>(lparam));
    return 0;
  }
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<WinHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE, and those after the host let go of its window, get the defaults.
  if (self == nullptr || self->Window() != window) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->Handle(message, wparam, lparam);
}

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  // No background brush: every paint draws the whole window itself.
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &WindowProcedure;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.lpszClassName = kClassName;
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The monitor the window is on, or, before there is one, the primary monitor.
MONITORINFO MonitorOf(HWND window) {
  const HMONITOR monitor = window != nullptr
                               ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                               : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    info.rcMonitor = screen;
    info.rcWork = screen;
  }
  return info;
}

// The screen's scale in dots per inch (96 at 100 %). The game declares itself aware of it (its
// manifest), so that it gets the screen's own pixels and scales its frame itself.
int ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// The ordinary window with an inside of the frame's size at the screen's scale (800 x 600 at
// 100 %, 1200 x 900 at 150 %), as far as the monitor's work area holds it with the window's frame
// around it, and never smaller than the frame's own size; in the middle of the work area, its
// caption kept on the monitor where the monitor is smaller.
RECT CentredWindowRect(HWND window, DWORD style) {
  const RECT work = MonitorOf(window).rcWork;
  RECT around{0, 0, 0, 0};
  AdjustWindowRectEx(&around, style, FALSE, 0);
  const int room_w = (work.right - work.left) - (around.right - around.left);
  const int room_h = (work.bottom - work.top) - (around.bottom - around.top);
  const int dpi = ScreenDpi();
  int inside_w = MulDiv(kFrameWidth, dpi, 96);
  int inside_h = MulDiv(kFrameHeight, dpi, 96);
  if (inside_w > room_w || inside_h > room_h) {
    const PixelRect fit = FitFrame(std::max(room_w, kFrameWidth), std::max(room_h, kFrameHeight));
    inside_w = std::max(fit.w, kFrameWidth);
    inside_h = std::max(fit.h, kFrameHeight);
  }
  RECT rect{0, 0, inside_w, inside_h};
  AdjustWindowRectEx(&rect, style, FALSE, 0);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int left = std::max<int>(work.left, (work.left + work.right - width) / 2);
  const int top = std::max<int>(work.top, (work.top + work.bottom - height) / 2);
  return RECT{left, top, left + width, top + height};
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(std::min<std::size_t>(text.size(), 1u << 30));
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWide(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();  // the terminating NUL
  return narrow;
}

std::uint16_t KeyCodeFromMessage(std::uintptr_t wparam) {
  const auto code = static_cast<std::uint16_t>(wparam & 0xFF);
  return code == 0 ? kNoVirtualKey : code;
}

WinHost::WinHost(WindowMode mode) : mode_(mode) {
  LARGE_INTEGER frequency{};
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
    counts_per_second_ = frequency.QuadPart;
  }
}

WinHost::~WinHost() {
  StopSound();
  if (window_ != nullptr) {
    HWND expected = window_;
    if (console_quit_target.compare_exchange_strong(expected, nullptr)) {
      SetConsoleCtrlHandler(&OnConsoleControl, FALSE);
    }
    HWND window = window_;
    window_ = nullptr;
    DestroyWindow(window);
    // Whatever was posted to the window goes with it.
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
    }
  }
  if (fine_timers_) timeEndPeriod(1);
}

std::uint32_t WinHost::StyleFor(WindowMode mode) {
  // Covering the monitor: a window with no frame, never kept above the others; the taskbar
  // can still minimise and close it.
  return mode == WindowMode::FullScreen ? WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX
                                        : WS_OVERLAPPEDWINDOW;
}

bool WinHost::Start(std::string* error) {
  if (window_ != nullptr) return true;
  // Timers and Sleep to the millisecond, as on Linux, not to the system's default 15.6.
  if (!fine_timers_) fine_timers_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance)) {
    if (error != nullptr) {
      *error =
          "cannot register the window class (Windows error " + std::to_string(GetLastError()) + ")";
    }
    return false;
  }
  const DWORD style = StyleFor(mode_);
  RECT rect = MonitorOf(nullptr).rcMonitor;
  if (mode_ == WindowMode::Window) rect = CentredWindowRect(nullptr, style);
  const HWND window =
      CreateWindowExW(0, kClassName, kTitle, style, rect.left, rect.top, rect.right - rect.left,
                      rect.bottom - rect.top, nullptr, nullptr, instance, this);
  if (window == nullptr) {
    const DWORD code = GetLastError();
    if (error != nullptr) {
      *error = "no desktop to show a window on";
      if (code != 0) *error += " (Windows error " + std::to_string(code) + ")";
    }
    return false;
  }
  window_ = window;
  // Messages sent while the window was being made came before window_ was known.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  HWND none = nullptr;
  if (console_quit_target.compare_exchange_strong(none, window_)) {
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
  }
  return true;
}

void WinHost::CreateWindow() {
  if (window_ == nullptr || shown_) return;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  UpdateWindow(window_);
  shown_ = true;
  loss_.Show();
  QueuePaint();
}

void WinHost::ToggleFullScreen() {
  if (window_ == nullptr) return;
  const DWORD visible = IsWindowVisible(window_) ? WS_VISIBLE : 0;
  RECT rect{};
  if (mode_ == WindowMode::Window) {
    // The window's place is kept for the way back.
    GetWindowRect(window_, &rect);
    windowed_ = {rect.left, rect.top, rect.right, rect.bottom, true};
    mode_ = WindowMode::FullScreen;
    rect = MonitorOf(window_).rcMonitor;
  } else {
    mode_ = WindowMode::Window;
    // Back where it was, or, started covering the monitor, the frame's own size in the middle.
    rect = windowed_.valid ? RECT{windowed_.left, windowed_.top, windowed_.right, windowed_.bottom}
                           : CentredWindowRect(window_, StyleFor(mode_));
  }
  SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(StyleFor(mode_) | visible));
  SetWindowPos(window_, HWND_TOP, rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, FALSE);
  drawn_ = false;
  QueuePaint();
}

void WinHost::QueuePaint() {
  if (!pending_.empty() && pending_.back().kind == EventKind::Paint) return;
  Event event;
  event.kind = EventKind::Paint;
  pending_.push_back(event);
}

void WinHost::QuitRequested() {
  if (box_.open) {
    // The box goes with the program; the application hears of it from its loop, or, without
    // one, from the queue after the box.
    if (box_.loop != nullptr) {
      box_.loop->QuitRequested();
    } else {
      Event event;
      event.kind = EventKind::Quit;
      pending_.push_back(event);
    }
    CloseBox();
    return;
  }
  Event event;
  event.kind = EventKind::Quit;
  pending_.push_back(event);
}

Event WinHost::WithShift(Event event) const {
  event.shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) event.shift |= kShift;
  if (GetKeyState(VK_MENU) < 0) event.shift |= kAlt;
  if (GetKeyState(VK_CONTROL) < 0) event.shift |= kCtrl;
  return event;
}

Event WinHost::PressAt(int x, int y, MouseButton button) const {
  RECT client{};
  GetClientRect(window_, &client);
  const FramePoint point = WindowToFrame(FitFrame(client.right, client.bottom), x, y);
  Event event;
  event.kind = EventKind::MouseDown;
  event.x = point.x;
  event.y = point.y;
  event.button = button;
  return WithShift(event);
}

std::intptr_t WinHost::Handle(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  const HWND window = window_;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (dc != nullptr) drawn_ = Draw(dc);
      EndPaint(window, &paint);
      if (box_.open) {
        // Behind a message box the application paints at once, as its message loop would.
        if (box_.loop != nullptr) {
          box_.loop->PaintMainWindow();
          ArmTick();
        }
      } else {
        QueuePaint();
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint draws every pixel
    case kDpiChanged: {
      // Moved to a monitor of another scale: covering the screen, the window covers its new
      // monitor; an ordinary one takes the size Windows suggests for the new scale.
      RECT rect = *reinterpret_cast<const RECT*>(lparam);
      if (mode_ == WindowMode::FullScreen) rect = MonitorOf(window).rcMonitor;
      SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
      drawn_ = false;
      QueuePaint();
      return 0;
    }
    case WM_SIZE:
      if (wparam == SIZE_MINIMIZED) {
        // A minimised window has lost its display surfaces until the game makes new ones.
        minimised_ = true;
        loss_.Lose(false);
      } else {
        drawn_ = false;
        if (minimised_) {
          minimised_ = false;
          loss_.Show();
          if (!box_.open) QueuePaint();
        }
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (!box_.open) {
        // F11 switches between the monitor and the window (not again while it is held down),
        // and still reaches the game.
        Event event;
        event.kind = EventKind::KeyDown;
        event.key = KeyCodeFromMessage(wparam);
        pending_.push_back(WithShift(event));
        const bool repeated = (lparam & (LPARAM{1} << 30)) != 0;
        if (wparam == VK_F11 && !repeated) ToggleFullScreen();
      }
      // Alt+F4 closes the window through the default handling.
      if (message == WM_SYSKEYDOWN) return DefWindowProcW(window, message, wparam, lparam);
      return 0;
    }
    case WM_SYSCOMMAND:
      // Alt or F10 alone would enter the window menu and swallow the next key.
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      if (box_.open) return 0;  // the box is modal
      const MouseButton button = message == WM_RBUTTONDOWN   ? MouseButton::Right
                                 : message == WM_MBUTTONDOWN ? MouseButton::Middle
                                                             : MouseButton::Left;
      const int x = static_cast<short>(LOWORD(static_cast<DWORD>(lparam)));
      const int y = static_cast<short>(HIWORD(static_cast<DWORD>(lparam)));
      pending_.push_back(PressAt(x, y, button));
      return 0;
    }
    case WM_TIMER:
      if (wparam == kBoxTickTimer) {
        KillTimer(window, kBoxTickTimer);
        if (box_.open && box_.loop != nullptr) {
          const std::int64_t due = box_.loop->NextTimerDueMs();
          if (due >= 0 && NowMs() >= due) box_.loop->RunDueTimers();
          ArmTick();
        }
        return 0;
      }
      break;
    case WM_CLOSE:
    case kQuitMessage:
      QuitRequested();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wparam != 0) QuitRequested();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool WinHost::Draw(void* context) {
  const HDC dc = static_cast<HDC>(context);
  RECT client{};
  GetClientRect(window_, &client);
  const PixelRect view = FitFrame(client.right, client.bottom);
  const bool have_frame = !frame_.empty();
  // The bars around the frame are black; without a frame yet, all of the window is.
  const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  if (!have_frame || view.Empty()) {
    FillRect(dc, &client, black);
    return true;
  }
  const RECT bars[] = {
      {0, 0, client.right, view.y},
      {0, view.y + view.h, client.right, client.bottom},
      {0, view.y, view.x, view.y + view.h},
      {view.x + view.w, view.y, client.right, view.y + view.h},
  };
  for (const RECT& bar : bars) {
    if (bar.right > bar.left && bar.bottom > bar.top) FillRect(dc, &bar, black);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kFrameWidth;
  info.bmiHeader.biHeight = -kFrameHeight;  // top-down: the first row is the top one
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (view.w == kFrameWidth && view.h == kFrameHeight) {
    return SetDIBitsToDevice(dc, view.x, view.y, kFrameWidth, kFrameHeight, 0, 0, 0, kFrameHeight,
                             frame_.data(), &info, DIB_RGB_COLORS) != 0;
  }
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);  // as HALFTONE asks after setting it
  return StretchDIBits(dc, view.x, view.y, view.w, view.h, 0, 0, kFrameWidth, kFrameHeight,
                       frame_.data(), &info, DIB_RGB_COLORS, SRCCOPY) != 0;
}

void WinHost::Present(const std::uint32_t* xrgb) {
  constexpr std::size_t kPixels = std::size_t{kFrameWidth} * kFrameHeight;
  const bool same = frame_.size() == kPixels &&
                    std::memcmp(frame_.data(), xrgb, kPixels * sizeof(std::uint32_t)) == 0;
  if (!same) {
    frame_.assign(xrgb, xrgb + kPixels);
    drawn_ = false;
  }
  if (window_ == nullptr || !shown_ || minimised_ || drawn_) return;
  const HDC dc = GetDC(window_);
  if (dc == nullptr) return;
  drawn_ = Draw(dc);
  ReleaseDC(window_, dc);
  // The screen took no frame: the display surfaces count as lost until the game makes new ones.
  if (!drawn_) loss_.Lose(IsWindowVisible(window_) && !IsIconic(window_));
}

std::optional<Event> WinHost::TakeOvertaking() {
  if (window_ != nullptr) {
    MSG message;
    // The requests to end that wait in the queue, wherever they are: Ctrl+C on the console, the
    // thread's quit, a close posted to the window (the window manager's close button comes so
    // under Wine), the session's end. Messages sent to the window are handled by any look at the
    // queue; a request to end among them is in pending_ now.
    if (PeekMessageW(&message, window_, kQuitMessage, kQuitMessage, PM_REMOVE) ||
        PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      QuitRequested();
    }
    for (const UINT kind : {UINT{WM_CLOSE}, UINT{WM_ENDSESSION}}) {
      if (PeekMessageW(&message, window_, kind, kind, PM_REMOVE)) DispatchMessageW(&message);
    }
    // Alt+F4, which the default handling makes the window menu's close, and that close (the
    // taskbar's too): each only as the first of its kind, so that nothing of its kind is
    // overtaken.
    if (PeekMessageW(&message, window_, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE) &&
        message.wParam == VK_F4 && (message.lParam & (LPARAM{1} << 29)) != 0) {
      PeekMessageW(&message, window_, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE);
      DispatchMessageW(&message);
    }
    if (PeekMessageW(&message, window_, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE) &&
        (message.wParam & 0xFFF0) == SC_CLOSE) {
      PeekMessageW(&message, window_, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE);
      DispatchMessageW(&message);
    }
  }
  const auto quit = std::find_if(pending_.begin(), pending_.end(),
                                 [](const Event& event) { return event.kind == EventKind::Quit; });
  if (quit != pending_.end()) {
    pending_.erase(quit);
    Event event;
    event.kind = EventKind::Quit;
    return event;
  }
  if (window_ == nullptr) return std::nullopt;
  // Escape, when no other key waits before it: the first key waiting.
  const auto first_key = std::find_if(pending_.begin(), pending_.end(), [](const Event& event) {
    return event.kind == EventKind::KeyDown;
  });
  if (first_key != pending_.end()) {
    if (first_key->key != VK_ESCAPE) return std::nullopt;
    const Event event = *first_key;
    pending_.erase(first_key);
    return event;
  }
  MSG message;
  if (PeekMessageW(&message, window_, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) &&
      message.wParam == VK_ESCAPE &&
      PeekMessageW(&message, window_, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
    const std::size_t before = pending_.size();
    DispatchMessageW(&message);
    if (pending_.size() > before) {
      const Event event = pending_.back();
      pending_.pop_back();
      return event;
    }
  }
  return std::nullopt;
}

std::optional<Event> WinHost::WaitEvent(std::int64_t timeout_ms) {
  const auto next = [this] {
    Event event = pending_.front();
    pending_.pop_front();
    return event;
  };
  if (window_ == nullptr) {
    if (!pending_.empty()) return next();
    if (timeout_ms < 0) {
      Event event;
      event.kind = EventKind::Quit;
      return event;
    }
    SleepMs(timeout_ms);
    return std::nullopt;
  }
  const std::int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
  for (;;) {
    if (std::optional<Event> first = TakeOvertaking()) return first;
    if (!pending_.empty()) return next();
    // One message at a time, until one of them made an event: the rest stay in the system's
    // queue in their order.
    MSG message;
    while (pending_.empty() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        QuitRequested();
        break;
      }
      DispatchMessageW(&message);
    }
    if (!pending_.empty()) continue;  // what overtakes it is looked for first
    DWORD wait = INFINITE;
    if (deadline >= 0) {
      const std::int64_t left = deadline - NowMs();
      if (left <= 0) return std::nullopt;
      wait = static_cast<DWORD>(std::min<std::int64_t>(left, 1 << 30));
    }
    // Sleeps until a message comes or the time is up: no CPU while idle.
    MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

std::int64_t WinHost::NowMs() {
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  const std::int64_t c = count.QuadPart;
  return c / counts_per_second_ * 1000 + c % counts_per_second_ * 1000 / counts_per_second_;
}

void WinHost::SleepMs(std::int64_t ms) {
  if (ms > 0) Sleep(static_cast<DWORD>(std::min<std::int64_t>(ms, 1 << 30)));
}

std::int64_t WinHost::WallSeconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

void WinHost::DebugOutput(const std::string& text) {
  OutputDebugStringW(WideFromUtf8(text).c_str());
  // Also where a maintainer starting the game from a console looks.
  std::fputs(text.c_str(), stderr);
}

std::int32_t WinHost::DisplayResult(DisplayOp op) {
  return loss_.Result(op);
}

}  // namespace host
