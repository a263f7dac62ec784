// Keys of the real keyboard become the Windows virtual-key codes the game compares with.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "platform/host/sdl/sdl_host.h"

namespace {

TEST(KeyMappingTest, KeysBecomeWindowsVirtualKeyCodes) {
  const struct {
    SDL_Keycode key;
    SDL_Scancode place;
    int code;
  } cases[] = {
      // Letters, digits and the keys the game acts on.
      {SDLK_a, SDL_SCANCODE_A, 65},
      {SDLK_z, SDL_SCANCODE_Y, 90},  // German layout: Z where US has Y
      {SDLK_0, SDL_SCANCODE_0, 48},
      {SDLK_9, SDL_SCANCODE_9, 57},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
      // Keypad, cursor and editing keys.
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, 97},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
      {SDLK_KP_COMMA, SDL_SCANCODE_KP_COMMA, 0x6C},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
      {SDLK_TAB, SDL_SCANCODE_TAB, 9},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      // Function keys; F11 keeps its code.
      {SDLK_F1, SDL_SCANCODE_F1, 112},
      {SDLK_F11, SDL_SCANCODE_F11, 122},
      {SDLK_F12, SDL_SCANCODE_F12, 123},
      {SDLK_F13, SDL_SCANCODE_F13, 124},
      {SDLK_F24, SDL_SCANCODE_F24, 135},
      // Modifiers, AltGr, system keys.
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
      {SDLK_RALT, SDL_SCANCODE_RALT, 18},
      {SDLK_MODE, SDL_SCANCODE_MODE, 18},
      {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0x2C},
      {SDLK_LGUI, SDL_SCANCODE_LGUI, 0x5B},
      {SDLK_RGUI, SDL_SCANCODE_RGUI, 0x5C},
      {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0x5D},
      {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0xAF},
      // Punctuation on a US layout.
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0xBB},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
      {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0xBE},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, 0xBF},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0xC0},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0xDB},
      {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0xDC},
      {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0xDD},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
      {SDLK_BACKSLASH, SDL_SCANCODE_NONUSBACKSLASH, 0xE2},  // the 102nd key
      // The same places on a German layout.
      {0xFC, SDL_SCANCODE_LEFTBRACKET, 0xBA},  // ü
      {SDLK_PLUS, SDL_SCANCODE_RIGHTBRACKET, 0xBB},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},
      {SDLK_MINUS, SDL_SCANCODE_SLASH, 0xBD},
      {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0xBE},
      {SDLK_HASH, SDL_SCANCODE_NONUSHASH, 0xBF},
      {0xF6, SDL_SCANCODE_SEMICOLON, 0xC0},  // ö
      {0xDF, SDL_SCANCODE_MINUS, 0xDB},      // ß
      {SDLK_CARET, SDL_SCANCODE_GRAVE, 0xDC},
      {0xB4, SDL_SCANCODE_EQUALS, 0xDD},      // ´
      {0xE4, SDL_SCANCODE_APOSTROPHE, 0xDE},  // ä
      {SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
      // Letters and digits of other layouts by their place: Cyrillic, French digit row.
      {0x444, SDL_SCANCODE_A, 65},  // ф
      {0xE9, SDL_SCANCODE_2, 50},   // é
      {SDLK_AMPERSAND, SDL_SCANCODE_1, 49},
      // Nothing known of the key at all.
      {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0xFF},
      {0x20AC, SDL_SCANCODE_UNKNOWN, 0xFF},  // €
      {SDLK_POWER, SDL_SCANCODE_POWER, 0xFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::VirtualKeyFromSdl(c.key, c.place), c.code)
        << "key " << c.key << " at " << c.place;
  }
}

// Every key reaches the game, and only the keys meant for it type a letter or a digit or act as
// Enter, Backspace or Escape: whatever else a keyboard has, on its own place or typing any
// character, gets a code the name entry treats as "another key".
TEST(KeyMappingTest, NoKeyIsDroppedAndNoOtherKeyPosesAsANameKey) {
  const auto acts_in_name_entry = [](int code) {
    return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || code == 13 ||
           code == 8 || code == 27;
  };
  for (int place = 0; place < SDL_NUM_SCANCODES; ++place) {
    const auto scancode = static_cast<SDL_Scancode>(place);
    const int code = host::VirtualKeyFromSdl(SDL_SCANCODE_TO_KEYCODE(scancode), place);
    EXPECT_NE(code, 0) << "scancode " << place;
    const bool letter_or_digit_place =
        (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_0) || place == SDL_SCANCODE_RETURN ||
        place == SDL_SCANCODE_KP_ENTER || place == SDL_SCANCODE_BACKSPACE ||
        place == SDL_SCANCODE_ESCAPE || place == SDL_SCANCODE_RETURN2;
    if (!letter_or_digit_place) {
      EXPECT_FALSE(acts_in_name_entry(code)) << "scancode " << place;
    }
  }
  for (int character = 1; character < 0x3000; ++character) {
    const int code = host::VirtualKeyFromSdl(character, SDL_SCANCODE_UNKNOWN);
    EXPECT_NE(code, 0) << "character " << character;
    const bool name_character = (character >= 'a' && character <= 'z') ||
                                (character >= '0' && character <= '9') || character == '\r' ||
                                character == '\b' || character == 27;
    if (!name_character) {
      EXPECT_FALSE(acts_in_name_entry(code)) << "character " << character;
    }
  }
}

}  // namespace
