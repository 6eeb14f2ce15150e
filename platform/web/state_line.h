// The page's game state as one JSON line, written by the replay tool's own
// writer, so a test can hold the page against the tool line for line.
#pragma once

#include <string>

#include "game/form1.h"
#include "platform/web/web.h"

namespace pukonbo {

// A state line; once the game is over, the game over line instead.
std::string StateLine(const Form1& f, const WebPlatform& p, long long ticks);

}  // namespace pukonbo
