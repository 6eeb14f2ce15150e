// Gamepads as keys, through SDL's game-controller API: the D-pad and the
// left stick are the arrow keys, the south button (A, Cross) is Z. A held
// direction repeats like a held key, since a turn at a crossing needs a
// press that arrives while the hero is near it.
#pragma once

#include <SDL.h>

#include <array>

namespace pukonbo {

// A held direction sends its first repeat this many ticks after the press,
// then one every kRepeatEvery ticks: 250 ms, then 32 a second.
inline constexpr int kRepeatDelay = 16;
inline constexpr int kRepeatEvery = 2;

// Where the presses and releases go.
class KeySink {
 public:
  virtual void KeyDown(int code) = 0;
  virtual void KeyUp(int code) = 0;

 protected:
  ~KeySink() = default;
};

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
  // The keys a pad holds: the four arrows (D-pad and stick apart) and Z.
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    bool dpad[4] = {};   // left, up, right, down: codes 37..40
    bool stick[4] = {};  // the same, from the left stick
    bool z = false;
    bool Holds(int arrow) const { return dpad[arrow] || stick[arrow]; }
  };

  Pad* Find(SDL_JoystickID id);
  // Sends what changed between a pad's keys before and now.
  void Changed(Pad& pad, const Pad& before, KeySink& keys);
  void ReleaseAll(Pad& pad, KeySink& keys);

  bool started_ = false;
  std::array<Pad, 8> pads_{};
  int repeat_code_ = 0;  // the direction that repeats, 0 for none
  int repeat_in_ = 0;    // ticks to its next press
};

}  // namespace pukonbo
