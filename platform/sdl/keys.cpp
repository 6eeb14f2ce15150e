/*
 * Maps SDL keys to the game's virtual key codes. Named keys go through the switch. Letters and
 * digits map by their offset within SDL's range, so SDLK_c, two past SDLK_a, gives kKeyA + 2.
 * Anything else is kNoKey.
 */
#include "platform/sdl/keys.h"

#include "platform/platform.h"

namespace pukonbo {

int VirtualKeyCode(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LEFT:
      return kKeyLeft;
    case SDLK_UP:
      return kKeyUp;
    case SDLK_RIGHT:
      return kKeyRight;
    case SDLK_DOWN:
      return kKeyDown;
    case SDLK_BACKSPACE:
      return kKeyBackspace;
    case SDLK_TAB:
      return kKeyTab;
    case SDLK_RETURN:
      return kKeyEnter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return kKeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return kKeyControl;
    case SDLK_LALT:
    case SDLK_RALT:
      return kKeyAlt;
    case SDLK_ESCAPE:
      return kKeyEscape;
    case SDLK_SPACE:
      return kKeySpace;
    default:
      break;
  }
  if (sym >= SDLK_a && sym <= SDLK_z) return kKeyA + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return kKey0 + (sym - SDLK_0);
  return kNoKey;
}

int VirtualKeyCode(const SDL_Keysym& key) {
  // SDL gives a non-Latin letter as its Unicode character; those below 128
  // are the layout's own choice and stand.
  const bool non_latin = key.sym >= 128 && !(key.sym & SDLK_SCANCODE_MASK);
  // Keys without a character, such as the arrows and F keys, carry SDLK_SCANCODE_MASK and are not
  // counted as non-Latin.
  if (non_latin && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
    return kKeyA + (key.scancode - SDL_SCANCODE_A);
  return VirtualKeyCode(key.sym);
}

int ShiftState(Uint16 mod) {
  // Left and right keys alike set each bit; Shift with Alt gives 1 | 4 = 5.
  return ((mod & KMOD_SHIFT) ? 1 : 0) | ((mod & KMOD_CTRL) ? 2 : 0) | ((mod & KMOD_ALT) ? 4 : 0);
}

}  // namespace pukonbo
