// The system's message box, with the application kept running behind it.
//
// MessageBoxW waits in a message loop of its own, which hands every message of the thread to its
// window, the game's window included. So the game's window procedure keeps the application going
// while the box is open: a Win32 timer set for the application's next due timer runs its timers,
// a paint of the window is handed to the application, and a request to end the program ends the
// application and closes the box. The box is found as it is made, through a hook on the thread's
// window creation.

#include "platform/host/windows/win_windows.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "platform/host/windows/win_host.h"

namespace host {
namespace {

// The host whose box is open (one box at a time, on the thread of the game's window).
WinHost* host_with_box = nullptr;

// The class of the system's dialog windows, the message box among them.
constexpr wchar_t kDialogClass[] = L"#32770";

}  // namespace

std::intptr_t WatchBoxWindows(int code, std::uintptr_t wparam, std::intptr_t lparam) {
  WinHost* host = host_with_box;
  if (code == HCBT_CREATEWND && host != nullptr && host->box_.window == nullptr) {
    const HWND window = reinterpret_cast<HWND>(wparam);
    wchar_t name[16] = {};
    if (GetClassNameW(window, name, 16) > 0 && std::wcscmp(name, kDialogClass) == 0) {
      host->box_.window = window;
      // Asked to close before it existed: it closes as soon as its loop runs.
      if (host->box_.close_asked) PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

namespace {

LRESULT CALLBACK OnThreadWindowEvent(int code, WPARAM wparam, LPARAM lparam) {
  return WatchBoxWindows(code, wparam, lparam);
}

}  // namespace

void WinHost::ArmTick() {
  if (window_ != nullptr) KillTimer(window_, kBoxTickTimer);
  if (!box_.open || box_.loop == nullptr || box_.close_asked) return;
  // The application is ending: the box goes without waiting for its OK.
  if (box_.loop->Ending()) {
    CloseBox();
    return;
  }
  const std::int64_t due = box_.loop->NextTimerDueMs();
  if (due < 0 || window_ == nullptr) return;
  const std::int64_t delay = std::clamp<std::int64_t>(due - NowMs(), 0, 0x7FFFFFFF);
  SetTimer(window_, kBoxTickTimer, static_cast<UINT>(delay), nullptr);
}

void WinHost::CloseBox() {
  if (box_.close_asked) return;
  box_.close_asked = true;
  if (window_ != nullptr) KillTimer(window_, kBoxTickTimer);
  // Its OK button, pressed.
  if (box_.window != nullptr) {
    PostMessageW(box_.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
}

void WinHost::MessageBox(const std::string& text, const std::string& caption, ModalLoop* loop) {
  // Also on standard error, where a maintainer starting the game from a console looks first.
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  // One box at a time: a report made while one is open (from a paint or a tick behind it) stays
  // on standard error.
  if (box_.open) return;
  if (loop != nullptr && loop->Ending()) return;

  box_ = {};
  box_.open = true;
  box_.loop = loop;
  host_with_box = this;
  box_.hook = SetWindowsHookExW(WH_CBT, &OnThreadWindowEvent, nullptr, GetCurrentThreadId());

  if (loop != nullptr) {
    // What waited for the application before the box: its paints are done first and a request
    // to end the program ends it; presses and keys go nowhere, the box is modal.
    while (!pending_.empty()) {
      const Event event = pending_.front();
      pending_.pop_front();
      if (event.kind == EventKind::Paint) loop->PaintMainWindow();
      if (event.kind == EventKind::Quit) {
        loop->QuitRequested();
        box_.close_asked = true;
      }
    }
    ArmTick();
  }
  if (!box_.close_asked) {
    // Owned by the game's window once it is shown, which keeps the box above it and the window
    // from taking input meanwhile.
    const std::wstring wide_text = WideFromUtf8(text);
    const std::wstring wide_caption = WideFromUtf8(caption);
    MessageBoxW(shown_ ? window_ : nullptr, wide_text.c_str(), wide_caption.c_str(), MB_OK);
  }

  if (window_ != nullptr) KillTimer(window_, kBoxTickTimer);
  if (box_.hook != nullptr) UnhookWindowsHookEx(static_cast<HHOOK>(box_.hook));
  host_with_box = nullptr;
  box_ = {};
  // A quit that reached the box's own loop ended the box and was posted again for the next loop.
  MSG message;
  if (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    if (loop != nullptr) {
      loop->QuitRequested();
    } else {
      Event event;
      event.kind = EventKind::Quit;
      pending_.push_back(event);
    }
  }
  // The screen under the box wants painting again.
  if (shown_) QueuePaint();
}

}  // namespace host
