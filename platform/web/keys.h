// The browser's keys as the key codes the rules test, as the desktop's keys.cpp
// gives them.
#pragma once

#include <emscripten/html5.h>

namespace pukonbo {

// Arrows, letters by the character typed (on a layout without Latin letters,
// by the key's place), digits, and the few keys that have codes of their
// own; kNoKey for the rest.
int VirtualKeyCode(const EmscriptenKeyboardEvent& e);
// Shift 1, Ctrl 2, Alt 4.
int ShiftState(const EmscriptenKeyboardEvent& e);
// Keys that start a waiting game: not Tab (it moves the focus), Escape, a
// modifier alone or a key the game does not know.
bool StartsAGame(int code);

}  // namespace pukonbo
