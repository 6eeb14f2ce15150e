#include "platform/sdl/keys.h"

namespace pukonbo {

int VirtualKeyCode(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
      return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 17;
    case SDLK_LALT:
    case SDLK_RALT:
      return 18;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    default:
      break;
  }
  if (sym >= SDLK_a && sym <= SDLK_z) return 65 + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return 48 + (sym - SDLK_0);
  return 255;
}

int VirtualKeyCode(const SDL_Keysym& key) {
  // SDL gives a non-Latin letter as its Unicode character; those below 128
  // are the layout's own choice and stand.
  const bool non_latin = key.sym >= 128 && !(key.sym & SDLK_SCANCODE_MASK);
  if (non_latin && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
    return 65 + (key.scancode - SDL_SCANCODE_A);
  return VirtualKeyCode(key.sym);
}

int ShiftState(Uint16 mod) {
  return ((mod & KMOD_SHIFT) ? 1 : 0) | ((mod & KMOD_CTRL) ? 2 : 0) | ((mod & KMOD_ALT) ? 4 : 0);
}

}  // namespace pukonbo
