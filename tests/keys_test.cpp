// SDL keys as the key codes the rules test.
#include "platform/sdl/keys.h"

#include <gtest/gtest.h>

namespace pukonbo {
namespace {

TEST(Keys, MapToTheCodesTheRulesKnow) {
  const std::pair<SDL_Keycode, int> cases[] = {
      {SDLK_LEFT, 37},    {SDLK_UP, 38},
      {SDLK_RIGHT, 39},   {SDLK_DOWN, 40},
      {SDLK_z, 90},       {SDLK_a, 65},
      {SDLK_0, 48},       {SDLK_9, 57},
      {SDLK_SPACE, 32},   {SDLK_RETURN, 13},
      {SDLK_F1, 255},     {SDLK_KP_4, 255},
      {SDLK_PAGEUP, 255}, {0x44f /* a Cyrillic letter */, 255},
  };
  for (const auto& [sym, code] : cases) EXPECT_EQ(VirtualKeyCode(sym), code) << sym;
}

TEST(Keys, ShiftStateIsShiftCtrlAltBits) {
  EXPECT_EQ(ShiftState(KMOD_NONE), 0);
  EXPECT_EQ(ShiftState(KMOD_LSHIFT), 1);
  EXPECT_EQ(ShiftState(KMOD_RCTRL), 2);
  EXPECT_EQ(ShiftState(KMOD_LALT | KMOD_RSHIFT), 5);
  EXPECT_EQ(ShiftState(KMOD_NUM | KMOD_CAPS), 0);
}

}  // namespace
}  // namespace pukonbo
