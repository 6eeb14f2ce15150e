// A gamepad in the real window: SDL's virtual joystick, driven from inside
// this test program, with the game's own window, loop and rules. Nothing
// random fires (every draw is 0), so no masked man ends the game early.
//   gamepad_test    (under a display)
// Plugged in before play, the pad's D-pad right walks the hero; the stick
// held down while he walks turns him at the next crossing on a repeat; A
// drops the banana; unplugging releases what the pad held; a second pad,
// plugged in during play, closes the GAME OVER box with A.
#include "platform/sdl/gamepad.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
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

// The window's services, except that every draw is 0.
class NothingRandom final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  void Randomize() override {}
  double Rnd() override { return 0; }
};

int failures = 0;
#define CHECK(cond, ...)                         \
  do {                                           \
    if (!(cond)) {                               \
      std::fprintf(stderr, "FAIL: %s: ", #cond); \
      std::fprintf(stderr, __VA_ARGS__);         \
      std::fputc('\n', stderr);                  \
      ++failures;                                \
    }                                            \
  } while (0)

SDL_Joystick* Plug() {
  SDL_Joystick* pad = PlugVirtualPad("test pad");
  if (!pad) {
    std::fprintf(stderr, "FAIL: no virtual joystick: %s\n", SDL_GetError());
    std::exit(1);
  }
  return pad;
}

void Unplug(SDL_Joystick* pad) {
  const int index = [&] {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(pad)) return i;
    }
    return -1;
  }();
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
}

// Drives the pad tick by tick and checks what the game heard.
class Drive final : public Form {
 public:
  Drive(Form1& form, Platform& platform, SDL_Joystick* pad)
      : form_(form), platform_(platform), pad_(pad) {}

  void Form_KeyDown(int code, int shift) override {
    form_.Form_KeyDown(code, shift);
    presses_.push_back({code, ticks_, form_.ZumikaDY});
  }
  void Form_KeyUp(int code, int shift) override {
    releases_.push_back(code);
    form_.Form_KeyUp(code, shift);
  }
  void Timer1_Timer() override {
    ++ticks_;
    Step();
    form_.Timer1_Timer();
  }

 private:
  struct Press {
    int code;
    int tick;  // ticks run before it
    int dy;    // the hero's vertical step just after it
  };

  int Count(int code) const {
    int n = 0;
    for (const Press& p : presses_) n += p.code == code;
    return n;
  }

  void Fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s (tick %d, hero at %d,%d step %d,%d)\n", what, ticks_,
                 form_.ZumikaX, form_.ZumikaY, form_.ZumikaDX, form_.ZumikaDY);
    ++failures;
    platform_.End();
  }

  void Step() {
    const int deadline = 400;
    if (ticks_ > deadline && phase_ < 6) return Fail("the pad's presses never all arrived");
    switch (phase_) {
      case 0:  // plugged in before play: D-pad right
        if (ticks_ < 4) return;
        SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
        phase_ = 1;
        return;
      case 1:  // past the crossing at x 192 and before the next one: stick down
        if (form_.ZumikaDX != 8 || form_.ZumikaX < 216) return;
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY, 32767);
        phase_ = 2;
        return;
      case 2: {  // a repeat of the held stick turns him down at a crossing
        std::vector<Press> downs;
        for (const Press& p : presses_)
          if (p.code == 40) downs.push_back(p);
        if (form_.ZumikaDY != 8 || downs.size() < 3) return;
        CHECK(Count(39) >= 1, "D-pad right never reached the game");
        CHECK(form_.ZumikaDX == 0 && form_.ZumikaX % 64 == 0,
              "the hero did not turn onto a road: x %d, step %d,%d", form_.ZumikaX, form_.ZumikaDX,
              form_.ZumikaDY);
        // Every press arrives between two ticks; a repeat comes just before
        // the tick it is counted for, so the press's own tick counts too.
        const int delay = downs[1].tick - downs[0].tick + 1;
        CHECK(delay == 16, "first repeat on tick %d after the press, not 16", delay);
        for (std::size_t i = 2; i < downs.size(); ++i)
          CHECK(downs[i].tick - downs[i - 1].tick == 2, "repeat %zu after %d ticks, not 2", i,
                downs[i].tick - downs[i - 1].tick);
        std::size_t turn = 0;
        while (turn < downs.size() && downs[turn].dy != 8) ++turn;
        // The stick moves between crossings, so its first press only turns the
        // hero's face; a tick stalled long enough to bring him to the next
        // crossing first would leave only the cadence to check.
        if (turn == 0) {
          std::printf("note: a stalled tick let the first press turn the hero\n");
        } else {
          std::printf(
              "ok: the held stick turned the hero at x %d on repeat %zu (first after %d"
              " ticks, then every %d)\n",
              form_.ZumikaX, turn, delay, 2);
        }
        SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
        phase_ = 3;
        return;
      }
      case 3:  // A drops the banana one step ahead (he faces down)
        if (Count(90) == 0) return;
        CHECK(form_.BananaX == form_.ZumikaX && form_.BananaY == form_.ZumikaY + 32,
              "the banana lies at %d,%d, the hero at %d,%d", form_.BananaX, form_.BananaY,
              form_.ZumikaX, form_.ZumikaY);
        std::printf("ok: A dropped the banana at %d,%d\n", form_.BananaX, form_.BananaY);
        SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
        phase_ = 4;
        return;
      case 4:  // unplugged while right and down are held: both let go, he stops
        if (releases_.empty() || releases_.back() != 90) return;
        Unplug(pad_);
        pad_ = nullptr;
        released_before_ = releases_.size();
        phase_ = 5;
        return;
      case 5: {
        if (form_.ZumikaDX != 0 || form_.ZumikaDY != 0) return;
        int right = 0, down = 0;
        for (std::size_t i = released_before_; i < releases_.size(); ++i) {
          right += releases_[i] == 39;
          down += releases_[i] == 40;
        }
        CHECK(right == 1 && down == 1, "unplugging released right %d and down %d times", right,
              down);
        std::printf("ok: unplugging the pad released right and down; the hero stopped at %d,%d\n",
                    form_.ZumikaX, form_.ZumikaY);
        pad_ = Plug();  // a second pad, during play
        phase_ = 6;
        return;
      }
      case 6: {
        // The box: a press of the new pad's A, from another thread, closes it.
        std::thread press([pad = pad_] {
          SDL_Delay(300);
          SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
        });
        platform_.MsgBox("SCORE 0", "GAME OVER");
        press.join();
        std::printf("ok: the second pad's A closed the GAME OVER box\n");
        platform_.End();
        phase_ = 7;
        return;
      }
      default:
        return;
    }
  }

  Form1& form_;
  Platform& platform_;
  SDL_Joystick* pad_;
  int ticks_ = 0;
  int phase_ = 0;
  std::vector<Press> presses_;
  std::vector<int> releases_;
  std::size_t released_before_ = 0;
};

}  // namespace
}  // namespace pukonbo

int main() {
  using namespace pukonbo;
  // A hang (a box that A does not close) fails instead of waiting forever.
  std::thread([] {
    SDL_Delay(30000);
    std::fputs("FAIL: still running after 30 s\n", stderr);
    std::_Exit(1);
  }).detach();
  Options options;
  std::string error;
  auto window = SdlPlatform::Open(options, error);
  if (!window) {
    std::fprintf(stderr, "gamepad_test: %s\n", error.c_str());
    return 1;
  }
  // Plugged in before the game starts looking for pads.
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  SDL_Joystick* pad = Plug();
  NothingRandom platform(*window);
  Form1 form(platform);
  form.Form_Load();
  Drive drive(form, platform, pad);
  const int status = window->Run(drive);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  if (status != 0 || failures != 0) return 1;
  std::printf("gamepad: all checks passed\n");
  return 0;
}
