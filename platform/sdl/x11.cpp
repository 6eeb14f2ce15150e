// The only file that speaks Xlib: window-manager hints, X error handling and
// the screen's density. Compiled only where SDL was built with X11.
#include "platform/sdl/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>

#include "platform/i18n.h"
#include "platform/sdl/fit.h"

namespace pukonbo::x11 {
namespace {

bool Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

void (*save_before_exit)() = nullptr;

// Xlib ends the process on a lost display with a message of its own; say it
// in our words, once what must not be lost is saved. It must not return
// (Xlib would exit), and _Exit skips the exit handlers, which would talk to
// the dead connection again.
int LostDisplay(Display*) {
  if (save_before_exit) save_before_exit();
  std::fprintf(stderr, "pukonbo: %s\n", Tr("lost the connection to the display"));
  std::_Exit(1);
}

// SDL wakes a waiting event loop by sending an event to the window over a
// second connection; when the window has just been closed the server answers
// that send with BadWindow, which Xlib's handler would turn into exit(1).
// That one error is harmless; every other goes on to the previous handler.
XErrorHandler previous_handler = nullptr;
int IgnoreLateWakeups(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_handler ? previous_handler(display, error) : 0;
}

}  // namespace

// Installed first, so that SDL's own handler, and its restoring of the
// previous one when it closes the display, hand errors on to this one.
void InstallErrorHandler() { previous_handler = XSetErrorHandler(IgnoreLateWakeups); }

void DressFrame(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!Info(window, info)) return;
  // Only a close box: the window has a fixed size and nothing to minimize or
  // maximize. X11 window managers read this from the Motif hints.
  Display* display = info.info.x11.display;
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  enum : unsigned long { kFunctions = 1, kDecorations = 2, kMove = 4, kClose = 32 };
  enum : unsigned long { kBorder = 2, kTitle = 8, kMenu = 16 };
  const unsigned long hints[5] = {kFunctions | kDecorations, kMove | kClose,
                                  kBorder | kTitle | kMenu, 0, 0};
  XChangeProperty(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
}

void WatchDisplay(SDL_Window* window, void (*save)()) {
  SDL_SysWMinfo info;
  if (!Info(window, info)) return;
  save_before_exit = save;
  XSetIOErrorHandler(LostDisplay);
}

// X11 does not scale windows for us: on a dense screen take a whole factor
// of the standard 96 dpi, as long as the window still fits. The desktop's
// Xft.dpi setting says how dense the screen is; the monitor's size is the
// fallback.
int ScaleFactor(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!Info(window, info)) return 1;
  float dpi = 0;
  if (const char* xft = XGetDefault(info.info.x11.display, "Xft", "dpi"))
    dpi = std::strtof(xft, nullptr);
  const int display = SDL_GetWindowDisplayIndex(window);
  if (dpi <= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0) return 1;
  SDL_Rect usable;
  if (dpi <= 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return 1;
  return DesktopFactor(dpi, usable.w, usable.h);
}

// What SDL's own wait does on X11, without its polling of the pads: events
// Xlib has already read come first, then the socket.
bool WaitForInput(SDL_Window* window, long long ns) {
  SDL_SysWMinfo info;
  if (!Info(window, info)) return false;
  Display* display = info.info.x11.display;
  if (XEventsQueued(display, QueuedAfterFlush) > 0) return true;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  ppoll(&connection, 1, &timeout, nullptr);
  return true;
}

}  // namespace pukonbo::x11
