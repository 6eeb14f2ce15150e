// The page's tick clock: 64 ticks a second counted on the animation frames'
// own clock, whatever their rate. Each frame runs the ticks whose time has
// come since the last (a key that arrived between frames is in the first of
// them), at most four: after a stall the game carries on from now instead of
// racing to catch up. Pure C++, so it is tested with a stand-in clock.
#pragma once

#include <cmath>

namespace pukonbo {

class FrameClock {
 public:
  static constexpr double kTickMs = 1000.0 / 64;
  static constexpr int kMostTicksPerFrame = 4;

  // Counts afresh from the next frame: at the start of a game, and when a
  // hidden tab comes back (it had no frames), so no burst of missed ticks.
  void Restart() {
    last_frame_ = -1;
    owed_ = 0;
  }

  // The ticks due at a frame at now (milliseconds on the frames' clock).
  int Due(double now) {
    if (last_frame_ >= 0 && now > last_frame_) owed_ += now - last_frame_;
    last_frame_ = now;
    int due = 0;
    while (due < kMostTicksPerFrame && owed_ >= kTickMs) {
      owed_ -= kTickMs;
      ++due;
    }
    if (owed_ >= kTickMs) owed_ = std::fmod(owed_, kTickMs);
    return due;
  }

 private:
  double last_frame_ = -1;  // none yet
  double owed_ = 0;         // milliseconds of ticks due and not yet run
};

}  // namespace pukonbo
