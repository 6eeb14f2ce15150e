// pukonbo-key-to-screen [--games N] FLOOR [-- PROGRAM [ARG...]]...:
// key-to-screen latency on X11, as a player feels it. Starts each program
// afresh N times (default 60), in turn, on $DISPLAY; in each run, at a
// random moment after the first frame, presses Left through XTest and reads
// the hero's 32 x 32 square of the window until a pixel of it changes.
// FLOOR is the bare SDL2 program that draws the moment a key arrives
// (pukonbo-key-floor); every other program's mean, 95th percentile and
// maximum are printed beside its, with the limit of a 64 Hz tick. Asserts
// nothing.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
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

struct Program {
  std::vector<char*> argv;  // null-terminated
  std::vector<double> latencies;
  int missed = 0;
};

// Mean, 95th percentile (nearest rank) and maximum, sorting the latencies.
struct Figures {
  double mean, p95, max;
};
Figures Summarise(std::vector<double>& l) {
  std::sort(l.begin(), l.end());
  double sum = 0;
  for (const double x : l) sum += x;
  return {sum / l.size(), l[static_cast<std::size_t>(std::ceil(0.95 * l.size())) - 1], l.back()};
}

std::string Name(const Program& p) {
  std::string name = p.argv[0];
  name = name.substr(name.rfind('/') + 1);
  for (std::size_t i = 1; p.argv[i]; ++i) name += std::string(" ") + p.argv[i];
  return name;
}

int main(int argc, char** argv) {
  int games = 60;
  std::vector<Program> programs(1);
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "--games") == 0) {
    games = std::atoi(argv[i + 1]);
    i += 2;
  }
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      programs.emplace_back();
    } else {
      programs.back().argv.push_back(argv[i]);
    }
  }
  bool usable = games >= 1;
  for (Program& p : programs) {
    usable = usable && !p.argv.empty() && p.argv[0][0] != '-';
    p.argv.push_back(nullptr);
  }
  if (!usable) {
    std::fprintf(stderr,
                 "usage: pukonbo-key-to-screen [--games N] FLOOR [-- PROGRAM [ARG...]]...\n");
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
  for (int g = 0; g < games; ++g) {
    for (Program& program : programs) {
      const pid_t pid = fork();
      if (pid == 0) {
        // What a program prints (the measuring build's figures) is not ours.
        if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
        execv(program.argv[0], program.argv.data());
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
        std::this_thread::sleep_for(std::chrono::microseconds(
            150000 + std::uniform_int_distribution<int>(0, 50000)(random)));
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
        program.latencies.push_back(latency);
      } else {
        ++program.missed;
      }
    }
  }
  XCloseDisplay(d);
  for (const Program& p : programs) {
    if (p.latencies.empty()) {
      std::fprintf(stderr, "pukonbo-key-to-screen: %s never showed the key\n", Name(p).c_str());
      return 1;
    }
  }
  std::printf(
      "X11 key to screen, ms (%d fresh starts of each, in turn; limit of a 64 Hz tick: mean 7.8, "
      "max 15.6):\n",
      games);
  const Figures floor = Summarise(programs[0].latencies);
  for (Program& p : programs) {
    const Figures f = Summarise(p.latencies);
    std::printf("  %-34s mean %5.1f, p95 %5.1f, max %5.1f", Name(p).c_str(), f.mean, f.p95, f.max);
    if (p.missed) std::printf(" (%d missed)", p.missed);
    if (&p == &programs[0]) {
      std::printf("  (floor: bare SDL2, drawn on the key)\n");
    } else {
      std::printf("  mean %.2fx the floor's (goal <= %.1f ms), p95 %+.1f ms (goal <= +3.0)\n",
                  f.mean / floor.mean, 1.5 * floor.mean + 0.5, f.p95 - floor.p95);
    }
  }
  return 0;
}
