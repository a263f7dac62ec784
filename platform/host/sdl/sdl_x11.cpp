// What the SDL host needs of the X server directly: a word on an error SDL's own messages can
// cause when the window goes, asking for the window's map without waiting for it, what a key
// types in the keyboard layout in force, and the screen as it is now.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <array>
#include <cstring>

#include "platform/host/sdl/sdl_host.h"

namespace host {
namespace {

XErrorHandler previous_handler = nullptr;

// SDL wakes its waiting event loop with a message to its newest window (a message box while one
// is open), sent over a second connection to the X server whenever an event is added while the
// loop waits: by another thread, and by the loop itself as it turns the X event that woke it into
// SDL's. When that window goes right after (the key that woke the loop closed the box, or ended
// the game), the message can reach the server after the window is gone, since the server serves
// the two connections in no set order; the error comes back on the second connection at its next
// use, or when SDL closes it as it ends. Xlib's default handler would print it and end the
// program with status 1. Such a message has nobody left to wake: it is let go. Every other error
// goes to the handler that was there before.
//
// The handler is installed before SDL starts: SDL puts its own in front of it (and hands on to
// it), and when it ends it puts back the one it found, ours, before it closes the second
// connection, where an error still on its way would otherwise meet Xlib's default handler.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

}  // namespace

void TolerateLateWakeUps() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  previous_handler = XSetErrorHandler(OnXError);
}

bool RequestMap(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  XMapRaised(info.info.x11.display, info.info.x11.window);
  XFlush(info.info.x11.display);
  return true;
}

namespace {

// The keys whose meaning a layout decides, by their place: SDL's scancode and the key's name in
// the X server's keyboard description (XKB), which names every key by its place.
struct KeyPlace {
  SDL_Scancode scancode;
  const char* name;
};
constexpr KeyPlace kKeyPlaces[] = {
    {SDL_SCANCODE_GRAVE, "TLDE"},
    {SDL_SCANCODE_1, "AE01"},
    {SDL_SCANCODE_2, "AE02"},
    {SDL_SCANCODE_3, "AE03"},
    {SDL_SCANCODE_4, "AE04"},
    {SDL_SCANCODE_5, "AE05"},
    {SDL_SCANCODE_6, "AE06"},
    {SDL_SCANCODE_7, "AE07"},
    {SDL_SCANCODE_8, "AE08"},
    {SDL_SCANCODE_9, "AE09"},
    {SDL_SCANCODE_0, "AE10"},
    {SDL_SCANCODE_MINUS, "AE11"},
    {SDL_SCANCODE_EQUALS, "AE12"},
    {SDL_SCANCODE_Q, "AD01"},
    {SDL_SCANCODE_W, "AD02"},
    {SDL_SCANCODE_E, "AD03"},
    {SDL_SCANCODE_R, "AD04"},
    {SDL_SCANCODE_T, "AD05"},
    {SDL_SCANCODE_Y, "AD06"},
    {SDL_SCANCODE_U, "AD07"},
    {SDL_SCANCODE_I, "AD08"},
    {SDL_SCANCODE_O, "AD09"},
    {SDL_SCANCODE_P, "AD10"},
    {SDL_SCANCODE_LEFTBRACKET, "AD11"},
    {SDL_SCANCODE_RIGHTBRACKET, "AD12"},
    {SDL_SCANCODE_A, "AC01"},
    {SDL_SCANCODE_S, "AC02"},
    {SDL_SCANCODE_D, "AC03"},
    {SDL_SCANCODE_F, "AC04"},
    {SDL_SCANCODE_G, "AC05"},
    {SDL_SCANCODE_H, "AC06"},
    {SDL_SCANCODE_J, "AC07"},
    {SDL_SCANCODE_K, "AC08"},
    {SDL_SCANCODE_L, "AC09"},
    {SDL_SCANCODE_SEMICOLON, "AC10"},
    {SDL_SCANCODE_APOSTROPHE, "AC11"},
    {SDL_SCANCODE_BACKSLASH, "BKSL"},
    {SDL_SCANCODE_NONUSHASH, "AC12"},
    {SDL_SCANCODE_Z, "AB01"},
    {SDL_SCANCODE_X, "AB02"},
    {SDL_SCANCODE_C, "AB03"},
    {SDL_SCANCODE_V, "AB04"},
    {SDL_SCANCODE_B, "AB05"},
    {SDL_SCANCODE_N, "AB06"},
    {SDL_SCANCODE_M, "AB07"},
    {SDL_SCANCODE_COMMA, "AB08"},
    {SDL_SCANCODE_PERIOD, "AB09"},
    {SDL_SCANCODE_SLASH, "AB10"},
};

// The X server's key code at each of SDL's places (0: none), read once from the server.
struct KeyCodes {
  Display* display = nullptr;  // the connection they were read on
  std::array<unsigned char, SDL_NUM_SCANCODES> at{};
};
KeyCodes key_codes;

bool ReadKeyCodes(Display* display) {
  key_codes = KeyCodes{};
  int opcode = 0;
  int event = 0;
  int error = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) return false;
  XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (keyboard == nullptr) return false;
  if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr &&
      keyboard->names->keys != nullptr) {
    for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
      const char* name = keyboard->names->keys[code].name;
      for (const KeyPlace& place : kKeyPlaces) {
        if (std::strncmp(name, place.name, XkbKeyNameLength) == 0) {
          key_codes.at[place.scancode] = static_cast<unsigned char>(code);
        }
      }
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
  key_codes.display = display;
  return true;
}

// An X key symbol as SDL names what a key types: the character in lower case.
std::int32_t SymbolOf(KeySym symbol) {
  if (symbol == NoSymbol) return 0;
  // Latin-1 is its own code; Unicode key symbols carry theirs.
  if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF)) {
    KeySym lower = 0;
    KeySym upper = 0;
    XConvertCase(symbol, &lower, &upper);
    return static_cast<std::int32_t>(lower);
  }
  if (symbol >= 0x01000100 && symbol <= 0x0110FFFF) {
    KeySym lower = 0;
    KeySym upper = 0;
    XConvertCase(symbol, &lower, &upper);
    return static_cast<std::int32_t>(lower - 0x01000000);
  }
  // The characters of other scripts (Latin-2, Cyrillic, Greek, ...) below the keyboard's own
  // symbols (dead keys, modifiers, function keys: 0xFE00 on).
  if (symbol < 0xFE00) return kUnknownCharacter;
  return 0;
}

}  // namespace

void ForgetKeyPlaces() {
  key_codes = KeyCodes{};
}

std::int32_t LayoutSymbol(SDL_Window* window, std::int32_t sdl_scancode) {
  if (window == nullptr || sdl_scancode <= 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  Display* display = info.info.x11.display;
  if (key_codes.display != display && !ReadKeyCodes(display)) return 0;
  const unsigned char code = key_codes.at[static_cast<std::size_t>(sdl_scancode)];
  if (code == 0) return 0;
  XkbStateRec state{};
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return 0;
  // The key's first level (no Shift) in the layout in force: a letter key gives its letter.
  return SymbolOf(XkbKeycodeToKeysym(display, code, state.group, 0));
}

namespace {

// The X server's display and the window's own X window, when the window is on an X server.
bool X11Window(SDL_Window* window, Display** display, Window* x_window) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  *display = info.info.x11.display;
  *x_window = info.info.x11.window;
  return true;
}

// The first event code of the RandR extension on the display, or -1 without it.
int randr_events = -1;
Display* randr_display = nullptr;

}  // namespace

void HearScreenChanges(SDL_Window* window) {
  Display* display = nullptr;
  Window x_window = 0;
  if (!X11Window(window, &display, &x_window)) return;
  int errors = 0;
  if (!XRRQueryExtension(display, &randr_events, &errors)) {
    randr_events = -1;
    return;
  }
  randr_display = display;
  // SDL hears of outputs itself on the same root window: its wish is kept beside ours.
  XRRSelectInput(display, DefaultRootWindow(display),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

bool IsScreenChange(const void* sdl_syswm_msg) {
  const auto* msg = static_cast<const SDL_SysWMmsg*>(sdl_syswm_msg);
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11 || randr_events < 0) return false;
  XEvent event = msg->msg.x11.event;
  if (event.type == randr_events + RRScreenChangeNotify) {
    // Xlib's own idea of the screen's size follows.
    XRRUpdateConfiguration(&event);
    return true;
  }
  return event.type == randr_events + RRNotify;
}

bool CurrentMonitor(SDL_Window* window, int* x, int* y, int* w, int* h) {
  Display* display = nullptr;
  Window x_window = 0;
  if (!X11Window(window, &display, &x_window)) return false;
  const Window root = DefaultRootWindow(display);
  // The window's middle on the screen.
  int middle_x = 0;
  int middle_y = 0;
  XWindowAttributes attributes{};
  Window child = 0;
  if (XGetWindowAttributes(display, x_window, &attributes) != 0) {
    XTranslateCoordinates(display, x_window, root, attributes.width / 2, attributes.height / 2,
                          &middle_x, &middle_y, &child);
  }
  int count = 0;
  XRRMonitorInfo* monitors = randr_events >= 0 && randr_display == display
                                 ? XRRGetMonitors(display, root, True, &count)
                                 : nullptr;
  if (monitors != nullptr && count > 0) {
    int chosen = 0;
    for (int i = 0; i < count; ++i) {
      const XRRMonitorInfo& m = monitors[i];
      if (middle_x >= m.x && middle_x < m.x + m.width && middle_y >= m.y &&
          middle_y < m.y + m.height) {
        chosen = i;
        break;
      }
    }
    *x = monitors[chosen].x;
    *y = monitors[chosen].y;
    *w = monitors[chosen].width;
    *h = monitors[chosen].height;
    XRRFreeMonitors(monitors);
    return *w > 0 && *h > 0;
  }
  if (monitors != nullptr) XRRFreeMonitors(monitors);
  // Without RandR: the whole screen.
  XWindowAttributes screen{};
  if (XGetWindowAttributes(display, root, &screen) == 0) return false;
  *x = 0;
  *y = 0;
  *w = screen.width;
  *h = screen.height;
  return *w > 0 && *h > 0;
}

void PlaceWindow(SDL_Window* window, int x, int y, int w, int h) {
  Display* display = nullptr;
  Window x_window = 0;
  if (!X11Window(window, &display, &x_window)) return;
  XMoveResizeWindow(display, x_window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFlush(display);
}

}  // namespace host
