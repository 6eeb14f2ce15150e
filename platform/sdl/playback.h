// A replay script played in the window: its keys reach the game, its draws
// and seed feed the game's random draws, its ticks run at the window's pace.
// No SDL here; the loop asks before every tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/random.h"
#include "replay/replay.h"

namespace pukonbo {

class Playback {
 public:
  // Reads and checks the whole script at path before any window opens:
  // false and one line ("cannot read ..." or "PATH: line N: reason", the
  // replay tool's reason) when it cannot be played.
  bool Load(const std::string& path, std::string& error);
  // Called before every tick: runs the script's commands up to its next
  // tick. False once the script has no tick left; "state" and "trace" do
  // nothing here.
  bool BeforeTick(Form& form, ScriptedDraws& draws);

 private:
  std::vector<Command> commands_;
  std::size_t next_ = 0;
  std::uint64_t ticks_left_ = 0;  // of the tick command being played
};

}  // namespace pukonbo
