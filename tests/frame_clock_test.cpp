// The tick clock of both fronts with a stand-in clock: 64 ticks a second at
// any frame rate, each tick in the first frame at or after its time, no burst
// after a stall or a hidden tab, and a desktop that sleeps until the next
// tick wakes to it.
#include "platform/frame_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace pukonbo {
namespace {

constexpr double kTick = 1000.0 / 64;

TEST(FrameClock, SixtyFourTicksASecondAtEveryFrameRate) {
  for (const double fps : {30.0, 59.94, 60.0, 75.0, 120.0, 144.0, 240.0}) {
    FrameClock clock;
    const double start = 12345.678, period = 1000 / fps;
    clock.Restart();
    EXPECT_EQ(clock.Due(start), 0) << fps;  // the first frame only starts the count
    long long ticks = 0;
    int most = 0;
    for (int frame = 1; frame <= 60 * fps; ++frame) {
      const double now = start + frame * period;
      const int due = clock.Due(now);
      ticks += due;
      most = std::max(most, due);
      // Every tick whose time has come has run, and none early.
      const long long ideal = static_cast<long long>(std::floor((now - start) / kTick + 1e-9));
      ASSERT_GE(ticks, ideal - 1) << fps << " fps, frame " << frame;
      ASSERT_LE(ticks, ideal) << fps << " fps, frame " << frame;
    }
    const double seconds = std::floor(60 * fps) * period / 1000;
    EXPECT_NEAR(ticks / seconds, 64.0, 0.05) << fps << " fps";
    EXPECT_EQ(most, static_cast<int>(std::ceil(period / kTick))) << fps << " fps";
  }
}

TEST(FrameClock, FramesThatComeUnevenly) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> gap(4, 40);
  FrameClock clock;
  double now = 0;
  clock.Due(now);
  long long ticks = 0;
  while (now < 100000) {
    now += gap(random);
    ticks += clock.Due(now);
  }
  EXPECT_NEAR(ticks / (now / 1000), 64.0, 0.05);
}

TEST(FrameClock, AStallBringsFourTicksAndThePaceGoesOn) {
  FrameClock clock;
  clock.Due(0);
  EXPECT_EQ(clock.Due(1000.0 / 60), 1);
  EXPECT_EQ(clock.Due(1000.0 / 60 + 1000), 4);  // a second without frames
  long long ticks = 0;
  const double from = 1000.0 / 60 + 1000;
  for (int frame = 1; frame <= 600; ++frame) ticks += clock.Due(from + frame * 1000.0 / 60);
  EXPECT_NEAR(ticks, 640, 1);
}

TEST(FrameClock, ARestartCountsFromTheNextFrame) {
  FrameClock clock;
  clock.Due(0);
  clock.Due(40);
  clock.Restart();  // a tab hidden for a minute comes back
  EXPECT_EQ(clock.Due(60040), 0);
  EXPECT_EQ(clock.Due(60040 + kTick), 1);
  // A frame time that goes back owes nothing.
  EXPECT_EQ(clock.Due(60000), 0);
}

// The desktop sleeps for UntilNext and wakes a little late, as sleeps do:
// each wake runs the one tick that came, the lateness is made up, and no
// tick runs early.
TEST(FrameClock, AFrontThatSleepsUntilTheNextTickWakesToIt) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> late(0.001, 3);
  FrameClock clock;
  double now = 5000;
  clock.Restart();
  EXPECT_EQ(clock.Due(now), 0);
  EXPECT_DOUBLE_EQ(clock.UntilNext(), kTick);
  const double start = now;
  long long ticks = 0;
  for (int wake = 0; wake < 64 * 100; ++wake) {
    const double until = clock.UntilNext();
    ASSERT_GT(until, 0) << wake;
    ASSERT_LE(until, kTick) << wake;
    now += until + late(random);
    ASSERT_EQ(clock.Due(now), 1) << wake;
    ++ticks;
    ASSERT_EQ(ticks, static_cast<long long>(std::floor((now - start) / kTick))) << wake;
  }
  // Woken a second late, four ticks, then the next in a whole tick's time.
  now += 1000;
  EXPECT_EQ(clock.Due(now), 4);
  EXPECT_LE(clock.UntilNext(), kTick);
}

}  // namespace
}  // namespace pukonbo
