// The command line of the game, read before any window opens.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "replay/record.h"
#include "replay/script.h"

namespace pukonbo {

struct Options {
  int scale = 0;  // a whole factor from 1 to 8; 0: the desktop's own choice
  bool fullscreen = false;
  std::unique_ptr<Recorder> record;  // --record: opened, not started
  std::optional<std::vector<Command>> play;  // --play: read and checked
};

// Reads the command line into options, opening the file to record and
// reading the script to play. Returns the exit status when the program is
// to stop now: 0 after --help or --version (on stdout), 2 after a fault (one
// line on stderr, with a pointer to --help for a fault of the options).
std::optional<int> ReadOptions(int argc, char** argv, Options& options);

}  // namespace pukonbo
