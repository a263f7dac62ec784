// SDL wakes its waiting event loop with messages to its newest window, sent over a second
// connection to the X server; one sent just before the window went (a message box closed, the
// game's window at the end) comes back as an error, BadWindow for X_SendEvent, at that
// connection's next use, and at the latest when SDL closes it as it ends. Such an error is let go
// whenever it comes: while SDL runs, and after SDL has put back the X error handler it found at
// its start, which is in force while it closes its connections. Any other error still ends the
// program, as Xlib's default handler does. On a private X server (Xvfb).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/host/sdl/sdl_host.h"
#include "tests/platform/private_x_server.h"
// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/Xlib.h>

namespace {

using paare::test::PrivateXServer;

// Sends a message to a window that no longer exists, over a connection of its own, as SDL's late
// wake-up reaches the server; then makes a request that fails otherwise when other_error is set.
// Waits for the server's answers, so that the errors come back to the handler in force.
void SendToAGoneWindow(bool other_error) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) std::_Exit(3);
  const Window gone =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display, gone);
  XEvent wake_up{};
  wake_up.xclient.type = ClientMessage;
  wake_up.xclient.window = gone;
  wake_up.xclient.format = 8;
  XSendEvent(display, gone, False, NoEventMask, &wake_up);
  if (other_error) XMapWindow(display, gone);
  XSync(display, False);
  XCloseDisplay(display);
}

class LateWakeUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("SDL_VIDEODRIVER");
    if (!server_.Running()) GTEST_SKIP() << "no X server: Xvfb is not installed (package xvfb)";
  }
  PrivateXServer server_;
};

TEST_F(LateWakeUpTest, ItsErrorIsLetGoWhileSdlRunsAndAfterItEnded) {
  for (const bool sdl_ended : {false, true}) {
    SCOPED_TRACE(sdl_ended ? "after SDL ended" : "while SDL runs");
    EXPECT_EXIT(
        {
          std::optional<host::SdlHost> machine(std::in_place, host::WindowMode::Window);
          std::string error;
          if (!machine->Start(&error)) std::_Exit(2);
          machine->CreateWindow();
          if (sdl_ended) machine.reset();
          SendToAGoneWindow(false);
          std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
  }
}

TEST_F(LateWakeUpTest, AnyOtherErrorStillEndsTheProgram) {
  EXPECT_EXIT(
      {
        host::SdlHost machine(host::WindowMode::Window);
        std::string error;
        if (!machine.Start(&error)) std::_Exit(2);
        SendToAGoneWindow(true);
        std::_Exit(0);
      },
      testing::ExitedWithCode(1), "BadWindow");
}

}  // namespace
