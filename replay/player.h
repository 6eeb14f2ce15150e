// Plays a script into a running game: its keys reach the form, its draws
// and seed go to the platform's draws, one tick per step. The replay tool
// steps it as fast as it can; the window and the page once per tick of
// their own clock, deaf to the player's keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "replay/draws.h"
#include "replay/script.h"

namespace pukonbo {

class Player {
 public:
  // What the player asks and tells the program it plays in.
  class Listener {
   public:
    virtual ~Listener() = default;
    // Asked after every tick: true once that tick ended the game.
    virtual bool Ended() = 0;
    // "state", and every tick that did not end the game while "trace on".
    virtual void State() {}
  };

  Player(Form& form, DrawFeed& draws, Listener& listener)
      : form_(form), draws_(draws), listener_(listener) {}

  // More of the script, played after what was added before: a command
  // read from line (ScriptInput), or a whole script.
  void Add(const Command& command, std::string_view line) { script_.Add(command, line); }
  void Add(Script script) { script_.Append(std::move(script)); }

  enum class Progress {
    kTicked,  // one tick ran, and the game goes on
    kOut,     // the script ran out before another tick; Add may bring more
    kEnded,   // the tick that ran ended the game; nothing more is played
  };
  // Runs the script's commands up to and including its next tick.
  Progress Step();
  // Ticks run so far, the one that ended the game included.
  long long Ticks() const { return ticks_; }

  // Where the player is, as a value: a viewer keeps these beside the game's
  // state to seek with. Taken and restored only when every command added has
  // been played (Step returned kOut, or ticked on a command added alone).
  struct Position {
    std::uint64_t ticks_left = 0;
    long long ticks = 0;
    bool trace = false, ended = false;
  };
  Position Where() const { return {ticks_left_, ticks_, trace_, ended_}; }
  // Drops whatever was added and not yet played.
  void Restore(const Position& at) {
    script_ = Script();
    ticks_left_ = at.ticks_left, ticks_ = at.ticks, trace_ = at.trace, ended_ = at.ended;
  }

 private:
  Form& form_;
  DrawFeed& draws_;
  Listener& listener_;
  Script script_;
  std::uint64_t ticks_left_ = 0;  // of the tick command being played
  long long ticks_ = 0;
  bool trace_ = false;
  bool ended_ = false;
};

}  // namespace pukonbo
