// A key's effect in the real window before the next tick: the game's own
// window, loop and rules, keys pressed through XTest, and the window's
// picture read back at the first tick after the game heard each key. Nothing
// random fires (every draw is 0).
//   present_test [pad]    (under an X display; "pad": a virtual pad plugged in)
// A press that turns the hero must be on screen by then: the loop draws the
// events it handled before it sleeps again, with or without a pad (where it
// waits on the display rather than on SDL's polling of the pads).
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/virtual_pad.h"
#include "game/form1.h"
#include "platform/forwarding.h"
#include "platform/sdl/options.h"
#include "platform/sdl/window.h"

namespace pukonbo {
namespace {

// The window's services, except that every draw is 0 and a caught hero
// starts a new game instead of the box.
class NothingRandom final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  void MsgBox(std::string_view, std::string_view) override { caught = true; }
  void Randomize() override {}
  double Rnd() override { return 0; }

  bool caught = false;
};

SDL_Window* GameWindow() {
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w && std::strstr(SDL_GetWindowTitle(w), "Pukonbo")) return w;
  }
  return nullptr;
}

// The window's picture as last presented: the software renderer draws into
// the window's own surface, which keeps the frame until the next draw.
std::vector<Uint32> Frame(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  std::vector<Uint32> pixels(static_cast<std::size_t>(w) * h);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
    pixels.clear();
  return pixels;
}

int failures = 0;

class Drive final : public Form {
 public:
  Drive(Form1& form, NothingRandom& platform, Display* display)
      : form_(form), platform_(platform), display_(display) {}

  void Form_KeyDown(int code, int shift) override {
    if (pressed_ != 0 && heard_ < 0) {
      const Picture pose = platform_.PictureOf(zumika(0));
      before_ = Frame(GameWindow());
      form_.Form_KeyDown(code, shift);
      heard_ = ticks_;
      turned_ = platform_.PictureOf(zumika(0)) != pose;
      return;
    }
    form_.Form_KeyDown(code, shift);
  }
  void Form_KeyUp(int code, int shift) override { form_.Form_KeyUp(code, shift); }
  void Timer1_Timer() override {
    ++ticks_;
    Step();
    form_.Timer1_Timer();
    if (platform_.caught) {
      platform_.caught = false;
      form_.Form_Load();
    }
  }

  int checked = 0;

 private:
  void Press(KeySym sym, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, CurrentTime);
    XSync(display_, False);
  }

  void Step() {
    static const KeySym keys[] = {XK_Up, XK_Right, XK_Down, XK_Left, XK_Up, XK_Left};
    constexpr int kRounds = sizeof keys / sizeof keys[0];
    if (ticks_ > 2000) {
      std::fprintf(stderr, "FAIL: the presses were not all heard in 2000 ticks\n");
      ++failures;
      platform_.End();
      return;
    }
    if (pressed_ != 0 && heard_ >= 0 && ticks_ == heard_ + 1) {
      // The first tick since the game heard the key: its turn must show.
      if (turned_) {
        const std::vector<Uint32> now = Frame(GameWindow());
        if (now.empty() || now == before_) {
          std::fprintf(stderr,
                       "FAIL: round %d: the hero's turn was not on screen at the next tick\n",
                       round_);
          ++failures;
        }
        ++checked;
      }
      Press(pressed_, false);
      pressed_ = 0;
      heard_ = -1;
      if (++round_ == kRounds) platform_.End();
      next_press_ = ticks_ + 5;
      return;
    }
    if (pressed_ == 0 && ticks_ >= next_press_ && round_ < kRounds) {
      pressed_ = keys[round_];
      Press(pressed_, true);
    }
  }

  Form1& form_;
  NothingRandom& platform_;
  Display* display_;
  int ticks_ = 0;
  int round_ = 0;
  int next_press_ = 10;
  KeySym pressed_ = 0;
  int heard_ = -1;  // the tick count when the key was heard
  bool turned_ = false;
  std::vector<Uint32> before_;
};

}  // namespace
}  // namespace pukonbo

int main(int argc, char** argv) {
  using namespace pukonbo;
  const bool pad = argc > 1 && std::strcmp(argv[1], "pad") == 0;
  std::thread([] {
    SDL_Delay(60000);
    std::fputs("FAIL: still running after 60 s\n", stderr);
    std::_Exit(1);
  }).detach();
  Display* display = XOpenDisplay(nullptr);
  int event, error, major, minor;
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "present_test: no X display with XTest\n");
    return 1;
  }
  Options options;
  std::string why;
  auto window = SdlPlatform::Open(options, why);
  if (!window) {
    std::fprintf(stderr, "present_test: %s\n", why.c_str());
    return 1;
  }
  SDL_Joystick* joystick = nullptr;
  if (pad) {
    joystick = PlugVirtualPad("test pad");
    if (!joystick) {
      std::fprintf(stderr, "present_test: no virtual joystick: %s\n", SDL_GetError());
      return 1;
    }
  }
  NothingRandom platform(*window);
  Form1 form(platform);
  form.Form_Load();
  Drive drive(form, platform, display);
  // Keys go to the focused window: ours, once it is mapped.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_Window* game = GameWindow();
  if (!game || !SDL_GetWindowWMInfo(game, &info) || info.subsystem != SDL_SYSWM_X11) {
    std::fprintf(stderr, "present_test: the game's window is not an X11 window\n");
    return 1;
  }
  static Display* focus_display = display;
  static Window focus_window = info.info.x11.window;
  window->WatchStart(
      [] {
        XSetInputFocus(focus_display, focus_window, RevertToParent, CurrentTime);
        XSync(focus_display, False);
      },
      nullptr);
  const int status = window->Run(drive);
  if (joystick) SDL_JoystickClose(joystick);
  XCloseDisplay(display);
  if (status != 0 || failures != 0) return 1;
  if (drive.checked < 4) {
    std::fprintf(stderr, "FAIL: only %d turns were checked\n", drive.checked);
    return 1;
  }
  std::printf("present%s: %d turns on screen before the next tick\n",
              pad ? " (pad plugged in)" : "", drive.checked);
  return 0;
}
