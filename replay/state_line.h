// The state line and the game over line, as the replay tool prints them and
// the page's test hook returns them: one JSON object each.
#pragma once

#include <string>
#include <string_view>

#include "game/form1.h"
#include "scene/placements.h"

namespace pukonbo {

// A running game, read-only, as a state line shows it.
struct StateView {
  const Form1& form;
  const Placements& sprites;          // where each sprite is shown, and its picture
  long long tick = 0;                 // ticks run so far
  long long draws = 0;                // random draws made so far
  const std::string* text = nullptr;  // the last line of text drawn; none before the first
};

// The state line, without an end of line, into line (its storage reused).
void WriteStateLine(const StateView& view, std::string& line);
// The game over line: the tick that ended the game and the box's title and text.
void WriteGameOverLine(long long tick, std::string_view title, std::string_view text,
                       std::string& line);
// s as a JSON string, quotes included, appended to out.
void AppendJsonString(std::string_view s, std::string& out);

}  // namespace pukonbo
