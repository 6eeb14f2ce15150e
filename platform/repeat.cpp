#include "platform/repeat.h"

#include <cmath>

#include "platform/platform.h"

namespace pukonbo {
namespace {

// The stick holds a direction past half its travel and lets go below three
// eighths, so that a stick resting near the edge does not chatter: every
// release stops the hero. Each axis counts by itself, so a diagonal holds two
// arrows, as two held keys do.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 12288;

// One half of an axis: held past the press point, free below the release point.
bool Held(bool was, int value) { return was ? value >= kStickRelease : value >= kStickPress; }

}  // namespace

void HeldKeys::Stick(int axis, int value) {
  bool* negative = &stick[axis == 0 ? 0 : 1];
  bool* positive = &stick[axis == 0 ? 2 : 3];
  *negative = Held(*negative, -value);
  *positive = Held(*positive, value);
}

int AxisValue(double value) {
  if (!(value == value)) return 0;  // NaN from a confused pad: at rest
  return static_cast<int>(std::lround(std::fmax(-1.0, std::fmin(1.0, value)) * 32767));
}

void KeyRepeat::Changed(const HeldKeys& before, const HeldKeys& now, KeySink& keys) {
  // Releases first: a finger sliding from one direction to the next lets go
  // of the old arrow (which stops the hero) before it presses the new one
  // (which may turn him), as fingers on two keys would.
  for (int arrow = 0; arrow < 4; ++arrow) {
    const int code = kKeyLeft + arrow;
    if (!now.Holds(arrow) && before.Holds(arrow)) {
      keys.KeyUp(code);
      if (code_ == code) code_ = 0;  // a key's repeat ends with its release
    }
  }
  for (int arrow = 0; arrow < 4; ++arrow) {
    const int code = kKeyLeft + arrow;
    if (now.Holds(arrow) && !before.Holds(arrow)) {
      keys.KeyDown(code);
      code_ = code;
      in_ = kRepeatDelay;
    }
  }
  // The banana does not repeat, and it leaves a held direction repeating, so
  // a drop on the way does not cost the next turn.
  if (now.z && !before.z) keys.KeyDown(kKeyZ);
  if (!now.z && before.z) keys.KeyUp(kKeyZ);
}

void KeyRepeat::ReleaseAll(HeldKeys& held, KeySink& keys) {
  const HeldKeys before = held;
  held = HeldKeys{};
  Changed(before, held, keys);
}

void KeyRepeat::BeforeTick(KeySink& keys) {
  if (code_ == 0 || --in_ > 0) return;
  keys.KeyDown(code_);
  in_ = kRepeatEvery;
}

}  // namespace pukonbo
