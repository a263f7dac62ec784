// The order in which the SDL host hands on what waits in its queue: a request to end the program
// first, then an Escape that no other key waits before, then everything in the order it came.
// A hang-up is a request to end as SIGTERM and SIGINT are. SDL's dummy display, so no screen is
// needed.

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/sdl/sdl_host.h"
#include "tests/platform/dummy_display.h"

namespace {

class EventOrderTest : public DummyDisplayTest {
 protected:
  EventOrderTest() {
    // The test decides what the signals do, not the shell that started it.
    for (const int signal_number : {SIGHUP, SIGINT, SIGTERM})
      signal(signal_number, SIG_DFL);
  }
  void SetUp() override {
    DummyDisplayTest::SetUp();
    SDL_GetWindowSize(SDL_GetWindowFromID(1), &width_, &height_);
    ASSERT_GT(width_, 0);
    // What the window's start left in the queue.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // A click of the mouse at the window's pixel (x, 1), and a key.
  static void Press(int x) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.x = x;
    event.button.y = 1;
    event.button.windowID = 1;
    SDL_PushEvent(&event);
  }
  static void Key(SDL_Keycode symbol, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = symbol;
    event.key.keysym.scancode = scancode;
    event.key.windowID = 1;
    SDL_PushEvent(&event);
  }

  // Everything the host hands on until its queue is empty: "p" and the window's x of a press,
  // "k" and the code of a key, "quit".
  std::vector<std::string> Drain() {
    std::vector<std::string> got;
    while (const std::optional<host::Event> event = machine_.WaitEvent(200)) {
      if (event->kind == host::EventKind::MouseDown) {
        got.push_back("p" + std::to_string((event->x * width_ + 400) / 800));
      } else if (event->kind == host::EventKind::KeyDown) {
        got.push_back("k" + std::to_string(event->key));
      } else if (event->kind == host::EventKind::Quit) {
        got.push_back("quit");
      }
    }
    return got;
  }

  int width_ = 0;
  int height_ = 0;
};

TEST_F(EventOrderTest, ARequestToEndAndEscapeGoFirst) {
  // p: a press at window x n; a: the key A; e: Escape; q: SDL's request to end.
  const struct {
    const char* posted;
    std::vector<std::string> handed_on;
  } cases[] = {
      {"p10 p20 p30 q", {"quit", "p10", "p20", "p30"}},
      {"p10 p20 e", {"k27", "p10", "p20"}},
      {"p10 a p20 e p30", {"p10", "k65", "k27", "p20", "p30"}},
      {"p10 e a q", {"quit", "k27", "p10", "k65"}},
      {"p10 a p20 a", {"p10", "k65", "p20", "k65"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posted);
    const std::string posted = c.posted;
    for (std::size_t at = 0; at < posted.size(); ++at) {
      switch (posted[at]) {
        case 'p':
          Press(std::stoi(posted.substr(at + 1)));
          break;
        case 'a':
          Key(SDLK_a, SDL_SCANCODE_A);
          break;
        case 'e':
          Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
          break;
        case 'q': {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
          break;
        }
        default:
          break;
      }
      at = posted.find(' ', at);
      if (at == std::string::npos) break;
    }
    EXPECT_EQ(Drain(), c.handed_on);
  }
}

// SIGINT and SIGTERM are SDL's requests to end; a hang-up (the terminal or the session went) is
// one too, where it would otherwise end the program at once. Each overtakes the presses waiting.
TEST_F(EventOrderTest, EverySignalToEndIsARequestToEndThatGoesFirst) {
  for (const int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    Press(10);
    Press(20);
    raise(signal_number);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"quit", "p10", "p20"}));
  }
}

// A program started with hang-ups ignored (as nohup starts it) keeps ignoring them; once the
// host is gone, a hang-up has its default again.
TEST(HangUpTest, IsHeardOnlyWhereItWasNotIgnored) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  signal(SIGTERM, SIG_DFL);
  for (const bool ignored : {true, false}) {
    signal(SIGHUP, ignored ? SIG_IGN : SIG_DFL);
    {
      host::SdlHost machine(host::WindowMode::Window);
      std::string error;
      ASSERT_TRUE(machine.Start(&error)) << error;
      struct sigaction now {};
      sigaction(SIGHUP, nullptr, &now);
      EXPECT_EQ(now.sa_handler == SIG_IGN, ignored);
      EXPECT_EQ(now.sa_handler == SIG_DFL, false);
    }
    struct sigaction after {};
    sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, ignored ? SIG_IGN : SIG_DFL);
  }
  signal(SIGHUP, SIG_DFL);
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
