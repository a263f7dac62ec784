// Windows virtual-key codes of SDL's keys. Every key gets one: the game sees each key press, and
// a key that Windows knows by no code of its own arrives as kNoVirtualKey.

#include <SDL.h>

#include "platform/host/sdl/sdl_host.h"

namespace host {
namespace {

// Windows' virtual-key codes other than the letters' (their capitals) and the digits'.
enum : std::uint16_t {
  VK_CANCEL = 0x03,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_CLEAR = 0x0C,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,  // Alt, and AltGr
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SELECT = 0x29,
  VK_EXECUTE = 0x2B,
  VK_SNAPSHOT = 0x2C,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_HELP = 0x2F,
  VK_LWIN = 0x5B,
  VK_RWIN = 0x5C,
  VK_APPS = 0x5D,
  VK_SLEEP = 0x5F,
  VK_NUMPAD0 = 0x60,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,
  VK_F13 = 0x7C,
  VK_NUMLOCK = 0x90,
  VK_OEM_NEC_EQUAL = 0x92,
  VK_SCROLL = 0x91,
  VK_BROWSER_BACK = 0xA6,
  VK_BROWSER_FORWARD = 0xA7,
  VK_BROWSER_REFRESH = 0xA8,
  VK_BROWSER_STOP = 0xA9,
  VK_BROWSER_SEARCH = 0xAA,
  VK_BROWSER_FAVORITES = 0xAB,
  VK_BROWSER_HOME = 0xAC,
  VK_VOLUME_MUTE = 0xAD,
  VK_VOLUME_DOWN = 0xAE,
  VK_VOLUME_UP = 0xAF,
  VK_MEDIA_NEXT_TRACK = 0xB0,
  VK_MEDIA_PREV_TRACK = 0xB1,
  VK_MEDIA_STOP = 0xB2,
  VK_MEDIA_PLAY_PAUSE = 0xB3,
  VK_LAUNCH_MAIL = 0xB4,
  VK_LAUNCH_MEDIA_SELECT = 0xB5,
  VK_LAUNCH_APP1 = 0xB6,
  VK_LAUNCH_APP2 = 0xB7,
  // The punctuation keys, named by what they type on a US and on a German layout.
  VK_OEM_1 = 0xBA,       // US ";:"   German "ü"
  VK_OEM_PLUS = 0xBB,    // US "=+"   German "+*~"
  VK_OEM_COMMA = 0xBC,   // ","
  VK_OEM_MINUS = 0xBD,   // "-"
  VK_OEM_PERIOD = 0xBE,  // "."
  VK_OEM_2 = 0xBF,       // US "/?"   German "#'"
  VK_OEM_3 = 0xC0,       // US "`~"   German "ö"
  VK_OEM_4 = 0xDB,       // US "[{"   German "ß?"
  VK_OEM_5 = 0xDC,       // US "\|"   German "^°"
  VK_OEM_6 = 0xDD,       // US "]}"   German "´`"
  VK_OEM_7 = 0xDE,       // US "'\""  German "ä"
  VK_OEM_102 = 0xE2,     // the extra key of a 102-key keyboard: German "<>|"
  VK_CRSEL = 0xF7,
  VK_EXSEL = 0xF8,
};

// The key's own code, or 0 when the key needs its place on the keyboard to be named.
std::uint16_t CodeOfSymbol(std::int32_t key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint16_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint16_t>('0' + (key - SDLK_0));
  // F11 too: the game sees it, whatever else the host does with it.
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<std::uint16_t>(VK_F1 + (key - SDLK_F1));
  if (key >= SDLK_F13 && key <= SDLK_F24) {
    return static_cast<std::uint16_t>(VK_F13 + (key - SDLK_F13));
  }
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
    return static_cast<std::uint16_t>(VK_NUMPAD0 + 1 + (key - SDLK_KP_1));
  }
  switch (key) {
    case SDLK_KP_0:
      return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDLK_KP_PLUS:
      return VK_ADD;
    case SDLK_KP_COMMA:
      return VK_SEPARATOR;
    case SDLK_KP_MINUS:
      return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
    case SDLK_KP_DECIMAL:
      return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
      return VK_DIVIDE;
    case SDLK_KP_EQUALS:
    case SDLK_KP_EQUALSAS400:
      return VK_OEM_NEC_EQUAL;
    case SDLK_CANCEL:
      return VK_CANCEL;
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
    case SDLK_KP_TAB:
      return VK_TAB;
    case SDLK_CLEAR:
    case SDLK_KP_CLEAR:
      return VK_CLEAR;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_MODE:  // AltGr where the layout makes it a key of its own
      return VK_MENU;
    case SDLK_PAUSE:
      return VK_PAUSE;
    case SDLK_CAPSLOCK:
      return VK_CAPITAL;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
    case SDLK_KP_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_SELECT:
      return VK_SELECT;
    case SDLK_EXECUTE:
      return VK_EXECUTE;
    case SDLK_PRINTSCREEN:
    case SDLK_SYSREQ:
      return VK_SNAPSHOT;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_HELP:
      return VK_HELP;
    case SDLK_LGUI:
      return VK_LWIN;
    case SDLK_RGUI:
      return VK_RWIN;
    case SDLK_APPLICATION:
    case SDLK_MENU:
      return VK_APPS;
    case SDLK_SLEEP:
      return VK_SLEEP;
    case SDLK_NUMLOCKCLEAR:
      return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
      return VK_SCROLL;
    case SDLK_AC_BACK:
      return VK_BROWSER_BACK;
    case SDLK_AC_FORWARD:
      return VK_BROWSER_FORWARD;
    case SDLK_AC_REFRESH:
      return VK_BROWSER_REFRESH;
    case SDLK_AC_STOP:
    case SDLK_STOP:
      return VK_BROWSER_STOP;
    case SDLK_AC_SEARCH:
      return VK_BROWSER_SEARCH;
    case SDLK_AC_BOOKMARKS:
      return VK_BROWSER_FAVORITES;
    case SDLK_AC_HOME:
      return VK_BROWSER_HOME;
    case SDLK_MUTE:
    case SDLK_AUDIOMUTE:
      return VK_VOLUME_MUTE;
    case SDLK_VOLUMEDOWN:
      return VK_VOLUME_DOWN;
    case SDLK_VOLUMEUP:
      return VK_VOLUME_UP;
    case SDLK_AUDIONEXT:
      return VK_MEDIA_NEXT_TRACK;
    case SDLK_AUDIOPREV:
      return VK_MEDIA_PREV_TRACK;
    case SDLK_AUDIOSTOP:
      return VK_MEDIA_STOP;
    case SDLK_AUDIOPLAY:
      return VK_MEDIA_PLAY_PAUSE;
    case SDLK_MAIL:
      return VK_LAUNCH_MAIL;
    case SDLK_MEDIASELECT:
      return VK_LAUNCH_MEDIA_SELECT;
    case SDLK_COMPUTER:
      return VK_LAUNCH_APP1;
    case SDLK_CALCULATOR:
      return VK_LAUNCH_APP2;
    case SDLK_CRSEL:
      return VK_CRSEL;
    case SDLK_EXSEL:
      return VK_EXSEL;
    // Punctuation, by the character the key types on the layout in use.
    case ';':
    case ':':
    case 0xFC:  // ü
      return VK_OEM_1;
    case '=':
    case '+':
      return VK_OEM_PLUS;
    case ',':
      return VK_OEM_COMMA;
    case '-':
      return VK_OEM_MINUS;
    case '.':
      return VK_OEM_PERIOD;
    case '/':
    case '#':
      return VK_OEM_2;
    case '`':
    case 0xF6:  // ö
      return VK_OEM_3;
    case '[':
    case 0xDF:  // ß
      return VK_OEM_4;
    case '\\':
    case '^':
      return VK_OEM_5;
    case ']':
    case 0xB4:  // ´
      return VK_OEM_6;
    case '\'':
    case 0xE4:  // ä
      return VK_OEM_7;
    case '<':
    case '>':
    case '|':
      return VK_OEM_102;
    default:
      return 0;
  }
}

}  // namespace

std::uint16_t VirtualKeyFromSdl(std::int32_t key, std::int32_t scancode) {
  // The extra key between the left Shift and Z has a code of its own, whatever it types.
  if (scancode == SDL_SCANCODE_NONUSBACKSLASH) return VK_OEM_102;
  if (const std::uint16_t code = CodeOfSymbol(key)) return code;
  // A key that types a character named above by no code: the letter and digit keys of a layout
  // with other letters (Cyrillic, Greek) or with other characters on the digit row (French) are
  // named by their place, as Windows names them.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return static_cast<std::uint16_t>('A' + (scancode - SDL_SCANCODE_A));
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return static_cast<std::uint16_t>('1' + (scancode - SDL_SCANCODE_1));
  }
  if (scancode == SDL_SCANCODE_0) return '0';
  return kNoVirtualKey;
}

}  // namespace host
