// Gamepads as keys, through SDL's game-controller API: the D-pad and the
// left stick are the arrow keys, the south button (A, Cross) is Z. The
// thresholds and the repeat are platform/repeat's, shared with the page.
#pragma once

#include <SDL.h>

#include <array>

#include "platform/repeat.h"

namespace pukonbo {

class Gamepads {
 public:
  Gamepads() = default;
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  ~Gamepads();

  // Starts SDL's game controllers; pads already plugged in then arrive as
  // added, like pads plugged in later.
  void Start();
  // Handles a controller event, if event is one.
  void Handle(const SDL_Event& event, KeySink& keys);
  // Called before every tick: the most recently pressed direction repeats.
  void BeforeTick(KeySink& keys);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    HeldKeys held;
  };

  Pad* Find(SDL_JoystickID id);

  bool started_ = false;
  std::array<Pad, 8> pads_{};
  KeyRepeat repeat_;
};

}  // namespace pukonbo
