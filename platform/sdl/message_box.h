// The modal game-over box, drawn by the game itself so that it looks like
// the game and so that closing the main window while it is open still ends
// the program at once.
#pragma once

#include <string_view>

struct SDL_Window;

namespace pukonbo {

// Shows text under title with one OK button, centred over parent and drawn
// at the field's whole factor (pixels per field unit), and returns when
// the player closes it (OK, Enter, Space, Escape, a pad's south button, its
// close box) or closes parent. No event reaches the game meanwhile. When no
// box can be shown, the text goes to stderr instead. False when it closed
// because parent was closed or the program was asked to quit.
bool ShowModalBox(SDL_Window* parent, std::string_view text, std::string_view title,
                  int factor = 1);

}  // namespace pukonbo
