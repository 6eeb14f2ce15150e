// The game's invariants, checked after every handler call by the fuzzer, the
// soak and the tests: whatever the keyboard does and however long a game
// runs, these must hold.
#pragma once

#include <optional>
#include <string>

#include "game/form1.h"
#include "platform/headless/headless.h"

namespace pukonbo {

enum class Handler { kLoad, kKeyDown, kKeyUp, kTick };

// What a handler may change only within limits: taken just before the call.
struct Before {
  int Score = 0;
  int Slipped[2] = {};
  long long Draws = 0;
};
Before Remember(const Form1& form, const HeadlessPlatform& platform);

// The first invariant broken after `handler` ran from `before`, as one line
// naming the field and its value; empty when every invariant holds.
std::string BrokenInvariant(Handler handler, const Before& before, const Form1& form,
                            const HeadlessPlatform& platform);

// A headless game that checks the invariants after each handler it runs.
class CheckedGame {
 public:
  // Runs Form_Load; draws come from a generator seeded with seed, or are 0
  // (nothing random fires) without one, unless queued on the platform.
  explicit CheckedGame(std::optional<unsigned> seed = std::nullopt);
  CheckedGame(const CheckedGame&) = delete;
  CheckedGame& operator=(const CheckedGame&) = delete;

  // Each returns the broken invariant, empty when all hold. Keys and ticks
  // after the game is over are not passed on: the program has ended.
  std::string KeyDown(int code, int shift = 0);
  std::string KeyUp(int code, int shift = 0);
  std::string Tick();
  bool Over() const { return platform.Ended(); }
  long long Ticks() const { return ticks_; }

  HeadlessPlatform platform;
  Form1 form{platform};

 private:
  std::string Run(Handler handler, int code, int shift);
  std::string loaded_;
  long long ticks_ = 0;
};

}  // namespace pukonbo
