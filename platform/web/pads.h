// The browser's gamepads as held keys, as the desktop's gamepad.cpp has
// SDL's: the D-pad and the left stick are the arrows, the south button is Z.
// The thresholds and the repeat are platform/repeat's, shared with it.
#pragma once

#include <array>

#include "platform/repeat.h"

namespace pukonbo {

class Pads {
 public:
  static constexpr int kMost = 4;

  // Where what the pads hold goes.
  class Listener {
   public:
    // A pad now holds now; held is what it held before, for the listener to update.
    virtual void Hold(HeldKeys& held, const HeldKeys& now) = 0;
    // A button newly pressed, any of them: it starts a waiting game.
    virtual void Button() = 0;

   protected:
    ~Listener() = default;
  };

  // A pad is there (the browser says so once one is first used in the page).
  // No pad is sampled before: asking for them every frame costs the browser
  // a poll of its own.
  void Seen() { seen_ = true; }
  // Samples the pads, at every frame: what each holds goes to listener, and
  // a pad gone lets go of what it held. The page hears how many there are.
  void Sample(Listener& listener);
  // What each pad holds now.
  std::array<HeldKeys, kMost>& Held() { return held_; }

 private:
  std::array<HeldKeys, kMost> held_{};
  std::array<unsigned, kMost> buttons_{};  // each pad's buttons 0 to 31 held, as bits
  int known_ = 0;
  bool seen_ = false;
};

}  // namespace pukonbo
