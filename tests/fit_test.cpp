// The desktop's factor: the screen's density rounded to a whole factor, as
// long as the window and a title bar still fit.
#include "platform/sdl/fit.h"

#include <gtest/gtest.h>

namespace pukonbo {
namespace {

TEST(Fit, RoundsTheDensityAndKeepsTheWindowOnTheScreen) {
  struct Case {
    float dpi;
    int width, height, factor;
  };
  const Case cases[] = {
      {96, 1920, 1080, 1},                        // 100 %
      {120, 1920, 1080, 1},                       // 125 %
      {144, 1920, 1080, 1},                       // 150 % stays 1
      {168, 1920, 1080, 2},                       // 175 %
      {192, 3840, 2160, 2},                       // 200 %
      {288, 3840, 2160, 3},                       // 300 %
      {384, 3840, 2160, 4},                       // 400 %: 4 x 354 + 64 fits 2160
      {480, 3840, 2160, 5},                       // 500 %: 5 x 354 + 64 = 1834
      {192, 1366, 768, 1},                        // 2 x 354 + 64 = 772 is more than 768
      {192, 1366, 772, 2},  {192, 705, 2000, 1},  // 2 x 353 = 706 is wider than 705
      {0, 1920, 1080, 1},   {192, 100, 100, 1},   // never below 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopFactor(c.dpi, c.width, c.height), c.factor)
        << c.dpi << " dpi on " << c.width << " x " << c.height;
  }
  EXPECT_EQ(RoomFor(3840, 2160), 5);  // what --scale may use there
  EXPECT_EQ(RoomFor(1920, 1080), 2);
}

}  // namespace
}  // namespace pukonbo
