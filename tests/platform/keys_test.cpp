// Keys of the real keyboard become the Windows virtual-key codes the game compares with.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "platform/host/sdl_host.h"

namespace {

TEST(KeyMappingTest, KeysBecomeWindowsVirtualKeyCodes) {
  const struct {
    SDL_Keycode key;
    int code;
  } cases[] = {
      {SDLK_a, 65},        {SDLK_z, 90},      {SDLK_0, 48},      {SDLK_9, 57},
      {SDLK_KP_0, 96},     {SDLK_KP_9, 105},  {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13},
      {SDLK_BACKSPACE, 8}, {SDLK_ESCAPE, 27}, {SDLK_LEFT, 37},   {SDLK_UP, 38},
      {SDLK_RIGHT, 39},    {SDLK_DOWN, 40},   {SDLK_F1, 112},    {SDLK_F12, 123},
      {SDLK_LSHIFT, 16},   {SDLK_SPACE, 32},  {SDLK_DELETE, 46}, {SDLK_TAB, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::VirtualKeyFromSdl(c.key), c.code) << c.key;
  }
}

TEST(KeyMappingTest, KeysWithoutACodeGiveNothing) {
  EXPECT_EQ(host::VirtualKeyFromSdl(0xE4), 0);  // a key that types "ä"
  EXPECT_EQ(host::VirtualKeyFromSdl(SDLK_UNKNOWN), 0);
}

}  // namespace
