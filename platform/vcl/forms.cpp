#include "platform/vcl/forms.h"

#include <algorithm>
#include <limits>

#include "platform/vcl/extctrls.h"

namespace {

TApplication& TheApplication() {
  static TApplication application;
  return application;
}

TShiftState ShiftOf(std::uint32_t flags) {
  TShiftState state;
  if (flags & host::kShift) state.bits |= static_cast<std::uint8_t>(TShiftFlag::ssShift);
  if (flags & host::kAlt) state.bits |= static_cast<std::uint8_t>(TShiftFlag::ssAlt);
  if (flags & host::kCtrl) state.bits |= static_cast<std::uint8_t>(TShiftFlag::ssCtrl);
  return state;
}

}  // namespace

TApplication* const Application = &TheApplication();

// --- TForm ---

TForm::TForm(TComponent* owner) : TComponent(owner), Font(new TFont) {}

TForm::~TForm() {
  delete Font;
}

HWND TForm::Handle() {
  // The window is made on the first call rather than in the constructor, so a form can be built
  // without one.
  if (!handle_allocated_) {
    host::Current().CreateWindow();
    handle_allocated_ = true;
  }
  // The host has one window; the form's address serves as its handle.
  return reinterpret_cast<HWND>(this);
}

void TForm::Close() {
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action != caNone && Application->MainForm() == this) Application->Terminate();
}

void TForm::Dispatch(const host::Event& event) {
  switch (event.kind) {
    case host::EventKind::Paint:
      if (OnPaint) OnPaint(this);
      break;
    case host::EventKind::MouseDown:
      if (OnMouseDown) {
        const TMouseButton button = event.button == host::MouseButton::Right    ? mbRight
                                    : event.button == host::MouseButton::Middle ? mbMiddle
                                                                                : mbLeft;
        OnMouseDown(this, button, ShiftOf(event.shift), event.x, event.y);
      }
      break;
    case host::EventKind::KeyDown:
      if (OnKeyDown) {
        WORD key = event.key;
        OnKeyDown(this, key, ShiftOf(event.shift));
      }
      break;
    case host::EventKind::Quit:
      // The system asks the program to end: the window is closed as by Close, so that the form
      // hears of it.
      Close();
      break;
  }
}

void TForm::Destroying() {
  if (destroyed_) return;
  // Set before the handler runs, so a nested call returns at once and OnDestroy runs at most once.
  destroyed_ = true;
  if (OnDestroy) OnDestroy(this);
}

// --- TApplication ---

TApplication::TApplication() : TComponent(nullptr) {
  win::SetModalLoop(this);
}

TApplication::~TApplication() {
  // Another loop may have been set since the constructor; that one is left in place.
  if (win::CurrentModalLoop() == this) win::SetModalLoop(nullptr);
  // Forms still alive at exit go without their OnDestroy: the host may be gone by now. They are
  // deleted here, while the timer list their timers leave is still alive.
  while (!forms_.empty()) {
    TForm* form = forms_.back();
    forms_.pop_back();
    delete form;
  }
}

void TApplication::Initialize() {
  terminated_ = false;
}

void TApplication::AddForm(TForm* form) {
  forms_.push_back(form);
  // The first form added becomes the main form, and later ones do not displace it.
  if (main_form_ == nullptr) main_form_ = form;
}

void TApplication::RegisterTimer(TTimer* timer) {
  timers_.push_back(timer);
}

void TApplication::UnregisterTimer(TTimer* timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

// Of timers due at the same moment, the one registered first wins, because only a strictly earlier
// time replaces the choice. Null when none is running.
TTimer* TApplication::NextTimer() const {
  TTimer* next = nullptr;
  for (TTimer* timer : timers_) {
    if (timer->Running() && (next == nullptr || timer->DueMs() < next->DueMs())) next = timer;
  }
  return next;
}

std::int64_t TApplication::NextTimerDueMs() {
  const TTimer* timer = NextTimer();
  return timer != nullptr ? timer->DueMs() : -1;
}

void TApplication::RunDueTimers() {
  // One tick per due timer, the earliest first; a handler that re-arms its timer is due again
  // only an interval later.
  const std::int64_t now = host::Current().NowMs();
  // The due timers are collected first because a handler may add or delete timers, which would
  // upset a walk over timers_ itself.
  std::vector<TTimer*> due;
  for (TTimer* timer : timers_) {
    if (timer->Running() && timer->DueMs() <= now) due.push_back(timer);
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const TTimer* a, const TTimer* b) { return a->DueMs() < b->DueMs(); });
  for (TTimer* timer : due) {
    if (terminated_) return;
    // A handler before may have stopped this timer or deleted its form.
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) continue;
    // An earlier handler may also have restarted this timer, which moves its due time on.
    if (timer->Running() && timer->DueMs() <= now) timer->Tick();
  }
}

void TApplication::PaintMainWindow() {
  if (main_form_ == nullptr) return;
  host::Event paint;
  paint.kind = host::EventKind::Paint;
  main_form_->Dispatch(paint);
}

void TApplication::QuitRequested() {
  // As outside the box: the main window is closed, and its form hears of it.
  if (main_form_ != nullptr) {
    main_form_->Close();
  } else {
    Terminate();
  }
}

bool TApplication::HandleOne(std::int64_t deadline_ms, bool wait) {
  host::Host& machine = host::Current();
  // A tick that has fallen due comes before the input that waits: presses that come faster than
  // a handler works them off (the pair effect) never hold the clock back, so that it counts the
  // seconds as they pass.
  const std::int64_t now = machine.NowMs();
  TTimer* timer = NextTimer();
  if (timer != nullptr && timer->DueMs() <= now) {
    timer->Tick();
    return true;
  }
  if (auto event = machine.WaitEvent(0)) {
    if (main_form_ != nullptr) {
      main_form_->Dispatch(*event);
    } else if (event->kind == host::EventKind::Quit) {
      Terminate();
    }
    return true;
  }
  if (!wait) return false;
  std::int64_t until = deadline_ms;
  if (timer != nullptr) until = std::min(until, timer->DueMs());
  if (until <= now) return false;
  const std::int64_t timeout = until == std::numeric_limits<std::int64_t>::max() ? -1 : until - now;
  if (auto event = machine.WaitEvent(timeout)) {
    if (main_form_ != nullptr) {
      main_form_->Dispatch(*event);
    } else if (event->kind == host::EventKind::Quit) {
      Terminate();
    }
  }
  return true;
}

bool TApplication::RunFor(std::int64_t duration_ms) {
  if (!shown_ && main_form_ != nullptr) {
    shown_ = true;
    main_form_->Handle();
  }
  // The largest value means no deadline; adding the current time to it would overflow.
  const std::int64_t deadline = duration_ms == std::numeric_limits<std::int64_t>::max()
                                    ? duration_ms
                                    : host::Current().NowMs() + duration_ms;
  while (!terminated_) {
    // The clock is consulted only once nothing is left to handle, so a duration of 0 still works
    // through everything that is ready.
    if (!HandleOne(deadline, true) && host::Current().NowMs() >= deadline) break;
  }
  return !terminated_;
}

void TApplication::Run() {
  RunFor(std::numeric_limits<std::int64_t>::max());
  // Run alone takes the forms down afterwards; RunFor leaves them, so it can be called again.
  DestroyForms();
}

int TApplication::MessageBox(LPCSTR text, LPCSTR caption, UINT flags) {
  // Owned by the application, not by the main form: a box shown while the form is still being
  // made must not make its window.
  return MessageBoxA(nullptr, text, caption, flags);
}

void TApplication::ShowException(const std::exception* error) {
  // Set before the box is shown, so the exit code already tells of the failure while the box
  // waits.
  ExitCode = 1;
  MessageBox(error != nullptr ? error->what() : "", Title.c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::DestroyForms() {
  // The newest form goes first. Each leaves the list before its OnDestroy runs, so a nested call
  // does not meet it again, and a form added by a handler is deleted too.
  while (!forms_.empty()) {
    TForm* form = forms_.back();
    forms_.pop_back();
    form->Destroying();
    delete form;
  }
  main_form_ = nullptr;
}

void TApplication::Reset() {
  DestroyForms();
  terminated_ = false;
  ExitCode = 0;
  shown_ = false;
  win::ForgetReports();
}
