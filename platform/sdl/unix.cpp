// The OS share on Linux and the BSDs: an X11 or a Wayland display. The
// Xlib matters are x11.cpp's, the libwayland ones wayland.cpp's.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include "platform/i18n.h"
#include "platform/sdl/os.h"
#include "platform/sdl/wayland.h"
#include "platform/sdl/x11.h"

namespace pukonbo::os {
namespace {

const char* Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The signals that end a program from outside reach the game as the close
// box does, so that it ends the ordinary way and its recording is closed
// whole. A handler may do little: it writes the signal's number into a pipe,
// and a thread that reads it posts SDL_QUIT, which wakes the loop wherever
// it waits. A zero byte stops that thread. The pipe stays open for good, as
// a late signal may still write to it. A second signal ends the game at
// once, with the default action, even one stuck outside its loop (opening a
// FIFO nobody reads); but one within 100 ms of the first is the same request
// sent twice (timeout(1) signals the program and then its process group),
// which must not cut short the orderly end that saves the recording.
int signal_pipe[2] = {-1, -1};
std::thread signal_reader;
constexpr int kEndSignals[] = {SIGHUP, SIGINT, SIGTERM};
bool caught[std::size(kEndSignals)] = {};  // set before any handler runs

// When the first end signal came; only the handler touches it, but a
// handler may run in any thread, two at once.
std::atomic<long long> first_signal_ns{-1};
static_assert(std::atomic<long long>::is_always_lock_free, "a signal handler may use no lock");

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a signal handler
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void OnEndSignal(int number) {
  const int saved = errno;
  const long long now = MonotonicNs();
  long long first = -1;
  if (first_signal_ns.compare_exchange_strong(first, now)) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t ignored = write(signal_pipe[1], &byte, 1);
  } else if (now - first >= 100000000LL) {
    // Delivered, with its default action, as soon as this handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    raise(number);
  }
  errno = saved;
}

void ReadSignals() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    char byte = 0;
    const ssize_t n = read(signal_pipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == 0) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
}

void CatchEndSignals() {
  if (signal_reader.joinable() || pipe(signal_pipe) != 0) return;
  for (int fd : signal_pipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(signal_pipe[1], F_SETFL, O_NONBLOCK);
  signal_reader = std::thread(ReadSignals);
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  // One end signal at a time in the handler, so it alone keeps its stamp.
  sigemptyset(&action.sa_mask);
  for (int number : kEndSignals) sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESTART;
  // A signal ignored when the game started (nohup, a background job) stays so.
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    struct sigaction before {};
    if (sigaction(kEndSignals[i], nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    caught[i] = true;
  }
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    if (caught[i]) sigaction(kEndSignals[i], &action, nullptr);
  }
}

}  // namespace

bool PrepareVideo(std::string& error) {
  // Without a display SDL falls back to drivers that draw nowhere; say so
  // instead of playing a game nobody can see. SDL_VIDEODRIVER still chooses.
  if (Set("SDL_VIDEODRIVER")) {
    x11::InstallErrorHandler();
    return true;
  }
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    error = Tr("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    return false;
  }
  // One driver per display that is set, so that a failed connection is one
  // clear line, not every driver's complaint. With both, SDL prefers X11.
  if (!Set("WAYLAND_DISPLAY")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  } else if (!Set("DISPLAY") || !PUKONBO_X11) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  }
  // libwayland finds a named display only under XDG_RUNTIME_DIR, and
  // complains in a line of its own when that is missing.
  const char* wayland = Set("WAYLAND_DISPLAY");
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (wayland && *wayland != '/' && !Set("XDG_RUNTIME_DIR") && hint &&
      std::string_view(hint) == "wayland") {
    error = Tr("XDG_RUNTIME_DIR is not set, so the Wayland display %s cannot be found", {wayland});
    return false;
  }
  x11::InstallErrorHandler();
  return true;
}

std::string NoDisplayReason(const char* sdl_error) {
  if (Set("SDL_VIDEODRIVER")) return sdl_error;
  const std::string_view hint =
      SDL_GetHint(SDL_HINT_VIDEODRIVER) ? SDL_GetHint(SDL_HINT_VIDEODRIVER) : "";
  if (hint == "x11") return Tr("no X server answers at DISPLAY=%s", {Set("DISPLAY")});
  if (hint == "wayland")
    return Tr("no Wayland compositor answers at WAYLAND_DISPLAY=%s", {Set("WAYLAND_DISPLAY")});
  return Tr("no display answered (are DISPLAY and WAYLAND_DISPLAY set to running servers?)");
}

void DressFrame(SDL_Window* window) { x11::DressFrame(window); }

// SDL makes the box transient for its owner on X11 and gives it its parent
// on Wayland: nothing to add.
void OwnBox(SDL_Window*, SDL_Window*) {}

void WatchSession(SDL_Window* window, void (*save)()) {
  x11::WatchDisplay(window, save);
  wayland::WatchDisplay(window, save);
  CatchEndSignals();
  // Past a file size limit a write fails as on a full disk, which the
  // recording reports, instead of killing the game.
  signal(SIGXFSZ, SIG_IGN);
  // A display server that dies leaves a broken socket: the next request must
  // fail with EPIPE and reach the lost-display handler, which saves the
  // recording, not kill the game on the spot.
  signal(SIGPIPE, SIG_IGN);
}

void StopWatching() {
  wayland::StopWatching();
  if (signal_reader.joinable()) {
    const char stop = 0;
    while (write(signal_pipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    signal_reader.join();
  }
}

// Wayland scales for us: the drawable is larger than the window on a dense
// output, and the renderer draws the field at a whole factor into it.
int ScaleFactor(SDL_Window* window) { return x11::ScaleFactor(window); }

void WaitForInput(SDL_Window* window, long long ns) {
  if (x11::WaitForInput(window, ns) || wayland::WaitForInput(window, ns)) return;
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

void ReportFatal(const std::string& line) { std::fprintf(stderr, "pukonbo: %s\n", line.c_str()); }

}  // namespace pukonbo::os
