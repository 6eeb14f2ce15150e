// Runs the rules from a script of key events and ticks without a window and
// prints the state as JSON Lines, so that a run can be reproduced and checked
// tick by tick.
#pragma once

#include <iosfwd>

namespace pukonbo {

// Reads the whole script from in; writes state lines to out and a
// "line N: ..." error to err. Returns the exit status: 0, or 2 on a bad line.
int RunReplay(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace pukonbo
