/*
 * Plays the script one tick per Step: commands that take no time run back to back until a tick
 * command sets ticks_left_, and "tick 3" then spans three calls, each running one Timer1_Timer.
 */
#include "replay/player.h"

namespace pukonbo {

Player::Progress Player::Step() {
  if (ended_) return Progress::kEnded;
  while (ticks_left_ == 0) {
    Command c;
    // The script ran out with ticks_left_ still zero, so when Add brings more, the next Step
    // resumes with the next unplayed command.
    if (!script_.Take(c)) return Progress::kOut;
    switch (c.kind) {
      case Command::Kind::kNothing:
        break;
      case Command::Kind::kDraws:
        for (double r : c.draws) draws_.Queue(r);
        break;
      case Command::Kind::kSeed:
        draws_.Seed(static_cast<std::uint32_t>(c.number));
        break;
      case Command::Kind::kDown:
        form_.Form_KeyDown(static_cast<int>(c.number), c.shift);
        break;
      case Command::Kind::kUp:
        form_.Form_KeyUp(static_cast<int>(c.number), c.shift);
        break;
      case Command::Kind::kTick:
        ticks_left_ = c.number;
        break;
      case Command::Kind::kState:
        listener_.State();
        break;
      case Command::Kind::kTraceOn:
      case Command::Kind::kTraceOff:
        trace_ = c.kind == Command::Kind::kTraceOn;
        break;
    }
  }
  --ticks_left_;
  form_.Timer1_Timer();
  ++ticks_;
  if (listener_.Ended()) {
    ended_ = true;
    script_ = Script();
    return Progress::kEnded;
  }
  // A tick that ended the game is reported by kEnded alone, never by a trace state line.
  if (trace_) listener_.State();
  return Progress::kTicked;
}

}  // namespace pukonbo
