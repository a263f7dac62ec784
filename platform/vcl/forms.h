#pragma once
// The application object and the main form: the message loop that hands paint, mouse, key and
// timer events to the form's handlers, message boxes, termination, and the form's lifetime.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/host/host.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/system.h"

class TTimer;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// What becomes of a form that is being closed; its OnClose handler may change it (caNone keeps
// the form open).
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

class TForm : public TComponent {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // What the form's resource designs; the window itself always covers the screen.
  TFormBorderStyle BorderStyle = bsSizeable;
  AnsiString Caption;
  TColor Color = clSilver;
  int Left = 0;
  int Top = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  TFont* const Font;

  TNotifyEvent OnPaint;
  TMouseEvent OnMouseDown;
  TKeyEvent OnKeyDown;
  // Runs whenever the form is closed: by Close, and when the system asks the program to end (the
  // window's close button, the session ending, a signal to end).
  TCloseEvent OnClose;
  TNotifyEvent OnDestroy;

  // The window's handle, made on first use.
  HWND Handle();
  bool HandleAllocated() const { return handle_allocated_; }
  // Closes the form: OnClose first, then, unless it kept the form open, closing the main form
  // ends the application.
  void Close();

  // Hands one event of the window to its handler.
  void Dispatch(const host::Event& event);
  // Runs OnDestroy, once, before the form is deleted.
  void Destroying();

 private:
  bool handle_allocated_ = false;
  bool destroyed_ = false;
};

// The application is also what a message box keeps running while it waits for its OK: the
// timers' ticks and the main form's paints go on, input to the form does not.
class TApplication : public TComponent, public host::ModalLoop {
 public:
  TApplication();
  ~TApplication() override;

  AnsiString Title = "paare";

  void Initialize();
  // Creates a form owned by the application; the first one becomes the main form.
  template <class Form>
  void CreateForm(Form*& reference) {
    reference = nullptr;
    auto* form = new Form(this);
    reference = form;
    AddForm(form);
  }
  TForm* MainForm() const { return main_form_; }

  // Shows the main form and hands events and timer ticks to it until the application terminates;
  // then destroys the forms.
  void Run();
  // The same for at most duration_ms of the host's time, without destroying anything unless the
  // application terminated. Returns false once it has terminated. For tests and tools.
  bool RunFor(std::int64_t duration_ms);

  // A message box owned by the main window; returns the button pressed (IDOK).
  int MessageBox(LPCSTR text, LPCSTR caption, UINT flags = MB_OK);
  // Asks the message loop to end.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Shows an exception's message in a message box captioned with the title; the program then
  // ends with a failure status.
  void ShowException(const std::exception* error);

  // Runs OnDestroy of every form and deletes it, the newest first.
  void DestroyForms();
  // Back to the state before Initialize: no forms, not terminated, ExitCode 0. For tests.
  void Reset();

  void RegisterTimer(TTimer* timer);
  void UnregisterTimer(TTimer* timer);

  // --- host::ModalLoop: what runs while a message box is open ---
  std::int64_t NextTimerDueMs() override;
  void RunDueTimers() override;
  void PaintMainWindow() override;
  void QuitRequested() override;
  bool Ending() override { return terminated_; }

 private:
  void AddForm(TForm* form);
  // Handles one event or due timer. Returns false when there was nothing to do before deadline.
  bool HandleOne(std::int64_t deadline_ms, bool wait);
  TTimer* NextTimer() const;

  std::vector<TForm*> forms_;
  TForm* main_form_ = nullptr;
  std::vector<TTimer*> timers_;
  bool terminated_ = false;
  bool shown_ = false;
};

// The program's one application object.
extern TApplication* const Application;
