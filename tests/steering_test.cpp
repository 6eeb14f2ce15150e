// Arrow keys: the pose turns on every press; the step changes only near a
// road that runs the new way, after a snap onto it.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace pukonbo {
namespace {

// One arrow press: the player's place and step before it, the key, and the place and step expected
// after it.
struct Press {
  const char* what;
  int x, y, dx, dy;  // before
  int key;
  int want_x, want_y, want_dx, want_dy;
};

// The pose each arrow must show; any key that is not Up, Down or Left maps to the right pose.
Sprite PoseFor(int key) {
  switch (key) {
    case kKeyUp:
      return zumika(4);
    case kKeyDown:
      return zumika(3);
    case kKeyLeft:
      return zumika(2);
    default:
      return zumika(1);
  }
}

TEST(Steering, ArrowPressesTurnThePoseAndSnapNearARoad) {
  // Roads run at x 128 and 192 and at rows such as y 192 and 256: 208 is 16 from 192 and snaps,
  // while 168 is 24 from 192 and 40 from 128 and only turns.
  const Press cases[] = {
      {"up at the start only turns", 160, 192, 0, 0, kKeyUp, 160, 192, 0, 0},
      {"up snaps down to the road", 144, 192, 0, 0, kKeyUp, 128, 192, 0, -8},
      {"up snaps up to the road", 176, 192, 0, 0, kKeyUp, 192, 192, 0, -8},
      {"up 16 past a road still snaps", 208, 192, 0, 0, kKeyUp, 192, 192, 0, -8},
      {"up 24 from any road only turns", 168, 192, 0, 0, kKeyUp, 168, 192, 0, 0},
      {"down snaps", 136, 192, 8, 0, kKeyDown, 128, 192, 0, 8},
      {"left snaps the row", 64, 200, 0, 8, kKeyLeft, 64, 192, -8, 0},
      {"right snaps the row up", 64, 240, 0, 8, kKeyRight, 64, 256, 8, 0},
      {"right near no row keeps moving down", 64, 224, 0, 8, kKeyRight, 64, 224, 0, 8},
      {"reversal on the same road", 200, 192, 8, 0, kKeyLeft, 200, 192, -8, 0},
      {"down at the bottom edge", 320, 320, 0, 0, kKeyDown, 320, 320, 0, 8},
      {"left at the left edge", 0, 64, 0, 0, kKeyLeft, 0, 64, -8, 0},
  };
  for (const Press& c : cases) {
    Game g;
    g.f.ZumikaX = c.x;
    g.f.ZumikaY = c.y;
    g.f.ZumikaDX = c.dx;
    g.f.ZumikaDY = c.dy;
    g.Press(c.key);
    EXPECT_EQ(g.f.ZumikaX, c.want_x) << c.what;
    EXPECT_EQ(g.f.ZumikaY, c.want_y) << c.what;
    EXPECT_EQ(g.f.ZumikaDX, c.want_dx) << c.what;
    EXPECT_EQ(g.f.ZumikaDY, c.want_dy) << c.what;
    // The pose turns on every press, whether or not the step changed.
    EXPECT_TRUE(g.Shows(zumika(0), PoseFor(c.key))) << c.what;
  }
}

TEST(Steering, AKeyPressMovesNothingUntilTheTick) {
  Game g;
  g.Tick();
  // The press changes only the step; the sprite moves from 160 to 168 at the next tick.
  g.Press(kKeyRight);
  EXPECT_EQ(g.p.Where(zumika(0)).x, 160);
  g.Tick();
  EXPECT_EQ(g.p.Where(zumika(0)).x, 168);
}

TEST(Steering, ReleasingAnyArrowStopsThePlayerAndOtherKeysDoNothing) {
  // Keys 0 to 299 are tried, and the four arrows are taken as one run from kKeyLeft to kKeyDown.
  for (int key = 0; key < 300; ++key) {
    Game g;
    g.f.ZumikaDX = 0;
    g.f.ZumikaDY = -8;  // moving up, as after a tap of Left whose road test failed
    const Picture pose = g.p.PictureOf(zumika(0));
    g.Release(key);
    const bool arrow = key >= kKeyLeft && key <= kKeyDown;
    EXPECT_EQ(g.f.ZumikaDY, arrow ? 0 : -8) << key;
    // Z is left out, since its press is not checked to leave the banana alone.
    if (key != kKeyZ && !arrow) {
      g.Press(key);
      EXPECT_EQ(g.f.ZumikaDY, -8) << key;
      EXPECT_EQ(g.p.PictureOf(zumika(0)), pose) << key;
      EXPECT_EQ(g.f.BananaX, -100) << key;
    }
  }
}

TEST(Steering, ModifiersChangeNothing) {
  Game plain, shifted;
  // The same press with shift 0 and with shift 7 must leave the same place and pose.
  plain.f.Form_KeyDown(kKeyUp, 0);
  shifted.f.Form_KeyDown(kKeyUp, 7);
  EXPECT_EQ(plain.f.ZumikaY, shifted.f.ZumikaY);
  EXPECT_EQ(plain.p.PictureOf(zumika(0)), shifted.p.PictureOf(zumika(0)));
  // A release with a modifier held still stops the player.
  shifted.f.Form_KeyUp(kKeyUp, 3);
  EXPECT_EQ(shifted.f.ZumikaDY, 0);
}

TEST(Steering, HeldArrowTurnsOnTheFirstRepeatWithinReachOfTheRoad) {
  Game g;
  // Walking right along y = 192 from x = 160, holding Up: repeats every tick.
  g.Press(kKeyRight);
  int turned_at = -1;
  // Each tick steps 8 to the right before Up repeats; at 168 the road at 192 is 24 away and out of
  // reach, at 176 it is 16 away, so the player snaps onto it.
  for (int t = 0; t < 10 && turned_at < 0; ++t) {
    g.Tick();
    g.Press(kKeyUp);
    if (g.f.ZumikaDY == -8) turned_at = g.f.ZumikaX;
  }
  // 168, 176: 176 + 16 = 192, within reach of x = 192.
  EXPECT_EQ(turned_at, 192);
  EXPECT_EQ(g.f.ZumikaDX, 0);
}

}  // namespace
}  // namespace pukonbo
