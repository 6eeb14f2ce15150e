// The script reader. It throws nothing, so the page (no exceptions,
// emscripten's libc++) reads scripts with it too; its draws are read by
// fast_float, exactly and alike on every platform.
#include "replay/script.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/i18n.h"
#include "replay/text.h"

namespace pukonbo {
namespace {

// A word of the script as an error message shows it: control bytes escaped,
// so a script cannot steer the terminal, and long words cut short.
std::string Shown(std::string_view word) { return Printable(word, 40); }

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Reads one line; every check writes its reason and returns false.
class LineReader {
 public:
  explicit LineReader(std::string& reason) : reason_(reason) {}

  bool Read(std::string_view line, Command& c) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // scripts saved with CRLF
    c = Command();
    const auto w = Words(line);
    if (w.empty() || w[0][0] == '#') return true;
    const std::string_view cmd = w[0];
    if (cmd == "draws") {
      if (!Expect(w, 1, w.size())) return false;
      c.kind = Command::Kind::kDraws;
      for (std::size_t i = 1; i < w.size(); ++i) {
        double r = 0;
        if (!Draw(w[i], r)) return false;
        c.draws.push_back(r);
      }
    } else if (cmd == "seed") {
      c.kind = Command::Kind::kSeed;
      return Expect(w, 1, 1) && Whole(w[1], 0, 4294967295u, N_("seed"), c.number);
    } else if (cmd == "down" || cmd == "up") {
      c.kind = cmd == "down" ? Command::Kind::kDown : Command::Kind::kUp;
      std::uint64_t shift = 0;
      if (!Expect(w, 1, 2) || !Whole(w[1], 0, 65535, N_("key code"), c.number)) return false;
      if (w.size() > 2 && !Whole(w[2], 0, 7, N_("shift"), shift)) return false;
      c.shift = static_cast<int>(shift);
    } else if (cmd == "tick") {
      c.kind = Command::Kind::kTick;
      c.number = 1;
      if (!Expect(w, 0, 1)) return false;
      if (w.size() > 1) return Whole(w[1], 1, 2147483647, N_("tick count"), c.number);
    } else if (cmd == "state") {
      c.kind = Command::Kind::kState;
      return Expect(w, 0, 0);
    } else if (cmd == "trace") {
      if (!Expect(w, 1, 1)) return false;
      if (w[1] != "on" && w[1] != "off")
        return Bad(Tr("trace takes on or off, not '%s'", {Shown(w[1])}));
      c.kind = w[1] == "on" ? Command::Kind::kTraceOn : Command::Kind::kTraceOff;
    } else {
      return Bad(Tr("unknown command '%s'", {Shown(cmd)}));
    }
    return true;
  }

 private:
  bool Bad(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  bool Expect(const std::vector<std::string_view>& w, std::size_t least, std::size_t most) {
    if (w.size() - 1 < least) return Bad(Tr("'%s' is missing an argument", {Shown(w[0])}));
    if (w.size() - 1 > most) return Bad(Tr("'%s' has too many arguments", {Shown(w[0])}));
    return true;
  }

  // A whole number of plain digits within [lo, hi].
  bool Whole(std::string_view word, std::uint64_t lo, std::uint64_t hi, const char* what,
             std::uint64_t& v) {
    const bool digits =
        !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (!digits || ec == std::errc::invalid_argument || end != word.data() + word.size())
      return Bad(Tr("%s '%s' is not a whole number", {Tr(what), Shown(word)}));
    if (ec == std::errc::result_out_of_range || v < lo || v > hi) {
      return Bad(Tr("%s %s is out of range %s..%s",
                    {Tr(what), Shown(word), std::to_string(lo), std::to_string(hi)}));
    }
    return true;
  }

  // A decimal real r with 0 <= r < 1: digits with at most one point ("0.25",
  // ".5", "0."), read to the nearest double, ties to even. A number too
  // large for a double, or so small (but not zero) that it rounds to zero,
  // is no number here.
  bool Draw(std::string_view word, double& r) {
    const char* const end = word.data() + word.size();
    const bool shape = word.find_first_not_of("0123456789.") == std::string_view::npos &&
                       word.find_first_of("0123456789") != std::string_view::npos &&
                       word.find('.') == word.rfind('.');
    if (shape) {
      const auto read =
          fast_float::from_chars(word.data(), end, r, fast_float::chars_format::fixed);
      const bool zero = word.find_first_of("123456789") == std::string_view::npos;
      if (read.ec == std::errc() && read.ptr == end && std::isfinite(r) && (r != 0 || zero)) {
        if (r >= 1) return Bad(Tr("draw %s is not below 1", {Shown(word)}));
        return true;
      }
    }
    return Bad(Tr("draw '%s' is not a decimal number", {Shown(word)}));
  }

  std::string& reason_;
};

}  // namespace

bool ReadCommand(std::string_view line, Command& command, std::string& reason) {
  return LineReader(reason).Read(line, command);
}

bool ScriptReader::Read(std::string_view line, Command& command) {
  ++line_;
  // A byte-order mark, as some Windows editors save a file.
  constexpr std::string_view kMark = "\xef\xbb\xbf";
  if (line_ == 1 && line.starts_with(kMark)) line.remove_prefix(kMark.size());
  // The one length of a line, on every platform: the CR of a CRLF does not
  // count either (ReadCommand leaves it out).
  const std::size_t length = line.size() - (line.ends_with('\r') ? 1 : 0);
  static_assert(ScriptLines::kCutLength - kMark.size() - 1 > kLongestLine,
                "a line cut by ScriptLines is always refused");
  std::string reason;
  if (length > kLongestLine) {
    command = Command();
    error_ =
        Tr("line %s: longer than %s bytes", {std::to_string(line_), std::to_string(kLongestLine)});
    return false;
  }
  // A NUL is in no script: one rule, after the length, on every path (a
  // line too long is refused as such first: /dev/zero).
  if (line.find('\0') != std::string_view::npos) {
    command = Command();
    error_ = Tr(ScriptInput::kBinary);
    return false;
  }
  if (ReadCommand(line, command, reason)) return true;
  error_ = Tr("line %s: %s", {std::to_string(line_), reason});
  return false;
}

bool ScriptLines::Next(std::string_view& line) {
  if (stopped_) return false;
  for (std::size_t looked = start_;;) {
    const std::size_t end = buffer_.find('\n', looked);
    if (end != std::string::npos && end - start_ < kCutLength) {
      line = std::string_view(buffer_).substr(start_, end - start_);
      start_ = end + 1;
      return true;
    }
    if (buffer_.size() - start_ >= kCutLength) {
      // Enough to refuse it by: nothing more is read.
      line = std::string_view(buffer_).substr(start_, kCutLength);
      stopped_ = true;
      return true;
    }
    if (at_end_) {
      stopped_ = true;
      line = std::string_view(buffer_).substr(start_);
      return !line.empty();
    }
    buffer_.erase(0, start_);
    start_ = 0;
    looked = buffer_.size();
    // One byte past the largest script is enough to know.
    constexpr std::size_t kChunk = 16384;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uintmax_t>(kChunk, kLargestScript + 1 - total_));
    buffer_.resize(looked + want);
    const std::size_t got = source_.Read(buffer_.data() + looked, want);
    buffer_.resize(looked + got);
    total_ += got;
    if (total_ > kLargestScript) {
      too_large_ = stopped_ = true;
      return false;
    }
    at_end_ = got == 0;
  }
}

bool ScriptInput::Next(Command& command) {
  std::string_view line;
  while (error_.empty() && lines_.Next(line)) {
    if (!reader_.Read(line, command)) {
      error_ = reader_.Error();
      return false;
    }
    if (command.kind == Command::Kind::kNothing) continue;
    // From the command word on: past a byte-order mark and blanks.
    line_ = line.substr(line.find_first_not_of(" \t", line.starts_with("\xef\xbb\xbf") ? 3 : 0));
    return true;
  }
  if (lines_.TooLarge()) error_ = Tr(ScriptLines::kTooLarge);
  return false;
}

namespace {

// A packed command: its kind in the low 4 bits, its shift in the next 3,
// its number above them (a tick count of 2^31 a line for 2^24 lines fits).
constexpr int kKindBits = 4, kShiftBits = 3, kNumberShift = kKindBits + kShiftBits;

}  // namespace

void Script::Add(const Command& command, std::string_view line) {
  if (command.kind == Command::Kind::kNothing) return;
  if (command.kind == Command::Kind::kTick && !packed_.empty() &&
      static_cast<Command::Kind>(packed_.back() & 15) == Command::Kind::kTick) {
    // Ticks in a row are held as one count: a script of 16 MB of bare
    // "tick" lines is then one command, not three million.
    packed_.back() += command.number << kNumberShift;
    return;
  }
  if (command.kind == Command::Kind::kDraws) {
    draws_.insert(draws_.end(), line.begin(), line.end());
    draws_.push_back('\n');
  }
  packed_.push_back(static_cast<std::uint64_t>(command.kind) |
                    static_cast<std::uint64_t>(command.shift) << kKindBits |
                    command.number << kNumberShift);
}

void Script::Append(Script&& more) {
  packed_.insert(packed_.end(), more.packed_.begin(), more.packed_.end());
  draws_.insert(draws_.end(), more.draws_.begin(), more.draws_.end());
  more = Script();
}

bool Script::Take(Command& command, std::string* line_out) {
  if (packed_.empty()) return false;
  const std::uint64_t packed = packed_.front();
  packed_.pop_front();
  command = Command();
  command.kind = static_cast<Command::Kind>(packed & 15);
  if (command.kind == Command::Kind::kDraws) {
    const auto end = std::find(draws_.begin(), draws_.end(), '\n');
    const std::string line(draws_.begin(), end);
    draws_.erase(draws_.begin(), end + 1);
    std::string ignored;  // it was read once already
    ReadCommand(line, command, ignored);
    if (line_out) *line_out = line;
    return true;
  }
  command.shift = static_cast<int>(packed >> kKindBits & 7);
  command.number = packed >> kNumberShift;
  return true;
}

bool ReadScript(ByteSource& source, Script& script, std::string& error) {
  ScriptInput input(source);
  Command command;
  bool ticks = false;
  while (input.Next(command)) {
    ticks = ticks || command.kind == Command::Kind::kTick;
    script.Add(command, input.Line());
  }
  if (!input.Error().empty()) {
    error = input.Error();
    return false;
  }
  if (!ticks) {
    error = Tr("not a replay: it has no tick to play");
    return false;
  }
  return true;
}

}  // namespace pukonbo
