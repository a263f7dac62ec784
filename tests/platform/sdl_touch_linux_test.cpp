// Taps on a touch screen reach the game as one left press each, at the frame pixel under the
// finger, through the SDL host's own event queue (SDL's dummy display, so no screen is needed).

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/host/sdl/sdl_host.h"
#include "tests/platform/dummy_display.h"

namespace {

class TouchTest : public DummyDisplayTest {
 protected:
  void SetUp() override {
    DummyDisplayTest::SetUp();
    SDL_GetWindowSize(SDL_GetWindowFromID(1), &width_, &height_);
    ASSERT_GT(width_, 0);
  }

  static void Finger(float x, float y, SDL_TouchID touch = 7) {
    SDL_Event event{};
    event.type = SDL_FINGERDOWN;
    event.tfinger.touchId = touch;
    event.tfinger.fingerId = 1;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.windowID = 1;
    SDL_PushEvent(&event);
  }
  // The left press SDL itself may make of a touch for programs that know only the mouse.
  static void MousePress(int x, int y, Uint32 which) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.which = which;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.x = x;
    event.button.y = y;
    event.button.windowID = 1;
    SDL_PushEvent(&event);
  }
  // The next press in the queue (waiting for it at most a few seconds), or nothing.
  std::optional<host::Event> NextPress() {
    while (const std::optional<host::Event> event = machine_.WaitEvent(5000)) {
      if (event->kind == host::EventKind::MouseDown) return event;
    }
    return std::nullopt;
  }
  // A click of the real mouse at the window's pixel (1, 1): queued after the events under test,
  // its press is the next one only when they gave no further press.
  void ExpectNothingMoreBeforeAMarker() {
    MousePress(1, 1, 0);
    const std::optional<host::Event> press = NextPress();
    ASSERT_TRUE(press.has_value());
    EXPECT_EQ(press->x, 1 * 800 / width_);
    EXPECT_EQ(press->y, 1 * 600 / height_);
  }

  int width_ = 0;
  int height_ = 0;
};

TEST_F(TouchTest, ATapIsOneLeftPressAtItsFramePixel) {
  const struct {
    float x, y;
    int frame_x, frame_y;
  } cases[] = {
      {0.5f, 0.5f, 400, 300},
      {0.0f, 0.0f, 0, 0},
      {0.25f, 0.75f, 200, 450},
  };
  for (const auto& c : cases) {
    // The press SDL may make of the same touch for programs that know only the mouse comes
    // first, at another point: it must not count.
    MousePress(width_ - 2, height_ - 2, SDL_TOUCH_MOUSEID);
    Finger(c.x, c.y);
    const std::optional<host::Event> press = NextPress();
    ASSERT_TRUE(press.has_value()) << c.x << "," << c.y;
    EXPECT_EQ(press->button, host::MouseButton::Left);
    EXPECT_EQ(press->x, c.frame_x);
    EXPECT_EQ(press->y, c.frame_y);
    ExpectNothingMoreBeforeAMarker();
  }
}

TEST_F(TouchTest, AMouseClickIsOnePressAndNeverAlsoATouch) {
  MousePress(400, 300, 0);
  // The touch SDL may make of a mouse press carries the mouse's own touch id.
  Finger(0.5f, 0.5f, SDL_MOUSE_TOUCHID);
  const std::optional<host::Event> press = NextPress();
  ASSERT_TRUE(press.has_value());
  EXPECT_EQ(press->x, 400 * 800 / width_);
  EXPECT_EQ(press->y, 300 * 600 / height_);
  ExpectNothingMoreBeforeAMarker();
}

}  // namespace
