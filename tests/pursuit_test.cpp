// The masked men: turns toward the bus's side, road changes at crossings,
// side edges, and the catch that ends the game.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace pukonbo {
namespace {

// One masked man's position and per-tick step, as the game keeps them in the parallel FukumenX,
// FukumenY, FukumenDX and FukumenDY arrays.
struct Man {
  int x, y, dx, dy;
};

// Man 0 set up as given, man 1 parked with no step; the bus driving along
// y = 320 unless set otherwise. Draws per tick: bus, man 0 (left, right,
// road), man 1 (left, right, road).
struct ManGame : Game {
  // Writes all four arrays at index i together, so a test sets position and step in one call; Get
  // reads them back in the same order.
  void Set(int i, Man m) {
    f.FukumenX[i] = m.x;
    f.FukumenY[i] = m.y;
    f.FukumenDX[i] = m.dx;
    f.FukumenDY[i] = m.dy;
  }
  Man Get(int i) const { return {f.FukumenX[i], f.FukumenY[i], f.FukumenDX[i], f.FukumenDY[i]}; }
  // One tick with man 0's three draws given.
  void TickMan0(double left, double right, double road) {
    // Seven draws in the per-tick order above: the first kNo is the bus's and the last three are
    // man 1's, so only man 0's draws can fire.
    Draws({kNo, left, right, road, kNo, kNo, kNo});
    Tick();
  }
};

// Compares field by field, so a failure names the field that differs along with the case's label.
void ExpectMan(const Man& got, const Man& want, const std::string& what) {
  EXPECT_EQ(got.x, want.x) << what;
  EXPECT_EQ(got.y, want.y) << what;
  EXPECT_EQ(got.dx, want.dx) << what;
  EXPECT_EQ(got.dy, want.dy) << what;
}

TEST(Pursuit, MenWithoutAStepStandStillUntilATurnFires) {
  ManGame g;
  // Forty ticks of the fixture's draws leave both men at their starting places with zero steps.
  g.Tick(40);
  ExpectMan(g.Get(0), {32, 128, 0, 0}, "man 0");
  ExpectMan(g.Get(1), {288, 0, 0, 0}, "man 1");
}

TEST(Pursuit, TurnsTowardTheBusSideOnlyWhenTheDrawFires) {
  struct Case {
    const char* what;
    int man_x, bus_x;
    double left, right;
    int want_dx;
    Sprite picture;
  };
  // The bus moves 2 before the man decides: bus_x is where it stands then.
  const Case cases[] = {
      {"left draw, bus to the left", 160, 100, kFire, kNo, -2, fukumen(2)},
      {"left draw, bus to the right", 160, 220, kFire, kNo, 0, fukumen(0)},
      {"right draw, bus to the right", 160, 220, kNo, kFire, 2, fukumen(3)},
      {"right draw, bus to the left", 160, 100, kNo, kFire, 0, fukumen(0)},
      {"both draws, in the bus's column", 160, 160, kFire, kFire, 0, fukumen(0)},
      {"a draw above 2/15 does not fire", 160, 100, 0.14, kNo, 0, fukumen(0)},
  };
  for (const Case& c : cases) {
    ManGame g;
    // The bus parked at bus_x + 2 with step -2 stands at bus_x when the man decides; for example
    // 102 becomes 100, left of a man at 160.
    g.ParkBus(c.bus_x + 2, 320, -2);
    g.Set(0, {c.man_x, 192, 0, 0});
    g.TickMan0(c.left, c.right, kNo);
    EXPECT_EQ(g.f.FukumenDX[0], c.want_dx) << c.what;
    // The turn and the step happen in the same tick: 160 + (-2) = 158.
    EXPECT_EQ(g.f.FukumenX[0], c.man_x + c.want_dx) << c.what;
    EXPECT_TRUE(g.Shows(fukumen(0), c.picture)) << c.what;
  }
}

TEST(Pursuit, ChangesRoadOnlyOnTheTickHeWalksOntoACrossing) {
  struct Case {
    const char* what;
    Man start;
    int bus_y, banana_x;
    double road;
    Man want;
  };
  const Case cases[] = {
      {"down toward the bus", {62, 128, 2, 0}, 320, -100, kHalf, {64, 130, 2, 2}},
      {"up toward the bus", {62, 128, 2, 0}, 0, -100, kHalf, {64, 126, 2, -2}},
      {"the draw says no", {62, 128, 2, 0}, 320, -100, kNo, {64, 128, 2, 0}},
      {"bus on his own road", {62, 128, 2, 0}, 128, -100, kHalf, {64, 128, 2, 0}},
      {"walking off the column", {64, 128, 2, 0}, 320, -100, kHalf, {66, 128, 2, 0}},
      {"never onto the banana's column", {62, 128, 2, 0}, 320, 64, kHalf, {64, 128, 2, 0}},
      {"down to y = 384 after a bus on the entry lane",
       {318, 320, 2, 0},
       352,
       -100,
       kHalf,
       {320, 322, 2, 2}},
  };
  for (const Case& c : cases) {
    ManGame g;
    // The bus only gives a road to compare with; its x of 200 keeps it away from the men.
    g.ParkBus(200, c.bus_y, 2);
    // A banana at x = -100 is on no column, so it blocks no crossing except in the case that moves
    // it to 64.
    g.f.BananaX = c.banana_x;
    g.Set(0, c.start);
    // From x = 62 a step of 2 lands on column 64, and the road draw fires on that tick; from 64 he
    // walks to 66, so no crossing is reached.
    g.TickMan0(kNo, kNo, c.road);
    ExpectMan(g.Get(0), c.want, c.what);
  }
}

TEST(Pursuit, AVerticalMoveRunsAFullRoadWhateverTheBusDoes) {
  ManGame g;
  g.ParkBus(10, 320, 2);
  g.Set(0, {62, 128, 2, 0});
  g.TickMan0(kNo, kNo, kHalf);
  // Turn draws fire during the move: they change his walking step only.
  g.TickMan0(kFire, kNo, kNo);
  // Moving the bus above him does not turn him back: ticks 2 to 32 carry y from 130 to 192, one
  // road of 64, while x stays at 64 though the step is -2.
  g.ParkBus(200, 0, 2);
  g.Tick(30);
  ExpectMan(g.Get(0), {64, 192, -2, 0}, "64 pixels down, then walks the new way");
  g.Tick();
  ExpectMan(g.Get(0), {62, 192, -2, 0}, "off the column");
}

TEST(Pursuit, FollowsABusOnTheEntryLaneDownTo384AndBack) {
  ManGame g;
  g.ParkBus(200, 352, 2);
  g.Set(0, {318, 320, 2, 0});
  g.TickMan0(kNo, kNo, kHalf);
  // 384 is the next multiple of 64 below 320: one tick to 322, then 31 ticks of 2 cover the
  // remaining 62.
  g.Tick(31);
  ExpectMan(g.Get(0), {320, 384, 2, 0}, "the next multiple of 64");
}

TEST(Pursuit, StandsOneStepBeyondASideEdgeThenTurns) {
  struct Case {
    Man start;
    Man want;
    Sprite picture;
  };
  const Case cases[] = {{{0, 64, -2, 0}, {-2, 64, 2, 0}, fukumen(3)},
                        {{320, 64, 2, 0}, {322, 64, -2, 0}, fukumen(2)}};
  for (const Case& c : cases) {
    ManGame g;
    g.ParkBus(160, 320, 2);
    g.Set(0, c.start);
    // At x = 0 with step -2 he goes to -2 and his step flips to 2, showing the right-facing
    // picture; at 320 it mirrors.
    g.Tick();
    ExpectMan(g.Get(0), c.want, "beyond the edge");
    EXPECT_TRUE(g.Shows(fukumen(0), c.picture));
    g.Tick();
    EXPECT_EQ(g.f.FukumenX[0], c.start.x);
  }
}

TEST(Pursuit, CatchesTheBusWithin16PixelsOnBothAxes) {
  struct Case {
    int man_x, man_y;
    bool caught;
  };
  // The bus ends the tick at (98, 320).
  const Case cases[] = {{82, 320, true}, {80, 320, false}, {114, 320, true}, {116, 320, false},
                        {98, 304, true}, {98, 302, false}, {98, 336, true},  {98, 338, false},
                        {82, 304, true}, {80, 302, false}};
  for (const Case& c : cases) {
    ManGame g;
    // The bus ends the tick at 98; a catch needs both offsets of at most 16, so 82 and 114 catch
    // and 80 and 116 do not.
    g.ParkBus(100, 320, -2);
    g.Set(0, {c.man_x, c.man_y, 0, 0});
    g.Tick();
    EXPECT_EQ(g.p.Ended(), c.caught) << c.man_x << "," << c.man_y;
  }
}

TEST(Pursuit, ACatchShowsTheScoreAndEndsWithoutFinishingTheTick) {
  ManGame g;
  g.f.Score = 3;
  g.ParkBus(100, 320, -2);
  g.Set(0, {90, 320, 0, 0});
  g.f.BananaX = 0;
  g.f.BananaY = 0;
  g.Tick();
  ASSERT_TRUE(g.p.Ended());
  ASSERT_TRUE(g.p.MessageBox().has_value());
  EXPECT_EQ(g.p.MessageBox()->title, "GAME OVER");
  EXPECT_EQ(g.p.MessageBox()->text, "SCORE 3");
  // Man 0's banana check and man 1's step never ran.
  EXPECT_EQ(g.p.Where(banana).x, Info(banana).x);
  // Four draws: the bus's and man 0's three; man 1's three were never taken.
  EXPECT_EQ(g.p.DrawCount(), 4);
}

TEST(Pursuit, ManOneIsTestedAfterManZeroMoves) {
  ManGame g;
  g.ParkBus(100, 320, -2);
  g.Set(1, {100, 320, 0, 0});
  g.Tick();
  EXPECT_TRUE(g.p.Ended());
  EXPECT_EQ(g.p.Where(banana).x, -100) << "man 0's banana check ran first";
  // All seven draws were taken: man 1's catch is found only after his own three draws.
  EXPECT_EQ(g.p.DrawCount(), 7);
}

}  // namespace
}  // namespace pukonbo
