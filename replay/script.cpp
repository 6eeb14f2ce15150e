// The script reader. It throws nothing and needs no floating-point
// from_chars or strtod, so the page (no exceptions, emscripten's libc++)
// reads scripts with it too, in little code.
#include "replay/script.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "replay/decimal.h"

namespace pukonbo {
namespace {

// A word of the script as an error message shows it: control bytes escaped,
// so a script cannot steer the terminal, and long words cut short.
std::string Shown(std::string_view word) {
  constexpr std::size_t kLongest = 40;
  std::string shown;
  for (std::size_t i = 0; i < word.size() && i < kLongest; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c < 0x20 || c == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (word.size() > kLongest) shown += "...";
  return shown;
}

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
      return Expect(w, 1, 1) && Whole(w[1], 0, 4294967295u, "seed", c.number);
    } else if (cmd == "down" || cmd == "up") {
      c.kind = cmd == "down" ? Command::Kind::kDown : Command::Kind::kUp;
      std::uint64_t shift = 0;
      if (!Expect(w, 1, 2) || !Whole(w[1], 0, 65535, "key code", c.number)) return false;
      if (w.size() > 2 && !Whole(w[2], 0, 7, "shift", shift)) return false;
      c.shift = static_cast<int>(shift);
    } else if (cmd == "tick") {
      c.kind = Command::Kind::kTick;
      c.number = 1;
      if (!Expect(w, 0, 1)) return false;
      if (w.size() > 1) return Whole(w[1], 1, 2147483647, "tick count", c.number);
    } else if (cmd == "state") {
      c.kind = Command::Kind::kState;
      return Expect(w, 0, 0);
    } else if (cmd == "trace") {
      if (!Expect(w, 1, 1)) return false;
      if (w[1] != "on" && w[1] != "off")
        return Bad("trace takes on or off, not '" + Shown(w[1]) + "'");
      c.kind = w[1] == "on" ? Command::Kind::kTraceOn : Command::Kind::kTraceOff;
    } else {
      return Bad("unknown command '" + Shown(cmd) + "'");
    }
    return true;
  }

 private:
  bool Bad(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  bool Expect(const std::vector<std::string_view>& w, std::size_t least, std::size_t most) {
    if (w.size() - 1 < least) return Bad("'" + Shown(w[0]) + "' is missing an argument");
    if (w.size() - 1 > most) return Bad("'" + Shown(w[0]) + "' has too many arguments");
    return true;
  }

  // A whole number of plain digits within [lo, hi].
  bool Whole(std::string_view word, std::uint64_t lo, std::uint64_t hi, const char* what,
             std::uint64_t& v) {
    const bool digits =
        !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (!digits || ec == std::errc::invalid_argument || end != word.data() + word.size())
      return Bad(std::string(what) + " '" + Shown(word) + "' is not a whole number");
    if (ec == std::errc::result_out_of_range || v < lo || v > hi) {
      return Bad(std::string(what) + " " + Shown(word) + " is out of range " + std::to_string(lo) +
                 ".." + std::to_string(hi));
    }
    return true;
  }

  // A decimal real r with 0 <= r < 1: digits with at most one point.
  bool Draw(std::string_view word, double& r) {
    const bool shape = word.find_first_not_of("0123456789.") == std::string_view::npos &&
                       word.find_first_of("0123456789") != std::string_view::npos &&
                       word.find('.') == word.rfind('.');
    if (shape && ReadDecimal(word, r)) {
      if (r >= 1) return Bad("draw " + Shown(word) + " is not below 1");
      return true;
    }
    return Bad("draw '" + Shown(word) + "' is not a decimal number");
  }

  std::string& reason_;
};

}  // namespace

bool ReadCommand(std::string_view line, Command& command, std::string& reason) {
  return LineReader(reason).Read(line, command);
}

bool ScriptReader::Read(std::string_view line, Command& command) {
  ++line_;
  std::string reason;
  if (ReadCommand(line, command, reason)) return true;
  error_ = "line " + std::to_string(line_) + ": " + reason;
  return false;
}

bool ReadScript(std::string_view text, std::vector<Command>& commands, std::string& error) {
  ScriptReader reader;
  Command command;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!reader.Read(line, command)) {
      error = reader.Error();
      return false;
    }
    if (command.kind != Command::Kind::kNothing) commands.push_back(std::move(command));
  }
  return true;
}

bool LoadScript(const std::string& path, std::vector<Command>& commands, std::string& error) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file) {
    char chunk[4096];
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, n);
  }
  if (!file || std::ferror(file)) {  // a directory opens, then fails to read
    error = "cannot read " + path + ": " + std::strerror(errno);
    if (file) std::fclose(file);
    return false;
  }
  std::fclose(file);
  if (ReadScript(text, commands, error)) return true;
  error = path + ": " + error;
  return false;
}

}  // namespace pukonbo
