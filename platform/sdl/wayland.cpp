// The only file that speaks libwayland: it watches the compositor connection.
// Compiled only where SDL was built with Wayland.
#include "platform/sdl/wayland.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/i18n.h"

namespace pukonbo::wayland {
namespace {

std::thread watcher;
int stop_pipe[2] = {-1, -1};  // written to once, when the game closes

// The connection as the kernel knows it: a descriptor number can be closed
// and reused for another file, and a hang-up there is not ours.
bool SameFile(int fd, const struct stat& known) {
  struct stat now;
  return fstat(fd, &now) == 0 && now.st_dev == known.st_dev && now.st_ino == known.st_ino;
}

void Watch(int fd, struct stat known, void (*save)()) {
  // Signals are the main thread's to take; a poll they interrupt is only
  // started again.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  pollfd watched[2] = {{fd, 0, 0}, {stop_pipe[0], POLLIN, 0}};
  for (;;) {
    if (poll(watched, 2, -1) < 0) continue;  // EINTR or EAGAIN: nothing happened
    const short seen = watched[0].revents;
    if (seen & POLLNVAL) return;  // closed under us: no longer ours to watch
    // A hang-up first: SDL may have seen it too and ended the game as if
    // closed, and the game then stops this watch; it is still a lost display.
    if ((seen & (POLLHUP | POLLERR)) && SameFile(fd, known)) break;
    if (watched[1].revents) return;  // the game is closing
    if (seen) return;                // not our connection any more
  }
  if (save) save();
  std::fprintf(stderr, "pukonbo: %s\n", Tr("lost the connection to the display"));
  std::_Exit(1);
}

}  // namespace

// When the compositor goes away, SDL 2.26 with libdecor can hang in its event
// dispatch for ever instead of reporting it. A thread blocked in poll() on the
// connection, asking for no event, wakes only when it hangs up: it costs
// nothing until then, and then ends the game in our words, as Xlib's lost
// display does on X11.
void WatchDisplay(SDL_Window* window, void (*save)()) {
  if (watcher.joinable()) return;  // one connection, one watcher
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  const int fd = wl_display_get_fd(info.info.wl.display);
  struct stat known;
  if (fstat(fd, &known) != 0 || pipe(stop_pipe) != 0) return;
  fcntl(stop_pipe[0], F_SETFD, FD_CLOEXEC);
  fcntl(stop_pipe[1], F_SETFD, FD_CLOEXEC);
  watcher = std::thread(Watch, fd, known, save);
}

void StopWatching() {
  if (!watcher.joinable()) return;
  const char stop = 1;
  while (write(stop_pipe[1], &stop, 1) < 0 && errno == EINTR) {
  }
  watcher.join();
  close(stop_pipe[0]);
  close(stop_pipe[1]);
  stop_pipe[0] = stop_pipe[1] = -1;
}

// What SDL's own wait does on Wayland, without its polling of the pads:
// events already read come first, then the socket. The read is only
// announced, never done: SDL reads and dispatches when it next pumps.
bool WaitForInput(SDL_Window* window, long long ns) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  wl_display* display = info.info.wl.display;
  if (wl_display_prepare_read(display) != 0) return true;  // events queued
  wl_display_flush(display);
  pollfd connection{wl_display_get_fd(display), POLLIN, 0};
  const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  ppoll(&connection, 1, &timeout, nullptr);
  wl_display_cancel_read(display);
  return true;
}

}  // namespace pukonbo::wayland
