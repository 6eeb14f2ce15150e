// The libwayland share of the desktop on Linux and the BSDs, called by
// unix.cpp. Built only where SDL speaks Wayland; elsewhere a neutral no-op.
#pragma once

struct SDL_Window;

namespace pukonbo::wayland {

#if PUKONBO_WAYLAND
// On a Wayland window: save, our line and status 1 when the compositor goes
// away. save runs on the watching thread.
void WatchDisplay(SDL_Window* window, void (*save)());
// Before SDL closes the connection: the watching thread ends and is joined.
void StopWatching();
// On a Wayland window: sleeps until the connection has an event or ns have
// passed, and says true; false elsewhere, having waited for nothing.
bool WaitForInput(SDL_Window* window, long long ns);
#else
inline void WatchDisplay(SDL_Window*, void (*)()) {}
inline void StopWatching() {}
inline bool WaitForInput(SDL_Window*, long long) { return false; }
#endif

}  // namespace pukonbo::wayland
