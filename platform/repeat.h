// Pads and touch controls as keys, for every platform: what a pad holds
// becomes presses and releases of the arrows and Z, a stick's half-travel
// becomes a held arrow, and a held direction repeats like a held key, since
// a turn at a crossing needs a press that arrives while the hero is near it.
// No platform library here: the desktop's SDL pads and the page's pads and
// touch controls all come through this.
#pragma once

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

// What one pad, or the touch controls, holds: the four arrows (the D-pad and
// the stick apart, so that letting go of one leaves the other) and Z.
struct HeldKeys {
  bool dpad[4] = {};   // left, up, right, down: kKeyLeft to kKeyDown
  bool stick[4] = {};  // the same, from the left stick
  bool z = false;
  bool Holds(int arrow) const { return dpad[arrow] || stick[arrow]; }
  // The stick's axis, 0 across and 1 up and down, at value from -32768 to
  // 32767 (up and left negative).
  void Stick(int axis, int value);
};

// Stick and analog values in -1 to 1 (the page's units) in the desktop's.
int AxisValue(double value);

// The presses and releases of all the pads and touch controls: a held
// direction repeats, the most recently pressed one.
class KeyRepeat {
 public:
  // Sends what changed from before to now.
  void Changed(const HeldKeys& before, const HeldKeys& now, KeySink& keys);
  // Lets go of all that held holds.
  void ReleaseAll(HeldKeys& held, KeySink& keys);
  // Called before every tick: the direction that repeats, when one is due.
  void BeforeTick(KeySink& keys);

 private:
  int code_ = 0;  // the direction that repeats, 0 for none
  int in_ = 0;    // ticks to its next press
};

}  // namespace pukonbo
