// The command line of the game, read before any window opens.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file/recorder.h"
#include "platform/file/script_file.h"

namespace pukonbo {

struct Options {
  int scale = 0;  // a whole factor from 1 to 8; 0: the desktop's own choice
  bool fullscreen = false;
  std::string record_path, play_path;  // --record, --play
  // Once the options are read, by OpenFiles:
  std::unique_ptr<Recorder> record;  // --record: opened, not started
  std::optional<Script> play;        // --play: read and checked
};

// Reads the command line into options; it only reads. Returns the exit
// status when the program is to stop now: 0 after --help or --version (on
// stdout), 2 after a fault (one line on stderr and a pointer to --help).
std::optional<int> ReadOptions(int argc, char** argv, Options& options);
// Then opens the file to record and reads the script to play: status 2 and
// one line on stderr when one cannot be used.
std::optional<int> OpenFiles(Options& options);

}  // namespace pukonbo
