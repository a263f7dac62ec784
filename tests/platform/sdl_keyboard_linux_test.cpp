// The SDL host on a real X server reads keys by what they type in the keyboard layout in force:
// with two layouts (us,de) the keys labelled Y and Z follow a switch between them, though SDL
// reads every key by the layout of its start. And no input method ever sees a key: text input
// is off, so that an input method's composition (IBus with a Chinese engine) never takes the
// letters of a name.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/host/sdl/sdl_host.h"
#include "tests/platform/dummy_display.h"
#include "tests/platform/private_x_server.h"
// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

using paare::test::PrivateXServer;

// SDL's dummy display: text input is off once the host has started.
class TextInputTest : public DummyDisplayTest {};

TEST_F(TextInputTest, IsOffOnceTheHostStarted) {
  EXPECT_FALSE(SDL_IsTextInputActive());
}

class KeyboardLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("SDL_VIDEODRIVER");
    if (!server_.Running()) GTEST_SKIP() << "no X server: Xvfb is not installed (package xvfb)";
    if (std::system("setxkbmap -layout us,de 2>/dev/null") != 0) {
      GTEST_SKIP() << "setxkbmap is missing (package x11-xkb-utils)";
    }
    own_ = XOpenDisplay(nullptr);
    ASSERT_NE(own_, nullptr);
  }
  void TearDown() override {
    if (own_ != nullptr) XCloseDisplay(own_);
  }

  // The player switches to the layout of that group (0: us, 1: de), as a layout switcher does.
  void Switch(unsigned group) {
    ASSERT_TRUE(XkbLockGroup(own_, XkbUseCoreKbd, group));
    XSync(own_, False);
    XkbStateRec state{};
    ASSERT_EQ(XkbGetState(own_, XkbUseCoreKbd, &state), Success);
    ASSERT_EQ(state.locked_group, group);
  }

  // The code the host hands on for a key that SDL reports at place with the symbol sdl_says.
  static int CodeOf(host::SdlHost& machine, SDL_Scancode place, SDL_Keycode sdl_says) {
    while (machine.WaitEvent(0)) {
    }
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = place;
    event.key.keysym.sym = sdl_says;
    event.key.windowID = 1;
    SDL_PushEvent(&event);
    for (int i = 0; i < 100; ++i) {
      const std::optional<host::Event> got = machine.WaitEvent(100);
      if (got && got->kind == host::EventKind::KeyDown) return got->key;
    }
    return -1;
  }

  PrivateXServer server_;
  Display* own_ = nullptr;
};

TEST_F(KeyboardLayoutTest, LettersFollowTheLayoutInForceWhenTheKeyIsPressed) {
  for (const unsigned at_start : {0u, 1u}) {
    SCOPED_TRACE(at_start == 0 ? "the US layout at the start" : "the German layout at the start");
    Switch(at_start);
    host::SdlHost machine(host::WindowMode::Window);
    std::string error;
    ASSERT_TRUE(machine.Start(&error)) << error;
    machine.CreateWindow();
    EXPECT_FALSE(SDL_IsTextInputActive());
    const struct {
      unsigned layout;
      SDL_Scancode place;
      int code;
    } cases[] = {
        {0, SDL_SCANCODE_Y, 'Y'},
        {0, SDL_SCANCODE_Z, 'Z'},
        {1, SDL_SCANCODE_Y, 'Z'},  // German: Z where US has Y
        {1, SDL_SCANCODE_Z, 'Y'},
        {1, SDL_SCANCODE_A, 'A'},
        {1, SDL_SCANCODE_7, '7'},
        {1, SDL_SCANCODE_SEMICOLON, 0xC0},    // German "ö"
        {1, SDL_SCANCODE_APOSTROPHE, 0xDE},   // German "ä"
        {1, SDL_SCANCODE_LEFTBRACKET, 0xBA},  // German "ü"
        {0, SDL_SCANCODE_SEMICOLON, 0xBA},    // US ";"
        {0, SDL_SCANCODE_RETURN, 13},
        {1, SDL_SCANCODE_ESCAPE, 27},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(SDL_GetScancodeName(c.place) + std::string(c.layout == 0 ? " (us)" : " (de)"));
      Switch(c.layout);
      // SDL's symbol is the one of the layout of its start, whatever is in force now.
      EXPECT_EQ(CodeOf(machine, c.place, SDL_GetKeyFromScancode(c.place)), c.code);
    }
  }
}

}  // namespace
