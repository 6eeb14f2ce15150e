// pukonbo-replay as a function: the game on the headless platform, played
// by a script read as it comes, its state printed as JSON Lines.
#pragma once

#include <iosfwd>

#include "replay/script.h"

namespace pukonbo {

// Reads the script from in and writes state lines to out. A bad script: the
// lines before the bad one stand, the reader's one line (ScriptInput) goes
// to err, status 2. Output
// that cannot be written: one line on err, status 1. Else 0.
int RunReplay(ByteSource& in, std::ostream& out, std::ostream& err);

}  // namespace pukonbo
