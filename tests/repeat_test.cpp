// Pads and touch controls as keys: what a pad holds becomes presses and
// releases, a stick counts past half its travel and lets go below three
// eighths, and a held direction repeats 16 ticks after its press, then
// every 2 ticks, like a held key.
#include "platform/repeat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pukonbo {
namespace {

// Records what the game would hear, as "down 39" and "up 39", with "tick"
// between ticks.
struct Heard final : KeySink {
  void KeyDown(int code) override { log.push_back("down " + std::to_string(code)); }
  void KeyUp(int code) override { log.push_back("up " + std::to_string(code)); }
  std::vector<std::string> log;
};

class RepeatTest : public ::testing::Test {
 protected:
  void Set(void (*change)(HeldKeys&)) {
    const HeldKeys before = held;
    change(held);
    repeat.Changed(before, held, heard);
  }
  // Runs n ticks; returns the ticks (1 = the first after the press) before
  // which a press of code came.
  std::vector<int> Ticks(int n, const std::string& what) {
    std::vector<int> at;
    for (int t = 1; t <= n; ++t) {
      const std::size_t before = heard.log.size();
      repeat.BeforeTick(heard);
      for (std::size_t i = before; i < heard.log.size(); ++i)
        if (heard.log[i] == what) at.push_back(t);
    }
    return at;
  }
  HeldKeys held;
  KeyRepeat repeat;
  Heard heard;
};

TEST_F(RepeatTest, AHeldDirectionRepeats16TicksAfterItsPressThenEvery2) {
  Set([](HeldKeys& h) { h.dpad[2] = true; });
  EXPECT_EQ(heard.log, std::vector<std::string>{"down 39"});
  EXPECT_EQ(Ticks(24, "down 39"), (std::vector<int>{16, 18, 20, 22, 24}));
}

TEST_F(RepeatTest, AReleaseEndsTheRepeat) {
  Set([](HeldKeys& h) { h.stick[3] = true; });
  Ticks(17, "down 40");
  Set([](HeldKeys& h) { h.stick[3] = false; });
  EXPECT_EQ(heard.log.back(), "up 40");
  EXPECT_EQ(Ticks(40, "down 40"), std::vector<int>{});
}

TEST_F(RepeatTest, TheLatestDirectionRepeatsWithADelayOfItsOwn) {
  Set([](HeldKeys& h) { h.dpad[2] = true; });
  Ticks(10, "down 39");
  Set([](HeldKeys& h) { h.dpad[1] = true; });
  heard.log.clear();
  Ticks(20, "");
  EXPECT_EQ(heard.log, (std::vector<std::string>{"down 38", "down 38", "down 38"}));
}

TEST_F(RepeatTest, TheBananaNeitherRepeatsNorStopsTheDirectionsRepeat) {
  Set([](HeldKeys& h) { h.dpad[0] = true; });
  Ticks(5, "");
  Set([](HeldKeys& h) { h.z = true; });
  Set([](HeldKeys& h) { h.z = false; });
  Set([](HeldKeys& h) { h.z = true; });
  heard.log.clear();
  // Still 16 ticks from the direction's own press: 11 more.
  EXPECT_EQ(Ticks(15, "down 37"), (std::vector<int>{11, 13, 15}));
  EXPECT_EQ(std::count(heard.log.begin(), heard.log.end(), "down 90"), 0);
}

TEST_F(RepeatTest, ASlideToAnotherDirectionReleasesTheOldOneFirst) {
  Set([](HeldKeys& h) { h.dpad[2] = true; });
  Set([](HeldKeys& h) { h.dpad[2] = false, h.dpad[1] = true; });
  EXPECT_EQ(heard.log, (std::vector<std::string>{"down 39", "up 39", "down 38"}));
  Set([](HeldKeys& h) { h.dpad[1] = false, h.dpad[0] = true; });
  EXPECT_EQ(heard.log.back(), "down 37");
  EXPECT_EQ(heard.log.at(heard.log.size() - 2), "up 38");
}

TEST_F(RepeatTest, DPadAndStickHoldTheSameArrowTogether) {
  Set([](HeldKeys& h) { h.dpad[2] = true; });
  Set([](HeldKeys& h) { h.stick[2] = true; });
  Set([](HeldKeys& h) { h.dpad[2] = false; });
  EXPECT_EQ(heard.log, std::vector<std::string>{"down 39"});
  Set([](HeldKeys& h) { h.stick[2] = false; });
  EXPECT_EQ(heard.log.back(), "up 39");
}

TEST_F(RepeatTest, ReleaseAllLetsGoOfEverything) {
  Set([](HeldKeys& h) { h.dpad[1] = h.dpad[2] = h.z = true; });
  heard.log.clear();
  repeat.ReleaseAll(held, heard);
  EXPECT_EQ(heard.log, (std::vector<std::string>{"up 38", "up 39", "up 90"}));
  EXPECT_EQ(Ticks(40, "down 38"), std::vector<int>{});
}

// The stick: held past half the travel (16384 of 32767), let go below three
// eighths (12288); each axis by itself, so a diagonal holds two arrows.
TEST(StickTest, PressesPastHalfAndReleasesBelowThreeEighths) {
  struct Step {
    int axis, value;
    bool left, up, right, down;
  };
  const Step steps[] = {
      {0, 16383, false, false, false, false}, {0, 16384, false, false, true, false},
      {0, 12288, false, false, true, false},  {0, 12287, false, false, false, false},
      {0, -16384, true, false, false, false}, {1, -20000, true, true, false, false},
      {0, -12287, false, true, false, false}, {1, 32767, false, false, false, true},
  };
  HeldKeys held;
  for (const Step& s : steps) {
    held.Stick(s.axis, s.value);
    EXPECT_EQ(held.stick[0], s.left) << s.axis << " at " << s.value;
    EXPECT_EQ(held.stick[1], s.up) << s.axis << " at " << s.value;
    EXPECT_EQ(held.stick[2], s.right) << s.axis << " at " << s.value;
    EXPECT_EQ(held.stick[3], s.down) << s.axis << " at " << s.value;
  }
}

// The page's axes run from -1 to 1.
TEST(StickTest, ThePagesAxesInTheDesktopsUnits) {
  EXPECT_EQ(AxisValue(1.0), 32767);
  EXPECT_EQ(AxisValue(-1.0), -32767);
  EXPECT_EQ(AxisValue(0.5), 16384);
  EXPECT_EQ(AxisValue(0.49), 16056);
  EXPECT_EQ(AxisValue(0.375), 12288);
  EXPECT_EQ(AxisValue(2.0), 32767);
  EXPECT_EQ(AxisValue(0.0 / 0.0), 0);
}

}  // namespace
}  // namespace pukonbo
