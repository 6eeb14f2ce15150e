// The banana: dropped ahead of the pose shown; holds the first man who
// walks onto it until it is dropped out of his reach.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace pukonbo {
namespace {

TEST(BananaDrop, NeedsAPoseAndARoadThatRunsTheWayItFaces) {
  struct Case {
    const char* what;
    int pose_key, x, y;
    int want_x, want_y;  // -100, -100: not dropped
  };
  const Case cases[] = {
      {"left", kKeyLeft, 32, 192, 0, 192},
      {"left, too near the edge", kKeyLeft, 24, 192, -100, -100},
      {"left, off its row", kKeyLeft, 64, 200, -100, -100},
      {"right", kKeyRight, 288, 192, 320, 192},
      {"right, too near the edge", kKeyRight, 296, 192, -100, -100},
      {"down", kKeyDown, 128, 288, 128, 320},
      {"down, too near the edge", kKeyDown, 128, 296, -100, -100},
      {"down, off its column", kKeyDown, 136, 64, -100, -100},
      {"up", kKeyUp, 128, 32, 128, 0},
      {"up, too near the edge", kKeyUp, 128, 24, -100, -100},
      {"up, off its column", kKeyUp, 136, 192, -100, -100},
  };
  for (const Case& c : cases) {
    Game g;
    g.Press(c.pose_key);
    g.f.ZumikaX = c.x;
    g.f.ZumikaY = c.y;
    g.Press(kKeyZ);
    EXPECT_EQ(g.f.BananaX, c.want_x) << c.what;
    EXPECT_EQ(g.f.BananaY, c.want_y) << c.what;
    EXPECT_EQ(g.p.Where(banana).x, Info(banana).x) << c.what << ": the sprite waits for the tick";
  }
}

TEST(BananaDrop, TheStartPictureIsNoPose) {
  Game g;
  g.Press(kKeyZ);
  EXPECT_EQ(g.f.BananaX, -100);
  g.Press(kKeyRight);
  g.Press(kKeyZ);
  EXPECT_EQ(g.f.BananaX, 192);
  EXPECT_EQ(g.f.BananaY, 192);
}

TEST(BananaDrop, UsesThePoseEvenWhenTheTurnFailed) {
  Game g;
  g.Press(kKeyRight);  // moving right along y = 192
  g.Tick();            // x = 168
  g.Press(kKeyDown);   // too far from a column: only the pose turns
  EXPECT_EQ(g.f.ZumikaDX, 8);
  g.Press(kKeyZ);
  EXPECT_EQ(g.f.BananaX, -100) << "facing down off a column";
  g.Tick(3);  // x = 192, a column
  g.Press(kKeyZ);
  EXPECT_EQ(g.f.BananaX, 192);
  EXPECT_EQ(g.f.BananaY, 224);
}

// Man 0 walking left along y = 128 toward a banana at x = 24.
struct Trap : Game {
  Trap() {
    ParkBus(200, 320, 2);
    f.FukumenX[0] = 34;
    f.FukumenDX[0] = -2;
    f.BananaX = 24;
    f.BananaY = 128;
  }
};

TEST(Banana, HoldsAManWithin4PixelsUntilDroppedOutOfReach) {
  Trap g;
  g.Tick(2);  // 32, 30: still free
  EXPECT_EQ(g.f.Slipped[0], 0);
  g.Tick();  // 28: four pixels away
  EXPECT_EQ(g.f.Slipped[0], 1);
  EXPECT_TRUE(g.Shows(fukumen(0), fukumen(4)));
  const long long draws = g.p.DrawCount();
  g.Tick(10);
  EXPECT_EQ(g.f.FukumenX[0], 28) << "held men do not move";
  EXPECT_EQ(g.p.DrawCount() - draws, 10 * 4) << "nor draw";
  // Dropped again 8 further along the road: still within reach.
  g.f.BananaX = 32;
  g.Tick();
  EXPECT_EQ(g.f.Slipped[0], 1);
  // Out of reach: one more tick standing, then he walks on the old step.
  g.f.BananaX = 200;
  g.Tick();
  EXPECT_EQ(g.f.Slipped[0], 0);
  EXPECT_EQ(g.f.FukumenX[0], 28);
  g.Tick();
  EXPECT_EQ(g.f.FukumenX[0], 26);
  EXPECT_TRUE(g.Shows(fukumen(0), fukumen(4))) << "the fallen picture stays until a turn";
}

TEST(Banana, AManWhoNeverHadAStepStaysWhenFreed) {
  Game g;
  g.f.BananaX = 32;
  g.f.BananaY = 128;
  g.Tick();
  EXPECT_EQ(g.f.Slipped[0], 1);
  g.f.BananaX = -100;
  g.Tick(5);
  EXPECT_EQ(g.f.Slipped[0], 0);
  EXPECT_EQ(g.f.FukumenX[0], 32);
}

TEST(Banana, HoldsAManWalkingVerticallyWithin8AndResumesHisMove) {
  Game g;
  g.ParkBus(200, 320, 2);
  g.f.FukumenX[0] = 64;
  g.f.FukumenY[0] = 140;
  g.f.FukumenDY[0] = 2;
  g.f.BananaX = 64;
  g.f.BananaY = 150;
  g.Tick();  // 142: 8 away
  EXPECT_EQ(g.f.Slipped[0], 1);
  g.f.BananaX = 256;
  g.Tick(2);
  EXPECT_EQ(g.f.FukumenY[0], 144);
  EXPECT_EQ(g.f.FukumenDY[0], 2);
}

TEST(Banana, HoldsOnlyOneManAtATime) {
  // Man 1 walks over the banana that holds man 0.
  Trap g;
  g.Tick(3);
  ASSERT_EQ(g.f.Slipped[0], 1);
  g.f.FukumenX[1] = 32;
  g.f.FukumenY[1] = 128;
  g.f.FukumenDX[1] = -2;
  for (int t = 0; t < 6; ++t) {
    g.Tick();
    EXPECT_EQ(g.f.Slipped[1], 0) << "tick " << t;
  }
  EXPECT_EQ(g.f.FukumenX[1], 20) << "walked over it";
}

TEST(Banana, ManZeroIsHeldFirstWhenBothArriveTogether) {
  Game g;
  g.ParkBus(200, 320, 2);
  g.f.FukumenX[1] = 32;
  g.f.FukumenY[1] = 128;
  g.f.BananaX = 32;
  g.f.BananaY = 128;
  g.Tick();
  EXPECT_EQ(g.f.Slipped[0], 1);
  EXPECT_EQ(g.f.Slipped[1], 0);
}

TEST(Banana, ManOneIsHeldOnTheTickManZeroIsFreed) {
  Game g;
  g.ParkBus(200, 320, 2);
  g.f.BananaX = 32;
  g.f.BananaY = 128;
  g.Tick();
  ASSERT_EQ(g.f.Slipped[0], 1);
  g.f.BananaX = 288;  // where man 1 stands
  g.f.BananaY = 0;
  g.Tick();
  EXPECT_EQ(g.f.Slipped[0], 0);
  EXPECT_EQ(g.f.Slipped[1], 1);
  EXPECT_TRUE(g.Shows(fukumen(1), fukumen(4)));
}

TEST(Banana, AHeldManBesideTheBusDoesNotEndTheGame) {
  Game g;
  g.f.BananaX = 32;
  g.f.BananaY = 128;
  g.Tick();
  ASSERT_EQ(g.f.Slipped[0], 1);
  g.ParkBus(40, 128, -2);  // drives right through him
  g.Tick(10);
  EXPECT_FALSE(g.p.Ended());
}

}  // namespace
}  // namespace pukonbo
