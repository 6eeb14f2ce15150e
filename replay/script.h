// The replay script: one command a line, read the same way by the replay
// tool, the window's --play and the page. A bad line is reported as
// "line N: reason", or "FILE: line N: reason" where the script is a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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
  // kLongestLine (counted without the mark and a CR at its end) is bad, and
  // within that length a line with a NUL anywhere in it is not a script's
  // (Error() is then ScriptInput::kBinary, without a line number).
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

// Bytes held in memory (by the caller) as a source: a script that came
// whole, in a request to the score server or inside a link.
class TextBytes final : public ByteSource {
 public:
  explicit TextBytes(std::string_view text) : text_(text) {}
  std::size_t Read(char* to, std::size_t n) override {
    n = n < text_.size() ? n : text_.size();
    text_.copy(to, n);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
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

// The one reader of a script, for every reader (the replay tool as the
// lines come, the window's --play, the page, the fuzzer): its commands one
// by one, blank lines and comments passed over, with one set of refusals and
// words: "line N: reason", ScriptLines::kTooLarge, and "not a replay: it
// holds binary data" (a line with a NUL byte: a picture, a text saved as
// UTF-16).
class ScriptInput {
 public:
  static constexpr char kBinary[] = N_("not a replay: it holds binary data");
  explicit ScriptInput(ByteSource& source) : lines_(source) {}
  // The next command: true; false at the end (Error() empty) or at the
  // first bad line or byte past 16 MB (Error() says why; nothing more is read).
  bool Next(Command& command);
  // The line the last command was read from, from its command word on:
  // valid until the next call.
  std::string_view Line() const { return line_; }
  const std::string& Error() const { return error_; }

 private:
  ScriptLines lines_;
  ScriptReader reader_;
  std::string_view line_;
  std::string error_;
};

// A whole script, held compactly: eight bytes a command, ticks in a row as
// one count, and a draws line as its text, read again when it is taken (a
// 16 MB script of them holds no more than its 16 MB). Commands are taken
// from the front, in order.
class Script {
 public:
  // Adds command, read from line (ScriptInput::Line()).
  void Add(const Command& command, std::string_view line);
  // Adds the whole of more after what is held.
  void Append(Script&& more);
  bool Empty() const { return packed_.empty(); }
  // Takes the first command out: false when none is left. A draws line's
  // text goes to line when asked for, for a holder that adds it again.
  bool Take(Command& command, std::string* line = nullptr);

 private:
  std::deque<std::uint64_t> packed_;  // kind, shift and number
  std::deque<char> draws_;            // the draws lines, each ending in LF
};

// A whole script to play, read from source through ScriptInput into script:
// true, or false and ScriptInput's reason, or "not a replay: it has no tick
// to play". The window's --play and the page read a replay by this one
// path, so they open and refuse the same files in the same words.
bool ReadScript(ByteSource& source, Script& script, std::string& error);

}  // namespace pukonbo
