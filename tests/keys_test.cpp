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

// A key as pressed: a letter that is no Latin letter on the layout counts by
// its place; a Latin layout's own letter stands (the Z key types "w" on a
// French keyboard, and W is what the player pressed).
TEST(Keys, NonLatinLettersCountByPosition) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    int code;
  };
  const Case cases[] = {
      {SDL_SCANCODE_Z, 0x44f /* Russian ya */, 90},
      {SDL_SCANCODE_Z, 0x3b6 /* Greek zeta */, 90},
      {SDL_SCANCODE_Z, SDLK_z, 90},
      {SDL_SCANCODE_Z, SDLK_w, 87},
      {SDL_SCANCODE_Z, SDLK_y, 89},
      {SDL_SCANCODE_SEMICOLON, 0x436, 255},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
      {SDL_SCANCODE_F1, SDLK_F1, 255},
  };
  for (const Case& c : cases) {
    SDL_Keysym key{};
    key.scancode = c.scancode;
    key.sym = c.sym;
    EXPECT_EQ(VirtualKeyCode(key), c.code) << c.sym;
  }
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
