// pukonbo-key-to-screen [--games N] GAME: key-to-screen latency on X11, as a
// player feels it. Starts GAME afresh N times (default 60) on $DISPLAY; in
// each, at a random moment after the first frame, presses Left through XTest
// and reads the hero's 32 x 32 square of the window until a pixel of it
// changes. Prints each latency's mean, 95th percentile and maximum beside
// the limit of a 64 Hz tick, and asserts nothing.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Where Form_Load puts the hero, in the window's client area.
constexpr int kHeroX = 160, kHeroY = 192, kSize = 32;

double Now() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The game's window: a viewable top-level window named as the game names it.
Window FindWindow(Display* d) {
  Window root_return, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes a;
    if (XFetchName(d, children[i], &name) && name && std::strstr(name, "Pukonbo") &&
        XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
      found = children[i];
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

// The hero's square as bytes, or empty when the window cannot be read.
std::string Hero(Display* d, Window w) {
  XImage* image = XGetImage(d, w, kHeroX, kHeroY, kSize, kSize, AllPlanes, ZPixmap);
  if (!image) return {};
  std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * kSize);
  XDestroyImage(image);
  return bytes;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  int games = 60;
  const char* game = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc) {
      games = std::atoi(argv[++i]);
    } else if (argv[i][0] != '-' && !game) {
      game = argv[i];
    } else {
      game = nullptr;
      break;
    }
  }
  if (!game || games < 1) {
    std::fprintf(stderr, "usage: pukonbo-key-to-screen [--games N] GAME\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "pukonbo-key-to-screen: cannot open the display\n");
    return 1;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "pukonbo-key-to-screen: the display has no XTest\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);  // a window that goes away mid-read is retried
  const KeyCode left = XKeysymToKeycode(d, XK_Left);
  std::mt19937 random(std::random_device{}());
  std::vector<double> latencies;
  int missed = 0;
  for (int g = 0; g < games; ++g) {
    const pid_t pid = fork();
    if (pid == 0) {
      execl(game, game, static_cast<char*>(nullptr));
      _exit(127);
    }
    Window w = 0;
    std::string before;
    const double start = Now();
    // The window, then its first frame (the hero drawn: not all one colour).
    while (Now() - start < 10000) {
      if (!w) w = FindWindow(d);
      if (w) {
        before = Hero(d, w);
        if (!before.empty() && before.find_first_not_of(before[0]) != std::string::npos) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    double latency = -1;
    if (w) {
      // A random moment within a few ticks, after the game has settled.
      std::this_thread::sleep_for(
          std::chrono::microseconds(150000 + std::uniform_int_distribution<int>(0, 50000)(random)));
      XSetInputFocus(d, w, RevertToParent, CurrentTime);
      XSync(d, False);
      before = Hero(d, w);
      XTestFakeKeyEvent(d, left, True, CurrentTime);
      XFlush(d);
      const double pressed = Now();
      while (Now() - pressed < 1000) {
        const std::string now = Hero(d, w);
        if (!now.empty() && now != before) {
          latency = Now() - pressed;
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      XTestFakeKeyEvent(d, left, False, CurrentTime);
      XSync(d, False);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (latency >= 0) {
      latencies.push_back(latency);
    } else {
      ++missed;
    }
  }
  XCloseDisplay(d);
  if (latencies.empty()) {
    std::fprintf(stderr, "pukonbo-key-to-screen: no game showed the key\n");
    return 1;
  }
  std::sort(latencies.begin(), latencies.end());
  double sum = 0;
  for (const double l : latencies) sum += l;
  const std::size_t n = latencies.size();
  const double p95 = latencies[static_cast<std::size_t>(std::ceil(0.95 * n)) - 1];  // nearest rank
  std::printf(
      "X11 key to screen, ms (%zu fresh games%s): mean %.1f, p95 %.1f, max %.1f; limit of a 64 Hz "
      "tick: mean 7.8, max 15.6\n",
      n, missed ? (", " + std::to_string(missed) + " missed").c_str() : "", sum / n, p95,
      latencies.back());
  return 0;
}
