// The tick clock of both fronts: kTicksPerSecond ticks counted on whatever
// clock the front has (the page's animation frames, the desktop's performance
// counter). Each look at the clock runs the ticks whose time has come since
// the last (a key that arrived in between is in the first of them), at most
// four: after a stall the game carries on from now instead of racing to catch
// up. Pure C++, so it is tested with a stand-in clock.
#pragma once

#include <cmath>

#include "platform/platform.h"

namespace pukonbo {

class FrameClock {
 public:
  static constexpr double kTickMs = 1000.0 / kTicksPerSecond;
  static constexpr int kMostTicksPerFrame = 4;

  // Counts afresh from the next look: at the start of a game, and when a
  // hidden tab comes back (it had no frames), so no burst of missed ticks.
  void Restart() {
    last_frame_ = -1;
    owed_ = 0;
  }

  // The ticks due at now (milliseconds on the front's clock).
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

  // Milliseconds from the last look to the next tick's time: how long a
  // front that sleeps between ticks may sleep.
  double UntilNext() const { return kTickMs - owed_; }

 private:
  double last_frame_ = -1;  // none yet
  double owed_ = 0;         // milliseconds of ticks due and not yet run
};

}  // namespace pukonbo
