// The replay script reader and the JSON Lines writer.
#include "replay/replay.h"

#include <charconv>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/form1.h"
#include "platform/headless/headless.h"

namespace pukonbo {
namespace {

// A bad line: its reason, without the "line N: " that the caller adds.
struct BadLine {
  std::string reason;
};

// A word of the script as an error message shows it: control bytes escaped,
// so a script cannot steer the terminal, and long words cut short.
std::string Shown(std::string_view word) {
  constexpr std::size_t kLongest = 40;
  std::string shown;
  for (std::size_t i = 0; i < word.size() && i < kLongest; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    // Control bytes and DEL become \x and two hex digits: a tab (9) shows as \x09.
    if (c < 0x20 || c == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  // Only words longer than 40 bytes get the ellipsis; a 40-byte word shows whole.
  if (word.size() > kLongest) shown += "...";
  return shown;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  // Spaces and tabs separate words; runs of them and leading or trailing blanks add no empty word,
  // so a blank line gives none.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A whole number of plain digits within [lo, hi].
std::uint64_t Whole(std::string_view word, std::uint64_t lo, std::uint64_t hi, const char* what) {
  std::uint64_t v = 0;
  // The digit check runs first, so an empty word or one with any other byte is reported as not a
  // whole number. A run of digits too long for 64 bits makes from_chars report
  // result_out_of_range, which gets the range message.
  const bool digits =
      !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (!digits || ec == std::errc::invalid_argument || end != word.data() + word.size()) {
    throw BadLine{std::string(what) + " '" + Shown(word) + "' is not a whole number"};
  }
  // For example "tick 0" gives "tick count 0 is out of range 1..2147483647".
  if (ec == std::errc::result_out_of_range || v < lo || v > hi) {
    throw BadLine{std::string(what) + " " + Shown(word) + " is out of range " + std::to_string(lo) +
                  ".." + std::to_string(hi)};
  }
  return v;
}

// A decimal real r with 0 <= r < 1: digits with at most one point.
double Draw(std::string_view word) {
  // Only digits and dots, at least one digit, and the first dot the last: "5." and ".5" pass this
  // shape check, while "." and "1.2.3" do not.
  const bool shape = word.find_first_not_of("0123456789.") == std::string_view::npos &&
                     word.find_first_of("0123456789") != std::string_view::npos &&
                     word.find('.') == word.rfind('.');
  double r = 0;
  if (shape) {
    auto [end, ec] =
        std::from_chars(word.data(), word.data() + word.size(), r, std::chars_format::fixed);
    // from_chars must use the whole word. A value of 1 or more, such as "1.0", gets its own
    // message rather than the generic one.
    if (ec == std::errc() && end == word.data() + word.size()) {
      if (r >= 1) throw BadLine{"draw " + Shown(word) + " is not below 1"};
      return r;
    }
  }
  throw BadLine{"draw '" + Shown(word) + "' is not a decimal number"};
}

void Expect(const std::vector<std::string_view>& w, std::size_t least, std::size_t most) {
  // w is never empty here, as Read returns on an empty line first; least and most count the
  // arguments after the command word, so "draws" passes w.size() as a bound it can never exceed.
  if (w.size() - 1 < least) throw BadLine{"'" + Shown(w[0]) + "' is missing an argument"};
  if (w.size() - 1 > most) throw BadLine{"'" + Shown(w[0]) + "' has too many arguments"};
}

// A line as a command; throws BadLine.
Command Read(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // scripts saved with CRLF
  Command c;
  const auto w = Words(line);
  // Only a first word starting with # makes a comment; a # later on is an ordinary word, so "tick
  // # x" has too many arguments.
  if (w.empty() || w[0][0] == '#') return c;
  const std::string_view cmd = w[0];
  if (cmd == "draws") {
    Expect(w, 1, w.size());
    c.kind = Command::Kind::kDraws;
    for (std::size_t i = 1; i < w.size(); ++i) c.draws.push_back(Draw(w[i]));
  } else if (cmd == "seed") {
    Expect(w, 1, 1);
    c.kind = Command::Kind::kSeed;
    // The range is exactly that of a 32-bit unsigned value, so the later cast to std::uint32_t
    // loses nothing.
    c.number = Whole(w[1], 0, 4294967295u, "seed");
  } else if (cmd == "down" || cmd == "up") {
    Expect(w, 1, 2);
    c.kind = cmd == "down" ? Command::Kind::kDown : Command::Kind::kUp;
    c.number = Whole(w[1], 0, 65535, "key code");
    c.shift = w.size() > 2 ? static_cast<int>(Whole(w[2], 0, 7, "shift")) : 0;
  } else if (cmd == "tick") {
    Expect(w, 0, 1);
    c.kind = Command::Kind::kTick;
    // A bare "tick" means one tick; "tick 0" is refused by the lower bound.
    c.number = w.size() > 1 ? Whole(w[1], 1, 2147483647, "tick count") : 1;
  } else if (cmd == "state") {
    Expect(w, 0, 0);
    c.kind = Command::Kind::kState;
  } else if (cmd == "trace") {
    Expect(w, 1, 1);
    if (w[1] != "on" && w[1] != "off")
      throw BadLine{"trace takes on or off, not '" + Shown(w[1]) + "'"};
    c.kind = w[1] == "on" ? Command::Kind::kTraceOn : Command::Kind::kTraceOff;
  } else {
    throw BadLine{"unknown command '" + Shown(cmd) + "'"};
  }
  return c;
}

class Replay {
 public:
  // platform_ is declared before form_ and so is built first, which form_ needs. Form_Load runs
  // here, so the first command already meets a loaded form.
  explicit Replay(std::ostream& out) : out_(out), form_(platform_) { form_.Form_Load(); }

  // Runs one command; false once the game is over and nothing more may be read.
  bool Run(const Command& c) {
    switch (c.kind) {
      case Command::Kind::kNothing:
        break;
      case Command::Kind::kDraws:
        for (double r : c.draws) platform_.QueueDraw(r);
        break;
      case Command::Kind::kSeed:
        platform_.Seed(static_cast<std::uint32_t>(c.number));
        break;
      case Command::Kind::kDown:
        form_.Form_KeyDown(static_cast<int>(c.number), c.shift);
        break;
      case Command::Kind::kUp:
        form_.Form_KeyUp(static_cast<int>(c.number), c.shift);
        break;
      case Command::Kind::kTick:
        // The game's end is checked after every tick. The game-over line takes the place of that
        // tick's trace line, and any remaining ticks of the same command are not run.
        for (std::uint64_t i = 0; i < c.number; ++i) {
          form_.Timer1_Timer();
          ++ticks_;
          if (platform_.Ended()) {
            GameOver();
            return false;
          }
          if (trace_) State();
        }
        break;
      case Command::Kind::kState:
        State();
        break;
      case Command::Kind::kTraceOn:
      case Command::Kind::kTraceOff:
        trace_ = c.kind == Command::Kind::kTraceOn;
        break;
    }
    return true;
  }

 private:
  void Key(const char* key) {
    line_ += '"';
    line_ += key;
    line_ += "\":";
  }
  void Int(long long v) {
    char buf[24];
    // 24 bytes hold any long long in decimal (at most 20 characters with the sign), so ec is not
    // checked.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    line_.append(buf, end);
  }
  void Field(const char* key, long long v) {
    Key(key);
    Int(v);
    // Field and Pair each leave a trailing comma, so each must be followed by another key; in
    // State the last one is followed by "text".
    line_ += ',';
  }
  void Pair(const char* key, const int (&v)[2]) {
    Key(key);
    line_ += '[';
    Int(v[0]);
    line_ += ',';
    Int(v[1]);
    line_ += "],";
  }
  void String(std::string_view s) {
    line_ += '"';
    for (char c : s) {
      if (c == '"' || c == '\\') line_ += '\\';
      line_ += c;
    }
    line_ += '"';
  }
  void PictureName(Picture p) {
    // A picture the headless platform did not load is written as null instead of a name.
    const auto from = HeadlessPlatform::LoadedFor(p);
    if (from) {
      String(Info(*from).name);
    } else {
      line_ += "null";
    }
  }

  void State() {
    const Form1& f = form_;
    // line_ is rebuilt for each state and handed to out_ in one write.
    line_ = "{";
    Field("tick", ticks_);
    Field("draws", platform_.DrawCount());
    Field("ZumikaX", f.ZumikaX);
    Field("ZumikaY", f.ZumikaY);
    Field("ZumikaDX", f.ZumikaDX);
    Field("ZumikaDY", f.ZumikaDY);
    Field("TerminalX", f.TerminalX);
    Field("BusX", f.BusX);
    Field("BusY", f.BusY);
    Field("BusDX", f.BusDX);
    Field("BusDY", f.BusDY);
    Pair("FukumenX", f.FukumenX);
    Pair("FukumenY", f.FukumenY);
    Pair("FukumenDX", f.FukumenDX);
    Pair("FukumenDY", f.FukumenDY);
    Pair("Slipped", f.Slipped);
    Field("BananaX", f.BananaX);
    Field("BananaY", f.BananaY);
    Field("Score", f.Score);
    Key("text");
    if (platform_.Text()) {
      String(*platform_.Text());
    } else {
      line_ += "null";
    }
    line_ += ",\"sprites\":{";
    const Sprite shown[] = {zumika(0), terminal, bus(0), fukumen(0), fukumen(1), banana};
    for (Sprite s : shown) {
      // A comma goes before every sprite but the first.
      if (s != shown[0]) line_ += ',';
      const auto at = platform_.Where(s);
      String(Info(s).name);
      line_ += ":{\"x\":";
      Int(at.x);
      line_ += ",\"y\":";
      Int(at.y);
      line_ += ",\"picture\":";
      PictureName(platform_.PictureOf(s));
      line_ += '}';
    }
    line_ += "},\"kabe\":[";
    // All 25 kabe pictures, in index order, each as a name or null.
    for (int k = 0; k < 25; ++k) {
      if (k > 0) line_ += ',';
      PictureName(platform_.PictureOf(kabe(k)));
    }
    line_ += "]}\n";
    out_ << line_;
  }

  void GameOver() {
    // With no message box shown, the title and text are written as empty strings.
    const auto& box = platform_.MessageBox();
    line_ = "{\"gameover\":{";
    Field("tick", ticks_);
    Key("title");
    String(box ? box->title : "");
    line_ += ',';
    Key("text");
    String(box ? box->text : "");
    line_ += "}}\n";
    out_ << line_;
  }

  std::ostream& out_;
  HeadlessPlatform platform_;
  Form1 form_;
  long long ticks_ = 0;
  bool trace_ = false;
  std::string line_;
};

}  // namespace

// Turns the BadLine that Read throws into false plus the reason. On failure command keeps its old
// value, since Read threw before the assignment.
bool ReadCommand(std::string_view line, Command& command, std::string& reason) {
  try {
    command = Read(line);
    return true;
  } catch (const BadLine& bad) {
    reason = bad.reason;
    return false;
  }
}

int RunReplay(std::istream& in, std::ostream& out, std::ostream& err) {
  Replay replay(out);
  std::string line;
  long long number = 0;
  while (std::getline(in, line)) {
    // Lines are counted from 1 for the error message.
    ++number;
    try {
      // Run returning false means the game ended; the rest of the input is not read, so later bad
      // lines raise no error.
      if (!replay.Run(Read(line))) break;
    } catch (const BadLine& bad) {
      // Flushing first writes out every state line printed so far before the error line.
      out.flush();
      err << "line " << number << ": " << bad.reason << "\n";
      return 2;
    }
  }
  out.flush();
  return 0;
}

}  // namespace pukonbo
