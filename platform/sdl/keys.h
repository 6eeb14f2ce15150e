// SDL keys as the virtual key codes the rules test.
#pragma once

#include <SDL.h>

namespace pukonbo {

// Left 37, Up 38, Right 39, Down 40; letters 65..90 by the character they
// type in the current layout; digits 48..57; a few common keys by their usual
// codes; anything else 255, which no rule reacts to.
int VirtualKeyCode(SDL_Keycode sym);
// The same for a key as pressed: a letter key of a layout that types no
// Latin letter there (Russian, Greek) counts by its position, as the letter
// it has on a US keyboard, so Z drops the banana on every layout.
int VirtualKeyCode(const SDL_Keysym& key);
// Shift 1, Ctrl 2, Alt 4.
int ShiftState(Uint16 mod);

}  // namespace pukonbo
