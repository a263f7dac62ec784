// The message loop and the timers on the virtual clock.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

// A form that writes down what reaches it, with the virtual time.
class TRecordingForm : public TForm {
 public:
  // The form owns the timer, which is therefore destroyed along with it and needs no delete.
  explicit TRecordingForm(TComponent* owner) : TForm(owner), Timer1(new TTimer(this)) {
    // A new timer is already enabled, with an interval of 1000 ms. It is switched off so that the
    // log holds ticks only in tests that ask for them.
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this](TObject*) { Note("tick"); };
    OnPaint = [this](TObject*) { Note("paint"); };
    OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
      Note("press " + std::to_string(button) + " " + std::to_string(x) + " " + std::to_string(y));
    };
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) { Note("key " + std::to_string(key)); };
    OnDestroy = [this](TObject*) { destroyed = true; };
  }

  // An entry reads like "tick @1000", so comparing the log checks order and time at once.
  void Note(const std::string& what) {
    log.push_back(what + " @" + std::to_string(host::Current().NowMs()));
  }

  TTimer* Timer1;
  std::vector<std::string> log;
  bool destroyed = false;
};

class ApplicationTest : public HeadlessTest {
 protected:
  // Initialize clears an ending left behind by an earlier test. CreateForm stores the new form in
  // the pointer it is given, and the first form made becomes the main form. The application owns
  // it, so the fixture does not delete it.
  ApplicationTest() {
    Application->Initialize();
    Application->CreateForm(form);
  }
  TRecordingForm* form = nullptr;
};

TEST_F(ApplicationTest, WindowIsMadeOnFirstUseOfItsHandle) {
  EXPECT_FALSE(machine.HasWindow());
  EXPECT_FALSE(form->HandleAllocated());
  HWND handle = form->Handle();
  EXPECT_NE(handle, nullptr);
  EXPECT_TRUE(machine.HasWindow());
  EXPECT_EQ(form->Handle(), handle);
}

// Events are posted for a point on the virtual clock, not for a delay. The paint at 0 comes from
// showing the form, and the right button is logged as 1.
TEST_F(ApplicationTest, RunShowsTheMainFormAndDispatchesEventsInOrder) {
  machine.PostMouseDown(10, 20, host::MouseButton::Right, 100);
  machine.PostKey(27, 200);
  Application->RunFor(1000);
  EXPECT_EQ(form->log, (std::vector<std::string>{"paint @0", "press 1 10 20 @100", "key 27 @200"}));
}

TEST_F(ApplicationTest, QuitEndsRunAndDestroysTheForms) {
  // The flag belongs to the test because Run destroys the form: after it, form points to nothing
  // that could be read. RunFor leaves the forms alive, which is why the other tests can read the
  // log afterwards.
  bool destroyed = false;
  form->OnDestroy = [&](TObject*) { destroyed = true; };
  machine.PostQuit(500);
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsTheApplication) {
  form->OnKeyDown = [this](TObject*, WORD&, TShiftState) { form->Close(); };
  machine.PostKey(27, 10);
  // False means that the application ended before the time was up.
  EXPECT_FALSE(Application->RunFor(1000));
  EXPECT_TRUE(Application->Terminated());
}

// The form hears of every close in OnClose: Close itself, the system's request to end, and that
// request while a message box is open. A handler that keeps the form open keeps the program
// running.
TEST_F(ApplicationTest, EveryCloseGoesThroughOnClose) {
  for (const bool keep_open : {false, true}) {
    for (const int way : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "way " << way << (keep_open ? ", kept open" : ""));
      Application->Initialize();
      int closes = 0;
      form->OnClose = [&](TObject* sender, TCloseAction& action) {
        EXPECT_EQ(sender, form);
        EXPECT_EQ(action, caHide);
        ++closes;
        if (keep_open) action = caNone;
      };
      switch (way) {
        case 0:
          form->OnKeyDown = [this](TObject*, WORD&, TShiftState) { form->Close(); };
          machine.PostKey(27);
          Application->RunFor(100);
          break;
        case 1:
          machine.PostQuit();
          Application->RunFor(100);
          break;
        default:
          machine.box_open_ms = 60'000;
          machine.PostQuit(machine.NowMs() + 10);
          Application->MessageBox("Datei nicht gefunden.", "Fehler");
          machine.box_open_ms = 0;
          break;
      }
      EXPECT_EQ(closes, 1);
      EXPECT_EQ(Application->Terminated(), !keep_open);
    }
  }
}

// Presses queue up while the form is busy with one, as while a pair is judged. A request to end
// overtakes everything still waiting; an Escape overtakes the presses and paints before it, but
// not the keys, so that a name typed before it is whole; everything else keeps its order.
TEST_F(ApplicationTest, ARequestToEndAndEscapeOvertakeQueuedInput) {
  // p: a press at (n, 0); k: key n; w: a paint; q: a request to end.
  struct Posted {
    char kind;
    int n;
  };
  const struct {
    const char* what;
    std::vector<Posted> posted;
    std::vector<std::string> handled;
  } cases[] = {
      {"a request to end behind presses",
       {{'p', 1}, {'p', 2}, {'p', 3}, {'q', 0}},
       {"p1", "close"}},
      {"Escape behind presses",
       {{'p', 1}, {'p', 2}, {'p', 3}, {'k', 27}},
       {"p1", "k27", "p2", "p3"}},
      {"Escape behind a key",
       {{'p', 1}, {'k', 65}, {'p', 2}, {'k', 27}, {'p', 3}},
       {"p1", "k65", "k27", "p2", "p3"}},
      {"a request to end behind keys and Escape",
       {{'p', 1}, {'k', 65}, {'k', 27}, {'p', 2}, {'q', 0}},
       {"p1", "close"}},
      {"a paint behind Escape", {{'p', 1}, {'w', 0}, {'k', 27}}, {"p1", "k27", "paint"}},
      {"everything else in order",
       {{'p', 1}, {'k', 65}, {'w', 0}, {'p', 2}, {'k', 66}},
       {"p1", "k65", "paint", "p2", "k66"}},
  };
  Application->RunFor(0);  // the window is shown and painted
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Application->Initialize();
    std::vector<std::string> handled;
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int) {
      handled.push_back("p" + std::to_string(x));
      Sleep(450);
    };
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
      handled.push_back("k" + std::to_string(key));
    };
    form->OnPaint = [&](TObject*) { handled.push_back("paint"); };
    form->OnClose = [&](TObject*, TCloseAction&) { handled.push_back("close"); };
    // The first event arrives alone; the others come while the form is busy with it.
    const std::int64_t start = machine.NowMs();
    for (std::size_t i = 0; i < c.posted.size(); ++i) {
      const std::int64_t at = start + (i == 0 ? 0 : 10);
      const Posted& posted = c.posted[i];
      if (posted.kind == 'p') machine.PostMouseDown(posted.n, 0, host::MouseButton::Left, at);
      if (posted.kind == 'k') machine.PostKey(static_cast<std::uint16_t>(posted.n), at);
      if (posted.kind == 'w') machine.PostPaint(at);
      if (posted.kind == 'q') machine.PostQuit(at);
    }
    const bool ended = !Application->RunFor(10'000);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(ended, c.handled.back() == "close");
    // Whatever the request overtook is never handled.
    while (machine.WaitEvent(0)) {
    }
  }
}

TEST_F(ApplicationTest, TimerTicksEveryIntervalOnTheVirtualClock) {
  form->Timer1->SetEnabled(true);  // at 0: ticks at 1000, 2000, 3000
  Application->RunFor(3500);
  EXPECT_EQ(form->log,
            (std::vector<std::string>{"paint @0", "tick @1000", "tick @2000", "tick @3000"}));
}

// The key at 700 enables the timer again. If that restarted the interval, the first tick would
// come at 1700, after the run has ended at 1500, and the log would not end with the tick at 1000.
TEST_F(ApplicationTest, EnablingARunningTimerChangesNothing) {
  form->Timer1->SetEnabled(true);
  machine.PostKey(1, 700);
  form->OnKeyDown = [this](TObject*, WORD&, TShiftState) { form->Timer1->SetEnabled(true); };
  Application->RunFor(1500);
  EXPECT_EQ(form->log.back(), "tick @1000");
}

// Switching off forgets the part of the interval already waited: 700 + 1000 gives 1700, and the
// tick after that, at 2700, lies beyond the run.
TEST_F(ApplicationTest, DisablingAndEnablingRestartsTheInterval) {
  form->Timer1->SetEnabled(true);
  machine.PostKey(1, 700);
  form->OnKeyDown = [this](TObject*, WORD&, TShiftState) {
    form->Timer1->SetEnabled(false);
    form->Timer1->SetEnabled(true);
  };
  Application->RunFor(2000);
  EXPECT_EQ(form->log.back(), "tick @1700");
}

TEST_F(ApplicationTest, TickThatFellDueWhileBusyArrivesOnceAfterwards) {
  form->Timer1->SetEnabled(true);
  // A press at 900 keeps the thread busy for 2.5 s (as a long animation would).
  form->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
    form->Note("busy");
    // Sleep moves the virtual clock from 900 to 3400 without handling any messages, so the ticks
    // due at 1000, 2000 and 3000 merge into one.
    Sleep(2500);
  };
  machine.PostMouseDown(1, 1, host::MouseButton::Left, 900);
  Application->RunFor(4000);
  // One tick for the three intervals that passed, and the next a full interval after it.
  EXPECT_EQ(form->log, (std::vector<std::string>{"paint @0", "busy @900", "tick @3400"}));
  // The clock goes on from 4000, so this run reaches 5000 and takes in the tick at 4400.
  Application->RunFor(1000);
  EXPECT_EQ(form->log.back(), "tick @4400");
}

// Presses that come while a handler is busy (a pair effect) wait; a tick that fell due
// meanwhile comes before them, and keeps the timer's rhythm: the next one is due a whole interval
// after this one fell due, not after it came.
TEST_F(ApplicationTest, TickThatFellDueComesBeforeTheWaitingInputAndKeepsItsRhythm) {
  form->Timer1->SetEnabled(true);  // due at 1000
  bool first = true;
  form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int) {
    form->Note("press " + std::to_string(x));
    if (std::exchange(first, false)) Sleep(300);
  };
  machine.PostMouseDown(1, 1, host::MouseButton::Left, 900);
  machine.PostMouseDown(2, 1, host::MouseButton::Left, 950);
  machine.PostMouseDown(3, 1, host::MouseButton::Left, 1100);
  Application->RunFor(2000);
  EXPECT_EQ(form->log, (std::vector<std::string>{"paint @0", "press 1 @900", "tick @1200",
                                                 "press 2 @1200", "press 3 @1200", "tick @2000"}));
}

// The same when the handler disables and enables its timer, as a clock that re-arms itself
// after every tick does.
TEST_F(ApplicationTest, ATimerReArmedByItsLateTickKeepsItsRhythm) {
  form->Timer1->OnTimer = [this](TObject*) {
    form->Note("tick");
    form->Timer1->SetEnabled(false);
    form->Timer1->SetEnabled(true);
  };
  form->Timer1->SetEnabled(true);
  form->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { Sleep(450); };
  machine.PostMouseDown(1, 1, host::MouseButton::Left, 800);   // busy until 1250
  machine.PostMouseDown(1, 1, host::MouseButton::Left, 1900);  // busy until 2350
  Application->RunFor(3100);
  EXPECT_EQ(form->log,
            (std::vector<std::string>{"paint @0", "tick @1250", "tick @2350", "tick @3000"}));
}

// Either condition alone is enough to keep the timer still: first it is enabled without an
// interval, then it has an interval but is disabled.
TEST_F(ApplicationTest, TimerWithoutIntervalOrDisabledNeverTicks) {
  form->Timer1->SetInterval(0);
  form->Timer1->SetEnabled(true);
  Application->RunFor(5000);
  form->Timer1->SetInterval(500);
  form->Timer1->SetEnabled(false);
  Application->RunFor(5000);
  EXPECT_EQ(form->log, (std::vector<std::string>{"paint @0"}));
}

// The second timer is enabled from its creation and needs no call for it. At 1000 both are due,
// and Timer1 comes first.
TEST_F(ApplicationTest, TwoTimersTickInTheirOwnRhythm) {
  auto* blink = new TTimer(form);
  blink->SetInterval(500);
  blink->OnTimer = [this](TObject*) { form->Note("blink"); };
  form->Timer1->SetEnabled(true);
  Application->RunFor(1000);
  EXPECT_EQ(form->log,
            (std::vector<std::string>{"paint @0", "blink @500", "tick @1000", "blink @1000"}));
}

TEST_F(ApplicationTest, IdleLoopWaitsOnTheHostInsteadOfSpinning) {
  form->Timer1->SetInterval(1000);
  form->Timer1->SetEnabled(true);
  Application->RunFor(10'000);
  // Ten ticks, each found by one wait on the host: no polling in between.
  EXPECT_EQ(form->log.size(), 11u);
  EXPECT_EQ(machine.NowMs(), 10'000);
  // One wait for each tick, with room for two more. A loop that polled would need far more.
  EXPECT_LE(machine.BlockingWaits(), 12);
}

// The box is opened before anything has asked for the form's handle, and it must not create the
// window by itself. The headless machine records the box and answers it with OK.
TEST_F(ApplicationTest, MessageBoxIsRecordedWithItsCaptionAndNeedsNoWindow) {
  EXPECT_EQ(Application->MessageBox("Datei: karte.bmp nicht gefunden.", "Fehler", MB_OK), IDOK);
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  EXPECT_EQ(machine.message_boxes[0].text, "Datei: karte.bmp nicht gefunden.");
  EXPECT_EQ(machine.message_boxes[0].caption, "Fehler");
  EXPECT_FALSE(machine.HasWindow());
}

// Besides showing the text, the report sets the exit code to 1, so that the caller of the program
// learns of the failure.
TEST_F(ApplicationTest, ShowExceptionShowsTheMessage) {
  const Exception error("kaputt");
  Application->ShowException(&error);
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  EXPECT_EQ(machine.message_boxes[0].text, "kaputt");
  EXPECT_EQ(ExitCode, 1);
}

// Once the application is ending, a report opens no box: the text goes to standard error.
TEST_F(ApplicationTest, ReportsOfAnEndingProgramGoToStandardErrorOnly) {
  // This must come before the reports, since it is what turns the boxes into lines on standard
  // error. The callers still get IDOK, as if someone had closed a box.
  Application->Terminate();
  testing::internal::CaptureStderr();
  EXPECT_EQ(
      Application->MessageBox("Datei f\xfcr Grafikeffekt kann nicht geladen werden.", "Fehler"),
      IDOK);
  EXPECT_EQ(
      MessageBoxA(form->Handle(), "Directxfehlernummer: (80004005)\n", "Directxfehler", MB_OK),
      IDOK);
  // Each report becomes "caption: text" and a line end. The second text brings a line end of its
  // own, hence two at the end.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Fehler: Datei f\xc3\xbcr Grafikeffekt kann nicht geladen werden.\n"
            "Directxfehler: Directxfehlernummer: (80004005)\n\n");
  EXPECT_TRUE(machine.message_boxes.empty());
}

// The same failure met again and again on the way to the end (a card back gone in the middle of a
// round fails for each of the 32 slots of every refresh) is reported once; a report already made
// in a box is not repeated at all.
TEST_F(ApplicationTest, EachReportIsMadeOnce) {
  Application->MessageBox("Datei: karte.bmp nicht gefunden.", "Fehler");
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  Application->Terminate();
  testing::internal::CaptureStderr();
  for (int slot = 0; slot < 32; ++slot) {
    Application->MessageBox("Datei: karte.bmp nicht gefunden.", "Fehler");
    Application->MessageBox("Datei nicht gefunden.", "Fehler");
  }
  MessageBoxA(nullptr, "Datei nicht gefunden.", "Directxfehler", MB_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Fehler: Datei nicht gefunden.\n"
            "Directxfehler: Datei nicht gefunden.\n");
  EXPECT_EQ(machine.message_boxes.size(), 1u);
}

// Inside the program texts are Windows-1252, where ü is the single byte FC; the host receives it
// as the two UTF-8 bytes C3 BC.
TEST_F(ApplicationTest, MessageBoxTextLeavesAsUtf8) {
  Application->MessageBox("Datei f\xfcr Grafikeffekt kann nicht geladen werden.", "Fehler");
  EXPECT_EQ(machine.message_boxes.at(0).text,
            "Datei f\xc3\xbcr Grafikeffekt kann nicht geladen werden.");
}

// A box that stays open 3.5 s while the form's one-second timer runs: the ticks and a paint go on
// inside it, a press and a key wait outside it (they never reach the form), and the box closes
// when its time is up.
TEST_F(ApplicationTest, OpenMessageBoxKeepsTicksAndPaintsGoingButWithholdsInput) {
  form->Timer1->SetEnabled(true);  // due at 1000
  machine.box_open_ms = 3500;
  machine.PostPaint(1500);
  machine.PostMouseDown(10, 20, host::MouseButton::Left, 1600);
  machine.PostKey('A', 1700);
  // Lets the box open at 200 instead of 0, so that it closes at 200 + 3500 = 3700 and a mix-up of
  // duration and closing time would show.
  machine.Advance(200);
  Application->MessageBox("Datei nicht gefunden.", "Fehler");
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  const auto& box = machine.message_boxes[0];
  EXPECT_EQ(box.opened_ms, 200);
  EXPECT_EQ(box.closed_ms, 3700);
  EXPECT_EQ(box.closed, host::HeadlessHost::BoxClosed::Ok);
  // The ticks at 1000, 2000 and 3000; the next would be at 4000, when the box is already closed.
  EXPECT_EQ(box.timer_runs, 3);
  EXPECT_EQ(box.paints, 1);
  EXPECT_EQ(box.inputs_withheld, 2);
  // There is no paint at 0 because the application was never run, so the form was not shown. The
  // press and the key are missing because the box withheld them.
  EXPECT_EQ(form->log,
            (std::vector<std::string>{"tick @1000", "paint @1500", "tick @2000", "tick @3000"}));
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(ApplicationTest, MessageBoxClosesOnItsKeysAndEndsOnAQuitRequest) {
  const struct {
    host::EventKind kind;
    WORD key;
    host::HeadlessHost::BoxClosed closed;
    bool terminated;
  } cases[] = {
      {host::EventKind::KeyDown, 13, host::HeadlessHost::BoxClosed::Key, false},
      {host::EventKind::KeyDown, 27, host::HeadlessHost::BoxClosed::Key, false},
      {host::EventKind::KeyDown, 32, host::HeadlessHost::BoxClosed::Key, false},
      {host::EventKind::Quit, 0, host::HeadlessHost::BoxClosed::Quit, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // A quit request leaves the application ending, and then no box would open; each case
    // therefore starts it anew and with an empty record.
    Application->Initialize();
    machine.message_boxes.clear();
    machine.box_open_ms = 60'000;
    host::Event event;
    event.kind = c.kind;
    event.key = c.key;
    // The clock is not set back between cases, so times are counted from here. The event comes
    // after 2 s, long before the box would close by itself after 60 s.
    const std::int64_t opened = machine.NowMs();
    machine.Post(event, opened + 2000);
    Application->MessageBox("Datei nicht gefunden.", "Fehler");
    ASSERT_EQ(machine.message_boxes.size(), 1u);
    EXPECT_EQ(machine.message_boxes[0].closed, c.closed);
    EXPECT_EQ(machine.message_boxes[0].closed_ms, opened + 2000);
    EXPECT_EQ(Application->Terminated(), c.terminated);
    // The key pressed the box's button; the form never saw it.
    EXPECT_TRUE(form->log.empty());
  }
}

// A tick handled inside the box may end the application (a failed flip closes the window): the
// box then goes at once, as the window system's box does when the program is asked to quit.
TEST_F(ApplicationTest, MessageBoxGoesWhenAHandlerInsideItEndsTheApplication) {
  form->Timer1->SetEnabled(true);
  form->Timer1->OnTimer = [this](TObject*) { form->Close(); };
  machine.box_open_ms = 60'000;
  Application->MessageBox("Datei nicht gefunden.", "Fehler");
  ASSERT_EQ(machine.message_boxes.size(), 1u);
  // The tick at 1000 closes the main form, and the box goes 59 s early. The reason recorded is
  // Ending and not Quit, since no quit request came from the host.
  EXPECT_EQ(machine.message_boxes[0].closed, host::HeadlessHost::BoxClosed::Ending);
  EXPECT_EQ(machine.message_boxes[0].closed_ms, 1000);
  EXPECT_TRUE(Application->Terminated());
}

TEST(ComponentTest, OwnerDestroysItsComponents) {
  host::HeadlessHost machine;
  // This test has no fixture to install a host, so it puts in its own and keeps the one that was
  // there.
  host::Host* previous = host::Install(&machine);
  int alive = 0;
  struct Counted : TComponent {
    // The count is held by reference, so the variable must outlive the components; it is declared
    // outside the block that destroys them.
    Counted(TComponent* owner, int& n) : TComponent(owner), n_(n) { ++n_; }
    ~Counted() override { --n_; }
    int& n_;
  };
  {
    TComponent owner(nullptr);
    new Counted(&owner, alive);
    auto* second = new Counted(&owner, alive);
    // This one belongs to the second component and not to the outer owner, so the count reaches 0
    // only if destruction goes down through every level.
    new Counted(second, alive);
    EXPECT_EQ(alive, 3);
  }
  EXPECT_EQ(alive, 0);
  // The local machine is about to be destroyed, and the installed host must not point to it
  // afterwards.
  host::Install(previous);
}

}  // namespace
