// The replay script: one command a line, read the same way by the replay
// tool, the window's --play and the page. A bad line is reported as
// "line N: reason", or "FILE: line N: reason" where the script is a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/i18n.h"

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

// The most a script may hold, as the page allows, and the longest line any
// reader takes: past either a script is refused, without reading on. A
// line's length is counted the same way by every reader: without the
// byte-order mark a first line may start with, and without the CR of a CRLF.
inline constexpr std::uintmax_t kLargestScript = 16 * 1024 * 1024;
inline constexpr std::size_t kLongestLine = 65536;

// Reads a script line by line, counting the lines for its one error format.
class ScriptReader {
 public:
  // Reads the next line, without its LF: true, or false with Error() set. A
  // byte-order mark before the first line is skipped; a line longer than
  // kLongestLine (counted without the mark and a CR at its end) is bad.
  bool Read(std::string_view line, Command& command);
  // "line N: reason" for the last bad line.
  const std::string& Error() const { return error_; }

 private:
  long long line_ = 0;
  std::string error_;
};

// Where ScriptLines takes its bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes into to, at least one unless the bytes have run out: how
  // many, 0 at the end (or when reading failed, which the source keeps).
  virtual std::size_t Read(char* to, std::size_t n) = 0;
};

// A script's lines as they come, in bounded memory whatever the source: an
// endless device, a huge file, a pipe that never ends a line.
class ScriptLines {
 public:
  static constexpr char kTooLarge[] = N_("not a replay: it is larger than 16 MB");
  // More than the longest line with a byte-order mark before it and a CR
  // after it: no reader takes a line cut to this.
  static constexpr std::size_t kCutLength = kLongestLine + 3 + 1 + 1;
  explicit ScriptLines(ByteSource& source) : source_(source) {}
  // The next line, without its LF, valid until the next call: true; false
  // at the end, and once more than kLargestScript bytes came (TooLarge). A
  // line that cannot be within kLongestLine comes cut to kCutLength bytes,
  // which ScriptReader refuses whatever they hold, and is the last: nothing
  // after it is read.
  bool Next(std::string_view& line);
  bool TooLarge() const { return too_large_; }

 private:
  ByteSource& source_;
  std::string buffer_;        // at most one line and a chunk
  std::size_t start_ = 0;     // of the next line in buffer_
  std::uintmax_t total_ = 0;  // bytes read
  bool at_end_ = false, stopped_ = false, too_large_ = false;
};

// True when the open file fd is a regular file larger than kLargestScript:
// such a file is refused before anything is read.
bool LargerThanAScript(int fd);

// A whole script to play, read from source and added to commands (comments
// and blank lines left out, ticks in a row held as one "tick N"): true, or
// false and the reason: "line N: reason",
// ScriptLines::kTooLarge, "not a replay: it holds binary data" (a line with
// a NUL byte: a picture, a text saved as UTF-16) or "not a replay: it has no
// tick to play". The window's --play and the page read a replay by this one
// path, so they open and refuse the same files in the same words.
bool ReadScript(ByteSource& source, std::vector<Command>& commands, std::string& error);
// The same from a script held in memory.
bool ReadScript(std::string_view text, std::vector<Command>& commands, std::string& error);
// The same from the file at path: false and "cannot read PATH: reason" or
// "PATH: " and the reason.
bool LoadScript(const std::string& path, std::vector<Command>& commands, std::string& error);

}  // namespace pukonbo
