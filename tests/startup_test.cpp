// The town as it opens, the first tick, the order of a tick and the player's bounds.
#include <gtest/gtest.h>

#include <climits>

#include "game_fixture.h"

namespace pukonbo {
namespace {

TEST(StartUp, GivesEveryFieldItsStartValue) {
  Game g;
  const Form1& f = g.f;
  EXPECT_EQ(f.ZumikaX, 160);
  EXPECT_EQ(f.ZumikaY, 192);
  EXPECT_EQ(f.ZumikaDX, 0);
  EXPECT_EQ(f.ZumikaDY, 0);
  EXPECT_EQ(f.TerminalX, 320);
  EXPECT_EQ(f.BusX, 320);
  EXPECT_EQ(f.BusY, 320);
  EXPECT_EQ(f.BusDX, -2);
  EXPECT_EQ(f.BusDY, 0);
  EXPECT_EQ(f.FukumenX[0], 32);
  EXPECT_EQ(f.FukumenY[0], 128);
  EXPECT_EQ(f.FukumenX[1], 288);
  EXPECT_EQ(f.FukumenY[1], 0);
  // The OR is zero only when all four steps are zero.
  EXPECT_EQ(f.FukumenDX[0] | f.FukumenDX[1] | f.FukumenDY[0] | f.FukumenDY[1], 0);
  EXPECT_EQ(f.Slipped[0] | f.Slipped[1], 0);
  EXPECT_EQ(f.BananaX, -100);
  EXPECT_EQ(f.BananaY, -100);
  EXPECT_EQ(f.Score, 0);
  EXPECT_EQ(g.p.BackColour(), (Rgb{198, 198, 198}));
  // The start randomizes once and draws no random number yet.
  EXPECT_EQ(g.p.RandomizeCount(), 1);
  EXPECT_EQ(g.p.DrawCount(), 0);
  EXPECT_FALSE(g.p.Text().has_value());
}

TEST(StartUp, MovesNoSpriteAndHidesThePoseLibrary) {
  Game g;
  // Until the first tick, every sprite stands where its table entry puts it.
  for (int i = 0; i < kSpriteCount; ++i) {
    const SpriteInfo& info = SpriteTable()[i];
    const auto at = g.p.Where(static_cast<Sprite>(i));
    EXPECT_EQ(at.x, info.x) << info.name;
    EXPECT_EQ(at.y, info.y) << info.name;
  }
  // The sprites on show stand at their table places, not where the state puts them: bus(0) is at x
  // 256 while BusX is 320.
  const std::pair<Sprite, std::pair<int, int>> shown[] = {{zumika(0), {160, 192}},
                                                          {fukumen(0), {32, 128}},
                                                          {fukumen(1), {288, 0}},
                                                          {bus(0), {256, 320}},
                                                          {terminal, {320, 0}}};
  for (const auto& [s, at] : shown) {
    EXPECT_EQ(g.p.Where(s).x, at.first) << Info(s).name;
    EXPECT_EQ(g.p.Where(s).y, at.second) << Info(s).name;
  }
  // Every other pose and image sits at x 424 or beyond, to the right of the field the player is
  // held within.
  for (Sprite s : {zumika(1), zumika(2), zumika(3), zumika(4), fukumen(2), fukumen(3), fukumen(4),
                   bus(1), bus(2), banana, ie, ki}) {
    EXPECT_GE(g.p.Where(s).x, 424) << Info(s).name;
  }
}

TEST(StartUp, CopiesOfAnImageAreDifferentPictures) {
  Game g;
  // The player's start picture looks like the right pose but is none of the poses.
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(g.Shows(zumika(0), zumika(k))) << k;
  EXPECT_FALSE(g.Shows(fukumen(0), fukumen(3)));
  EXPECT_FALSE(g.Shows(fukumen(1), fukumen(2)));
  EXPECT_FALSE(g.Shows(bus(0), bus(1)));
  // Showing another sprite's picture shares it.
  g.p.SetPicture(fukumen(0), g.p.PictureOf(fukumen(3)));
  EXPECT_TRUE(g.Shows(fukumen(0), fukumen(3)));
}

TEST(StartUp, DressesTheBlocksAsACheckerboardWithCornerTrees) {
  Game g;
  // Even blocks show a tree and odd ones a house, so the four corners 0, 4, 20 and 24, all even,
  // are trees.
  for (int k = 0; k < 25; ++k) {
    EXPECT_TRUE(g.Shows(kabe(k), k % 2 == 0 ? ki : ie)) << "kabe " << k;
  }
  EXPECT_TRUE(g.Shows(kabe(0), ki));
  EXPECT_TRUE(g.Shows(kabe(4), ki));
  EXPECT_TRUE(g.Shows(kabe(20), ki));
  EXPECT_TRUE(g.Shows(kabe(24), ki));
  EXPECT_TRUE(g.Shows(kabe(1), ie));
}

TEST(Tick, FirstTickPlacesEveryActorFromTheState) {
  Game g;
  g.Tick();
  EXPECT_EQ(g.p.Text(), "SCORE 0");
  EXPECT_EQ(g.p.TextAt().x, 0);
  EXPECT_EQ(g.p.TextAt().y, 0);
  EXPECT_EQ(g.p.Where(zumika(0)).x, 160);
  EXPECT_EQ(g.p.Where(zumika(0)).y, 192);
  EXPECT_EQ(g.p.Where(terminal).x, 320);
  // The bus takes its first step of BusDX from BusX: 320 - 2 = 318, replacing the table's 256.
  EXPECT_EQ(g.p.Where(bus(0)).x, 318);
  EXPECT_EQ(g.p.Where(bus(0)).y, 320);
  EXPECT_EQ(g.f.BusDY, 0);
  EXPECT_EQ(g.p.Where(banana).x, -100);
  EXPECT_EQ(g.p.Where(banana).y, -100);
  // The bus's climb draw, then three for each man.
  EXPECT_EQ(g.p.DrawCount(), 7);
}

TEST(Tick, RunsItsStepsInTheirFixedOrder) {
  Game g;
  g.p.StartLog();
  g.Tick();
  // The score line comes first, then the player, terminal and bus; each man's move is followed by
  // a banana move.
  const std::vector<std::string> expected = {"Print 0 0 SCORE 0",    "Move zumika0 160 192",
                                             "Move terminal 320 0",  "Move bus0 318 320",
                                             "Move fukumen0 32 128", "Move banana -100 -100",
                                             "Move fukumen1 288 0",  "Move banana -100 -100"};
  EXPECT_EQ(g.p.Log(), expected);
}

TEST(Tick, DrawsTheScoreLineEveryTick) {
  Game g;
  // Three ticks print the score line three times, once each.
  g.Tick(3);
  EXPECT_EQ(g.p.TextCount(), 3);
  // The new score shows only when the next tick prints it.
  g.f.Score = 12;
  g.Tick();
  EXPECT_EQ(g.p.Text(), "SCORE 12");
}

TEST(Tick, HoldsThePlayerInsideTheFieldWithItsStepKept) {
  struct Case {
    int x, y, dx, dy;
    int x1, y1;  // after one tick
    int x2, y2;  // after two
  };
  // A player at an edge and stepping outward stays put; from 312 one step of 8 reaches 320 and is
  // then held; 160 walks freely to 168 and 176.
  const Case cases[] = {
      {320, 192, 8, 0, 320, 192, 320, 192}, {0, 192, -8, 0, 0, 192, 0, 192},
      {64, 320, 0, 8, 64, 320, 64, 320},    {64, 0, 0, -8, 64, 0, 64, 0},
      {312, 192, 8, 0, 320, 192, 320, 192}, {64, 8, 0, -8, 64, 0, 64, 0},
      {160, 192, 8, 0, 168, 192, 176, 192},
  };
  for (const Case& c : cases) {
    Game g;
    g.f.ZumikaX = c.x;
    g.f.ZumikaY = c.y;
    g.f.ZumikaDX = c.dx;
    g.f.ZumikaDY = c.dy;
    g.Tick();
    EXPECT_EQ(g.f.ZumikaX, c.x1) << c.x << "," << c.y;
    EXPECT_EQ(g.f.ZumikaY, c.y1) << c.x << "," << c.y;
    g.Tick();
    EXPECT_EQ(g.f.ZumikaX, c.x2) << c.x << "," << c.y;
    EXPECT_EQ(g.f.ZumikaY, c.y2) << c.x << "," << c.y;
    EXPECT_EQ(g.p.Where(zumika(0)).x, c.x2);
    EXPECT_EQ(g.p.Where(zumika(0)).y, c.y2);
    // Holding the player at the edge leaves the step as it was.
    EXPECT_EQ(g.f.ZumikaDX, c.dx);
    EXPECT_EQ(g.f.ZumikaDY, c.dy);
  }
}

TEST(NumberToText, PutsASpaceWhereANonNegativeNumberHasNoSign) {
  const std::pair<int, const char*> cases[] = {{0, " 0"},
                                               {3, " 3"},
                                               {12, " 12"},
                                               {-3, "-3"},
                                               {INT_MAX, " 2147483647"},
                                               {INT_MIN, "-2147483648"}};
  // Str puts a space before a non-negative number, and INT_MIN, whose negation cannot be held,
  // still prints in full.
  for (const auto& [n, text] : cases) EXPECT_EQ(Str(n), text) << n;
}

}  // namespace
}  // namespace pukonbo
