// The only file that speaks libwayland: it watches the compositor connection.
// Compiled only where SDL was built with Wayland.
#include "platform/sdl/wayland.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <wayland-client-core.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace pukonbo::wayland {

// When the compositor goes away, SDL 2.26 with libdecor can hang in its event
// dispatch for ever instead of reporting it. A thread blocked in poll() on the
// connection, asking for no event, wakes only when it hangs up: it costs
// nothing until then, and then ends the game in our words, as Xlib's lost
// display does on X11.
void WatchDisplay(SDL_Window* window) {
  static bool watching = false;  // one connection, one watcher, however many windows
  if (watching) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  const int fd = wl_display_get_fd(info.info.wl.display);
  watching = true;
  std::thread([fd] {
    pollfd watched{fd, 0, 0};
    while (poll(&watched, 1, -1) < 0 || !(watched.revents & (POLLHUP | POLLERR))) {
    }
    std::fputs("pukonbo: lost the connection to the display\n", stderr);
    std::_Exit(1);
  }).detach();
}

}  // namespace pukonbo::wayland
