// The libwayland share of the desktop on Linux and the BSDs, called by
// unix.cpp. Built only where SDL speaks Wayland; elsewhere a neutral no-op.
#pragma once

struct SDL_Window;

namespace pukonbo::wayland {

#if PUKONBO_WAYLAND
// On a Wayland window: our line and status 1 when the compositor goes away.
void WatchDisplay(SDL_Window* window);
#else
inline void WatchDisplay(SDL_Window*) {}
#endif

}  // namespace pukonbo::wayland
