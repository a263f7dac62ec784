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

// SDL wakes its waiting event loop with a message to the window, sent over a second connection
// to the X server. One sent while the window goes away on the main connection can reach the
// server after the window is gone; Xlib's default handler would end the program for it, with
// status 1, on its way out after ENDE. Such a message has nobody left to wake: it is let go.
// Every other error goes to the handler that was there before.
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
