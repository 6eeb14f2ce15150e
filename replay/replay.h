// Runs the rules from a script of key events and ticks without a window and
// prints the state as JSON Lines, so that a run can be reproduced and checked
// tick by tick.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace pukonbo {

// One line of a script, read.
struct Command {
  enum class Kind { kNothing, kDraws, kSeed, kDown, kUp, kTick, kState, kTraceOn, kTraceOff };
  Kind kind = Kind::kNothing;  // kNothing: a blank line or a comment
  std::vector<double> draws;   // kDraws
  // kSeed: the seed; kDown and kUp: the key code; kTick: how many ticks.
  std::uint64_t number = 0;
  int shift = 0;  // kDown and kUp
};

// Reads one line of a script into command: true, or false with the reason
// (without the "line N: " that the caller adds) when the line is bad.
bool ReadCommand(std::string_view line, Command& command, std::string& reason);

// Reads the whole script from in; writes state lines to out and a
// "line N: ..." error to err. Returns the exit status: 0, or 2 on a bad line.
int RunReplay(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace pukonbo
