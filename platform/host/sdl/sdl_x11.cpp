// What the SDL host needs of the X server directly: a word on an error SDL's own messages can
// cause when the window goes, and asking for the window's map without waiting for it.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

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

}  // namespace host
