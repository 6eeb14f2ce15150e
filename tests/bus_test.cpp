// The bus: drive, climb at crossings, turn back at the sides, arrive and score.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace pukonbo {
namespace {

// A game whose masked men are out of the way (left at their start places,
// with no step, they never move while their draws are 0).
struct BusGame : Game {
  void Set(int x, int y, int dx, int dy = 0) {
    f.BusX = x;
    f.BusY = y;
    f.BusDX = dx;
    f.BusDY = dy;
  }
  void Expect(int x, int y, int dx, int dy, const char* what) {
    EXPECT_EQ(f.BusX, x) << what;
    EXPECT_EQ(f.BusY, y) << what;
    EXPECT_EQ(f.BusDX, dx) << what;
    EXPECT_EQ(f.BusDY, dy) << what;
  }
};

TEST(Bus, DrivesWithoutClimbingWhenTheDrawSaysNo) {
  BusGame g;
  g.Tick(5);
  g.Expect(310, 320, -2, 0, "five ticks left");
  EXPECT_EQ(g.p.Where(bus(0)).x, 310);
  EXPECT_EQ(g.p.DrawCount(), 5 * 7);
}

TEST(Bus, ClimbsFromACrossingExactlyOneRoadThenDrivesOn) {
  BusGame g;
  g.Set(66, 320, -2);
  g.Draws({kHalf});
  g.Tick();
  g.Expect(64, 318, -2, -2, "the tick it reaches the crossing it starts to climb");
  g.Tick(31);
  g.Expect(64, 256, -2, 0, "32 ticks, one road up");
  g.Tick();
  g.Expect(62, 256, -2, 0, "on in its old direction");
}

TEST(Bus, DecisionDuringAClimbChangesNothing) {
  BusGame g;
  g.Set(64, 300, 2, -2);
  g.Draws({kHalf, kHalf, kHalf});
  g.Tick(3);
  g.Expect(64, 294, 2, -2, "still climbing");
}

TEST(Bus, ClimbsFromTheEntryLaneInSixteenTicks) {
  BusGame g;
  g.Set(2, 352, -2);
  g.Draws({kHalf});
  g.Tick();
  g.Expect(0, 350, -2, -2, "climb starts at x = 0");
  g.Tick(15);
  g.Expect(0, 320, -2, 0, "on the bottom road");
}

TEST(Bus, StandsOneStepBeyondASideEdgeThenTurns) {
  struct Case {
    int x, dx, beyond, back;
    Sprite picture;
  };
  const Case cases[] = {{0, -2, -2, 0, bus(2)}, {320, 2, 322, 320, bus(1)}};
  for (const Case& c : cases) {
    BusGame g;
    g.Set(c.x, 192, c.dx);
    g.Tick();
    g.Expect(c.beyond, 192, -c.dx, 0, "beyond the edge");
    EXPECT_EQ(g.p.Where(bus(0)).x, c.beyond);
    EXPECT_TRUE(g.Shows(bus(0), c.picture));
    g.Draws({kHalf});  // the way back over the edge column decides again
    g.Tick();
    g.Expect(c.back, 190, -c.dx, -2, "back and climbing");
  }
}

TEST(Bus, NeverStartsAClimbOnTheTopRoad) {
  BusGame g;
  g.Set(66, 0, -2);
  g.Draws({kHalf});
  g.Tick();
  g.Expect(64, 0, -2, 0, "top road");
}

TEST(Bus, ArrivingScoresAndSendsTheNextBusInBelowTheField) {
  BusGame g;
  g.Set(318, 0, 2);
  g.f.Score = 4;
  g.Tick();
  EXPECT_EQ(g.p.Where(bus(0)).x, 320) << "seen at the terminal for one tick";
  EXPECT_EQ(g.p.Where(bus(0)).y, 0);
  g.Expect(0, 352, 2, 0, "next bus");
  EXPECT_EQ(g.f.Score, 5);
  g.Tick();
  g.Expect(2, 352, 2, 0, "drives in along the entry lane");
  EXPECT_EQ(g.p.Text(), "SCORE 5");
}

TEST(Bus, ArrivingWhileDrivingLeftKeepsItsDirectionAndPicture) {
  BusGame g;
  g.Tick();  // facing left, as created
  g.Set(320, 2, -2, -2);
  g.Tick();
  g.Expect(0, 352, -2, 0, "climbed into the terminal");
  EXPECT_EQ(g.f.Score, 1);
  g.Draws({kHalf});  // cannot climb: it first drives off the column
  g.Tick();
  g.Expect(-2, 352, 2, 0, "turns at the left edge");
  EXPECT_TRUE(g.Shows(bus(0), bus(2)));
}

TEST(Bus, IgnoresTheBanana) {
  BusGame g;
  g.f.BananaX = 316;
  g.f.BananaY = 320;
  g.Tick(3);
  g.Expect(314, 320, -2, 0, "drives over it");
}

}  // namespace
}  // namespace pukonbo
