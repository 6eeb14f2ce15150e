// The replay script: one command a line, read the same way by the replay
// tool, the window's --play and the page. A bad line is reported as
// "line N: reason", or "FILE: line N: reason" where the script is a file.
#pragma once

#include <cstdint>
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
// (without the "line N: " that ScriptReader adds) when the line is bad.
bool ReadCommand(std::string_view line, Command& command, std::string& reason);

// Reads a script line by line, counting the lines for its one error format.
class ScriptReader {
 public:
  // Reads the next line: true, or false with Error() set.
  bool Read(std::string_view line, Command& command);
  // "line N: reason" for the last bad line.
  const std::string& Error() const { return error_; }

 private:
  long long line_ = 0;
  std::string error_;
};

// A whole script held in memory, read into its commands (comments and blank
// lines left out): true, or false and "line N: reason".
bool ReadScript(std::string_view text, std::vector<Command>& commands, std::string& error);
// The same from the file at path: false and "cannot read PATH: reason" or
// "PATH: line N: reason".
bool LoadScript(const std::string& path, std::vector<Command>& commands, std::string& error);

}  // namespace pukonbo
