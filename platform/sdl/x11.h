// The Xlib share of the desktop on Linux and the BSDs, called by unix.cpp.
// Built only where SDL speaks X11; elsewhere these are the neutral no-ops
// below, and the game runs on Wayland alone.
#pragma once

struct SDL_Window;

namespace pukonbo::x11 {

#if PUKONBO_X11
// Before SDL_Init: our handler for the one harmless X error SDL causes.
void InstallErrorHandler();
// Only a close box (Motif hints).
void DressFrame(SDL_Window* window);
// On an X11 window: save, our line and status 1 when the display is lost.
void WatchDisplay(SDL_Window* window, void (*save)());
// The desktop's Xft.dpi as a whole factor of 96 dpi, if the window still fits.
int ScaleFactor(SDL_Window* window);
// On an X11 window: sleeps until the connection has an event or ns have
// passed, and says true; false elsewhere, having waited for nothing.
bool WaitForInput(SDL_Window* window, long long ns);
#else
inline void InstallErrorHandler() {}
inline void DressFrame(SDL_Window*) {}
inline void WatchDisplay(SDL_Window*, void (*)()) {}
inline int ScaleFactor(SDL_Window*) { return 1; }
inline bool WaitForInput(SDL_Window*, long long) { return false; }
#endif

}  // namespace pukonbo::x11
