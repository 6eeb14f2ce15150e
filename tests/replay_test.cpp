// pukonbo-replay: what it prints for good scripts and how it refuses bad ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/form1.h"
#include "platform/headless/headless.h"
#include "platform/headless/replay_tool.h"
#include "replay/player.h"
#include "replay/record.h"
#include "replay/script.h"
#include "replay/state_line.h"
#include "replay/text.h"

namespace pukonbo {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Replay(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = RunReplay(in, out, err);
  return {status, out.str(), err.str()};
}

int Lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(Replay, RefusesABadLineNamingItAndKeepsWhatCameBefore) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"state\nfly\n", "line 2: unknown command 'fly'\n"},
      {"state\n\n# note\ntick x\n", "line 4: tick count 'x' is not a whole number\n"},
      {"state\ntick 0\n", "line 2: tick count 0 is out of range 1..2147483647\n"},
      {"state\ntick -1\n", "line 2: tick count '-1' is not a whole number\n"},
      {"state\ntick 1 2\n", "line 2: 'tick' has too many arguments\n"},
      {"state\ndraws\n", "line 2: 'draws' is missing an argument\n"},
      {"state\ndraws 1\n", "line 2: draw 1 is not below 1\n"},
      {"state\ndraws 1.0\n", "line 2: draw 1.0 is not below 1\n"},
      {"state\ndraws 0.5 -0.1\n", "line 2: draw '-0.1' is not a decimal number\n"},
      {"state\ndraws nan\n", "line 2: draw 'nan' is not a decimal number\n"},
      {"state\ndraws 1e-3\n", "line 2: draw '1e-3' is not a decimal number\n"},
      {"state\ndraws 0..5\n", "line 2: draw '0..5' is not a decimal number\n"},
      {"state\nseed 4294967296\n", "line 2: seed 4294967296 is out of range 0..4294967295\n"},
      {"state\nseed\n", "line 2: 'seed' is missing an argument\n"},
      {"state\ndown 65536\n", "line 2: key code 65536 is out of range 0..65535\n"},
      {"state\nup 37 8\n", "line 2: shift 8 is out of range 0..7\n"},
      {"state\ndown 37 1 2\n", "line 2: 'down' has too many arguments\n"},
      {"state\nup\n", "line 2: 'up' is missing an argument\n"},
      {"state\nstate now\n", "line 2: 'state' has too many arguments\n"},
      {"state\ntrace maybe\n", "line 2: trace takes on or off, not 'maybe'\n"},
      {"state\nTICK\n", "line 2: unknown command 'TICK'\n"},
      {"state\n\x1b[2Jtick\n", "line 2: unknown command '\\x1b[2Jtick'\n"},
      {"state\ntick 1\r2\n", "line 2: tick count '1\\x0d2' is not a whole number\n"},
      {"state\nseed 12345678901234567890123456789012345678901234567890\n",
       "line 2: seed 1234567890123456789012345678901234567890... is out of range 0..4294967295\n"},
      {"state\ntick 99999999999999999999999\n",
       "line 2: tick count 99999999999999999999999 is out of range 1..2147483647\n"},
      // C1 controls, stray bytes and invisible marks escaped; other UTF-8 as it is.
      {"state\njump\xc2\x9b"
       "31m\n",
       "line 2: unknown command 'jump\\xc2\\x9b31m'\n"},
      {"state\njump\x9b"
       "31m\n",
       "line 2: unknown command 'jump\\x9b31m'\n"},
      {"state\n\xc3\xa9t\xc3\xa9\xff\xc3\n",
       "line 2: unknown command '\xc3\xa9t\xc3\xa9\\xff\\xc3'\n"},
      {"state\nb\xc4\x9bh\n", "line 2: unknown command 'b\xc4\x9bh'\n"},
      {"state\nab\xe2\x80\xae"
       "dc\n",
       "line 2: unknown command 'ab\\xe2\\x80\\xaedc'\n"},
      {"state\n\xef\xbb\xbftick\n", "line 2: unknown command '\\xef\\xbb\\xbftick'\n"},
      // The bidirectional marks too (U+200E, U+200F, U+061C).
      {"state\na\xe2\x80\x8e"
       "b\xe2\x80\x8f"
       "c\xd8\x9c"
       "d\n",
       "line 2: unknown command 'a\\xe2\\x80\\x8eb\\xe2\\x80\\x8fc\\xd8\\x9cd'\n"},
      // A backslash typed is told from an escape: a, backslash, x, 1, b and a, ESC.
      {"state\na\\x1b\n", "line 2: unknown command 'a\\\\x1b'\n"},
      {"state\na\x1b\n", "line 2: unknown command 'a\\x1b'\n"},
      {"state\n\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
       "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
       "\xe2\x82\xac\n",
       "line 2: unknown command '\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
       "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
       "\xe2\x82\xac...'\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = Replay(c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_EQ(r.err, c.error) << c.script;
    EXPECT_EQ(Lines(r.out), 1) << c.script << ": the state line before the error stands";
  }
}

TEST(Replay, AcceptsCommentsBlankLinesTabsAndCrlf) {
  const Outcome r = Replay("# a comment\n\n   \t\n  # indented comment\r\ntick\t2\r\n\tstate \n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Lines(r.out), 1);
  EXPECT_NE(r.out.find("{\"tick\":2,\"draws\":14,"), std::string::npos) << r.out;
}

TEST(Replay, ReadsAByteOrderMarkAndCrlfAsThePlainScript) {
  const Outcome plain = Replay("# walk\nseed 7\ndown 39\ntick 30\nup 39\nstate\n");
  const Outcome saved =
      Replay("\xef\xbb\xbf# walk\r\nseed 7\r\ndown 39\r\ntick 30\r\nup 39\r\nstate\r\n");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(saved.status, 0);
  EXPECT_EQ(saved.err, "");
  EXPECT_EQ(saved.out, plain.out);
  // The mark on a first line that is a command, too.
  EXPECT_EQ(Replay("\xef\xbb\xbfseed 7\r\ndown 39\r\ntick 30\r\nup 39\r\nstate\r\n").out,
            plain.out);
}

// Bytes without end, or a script of endless comment lines, counted as read.
class EndlessSource final : public ByteSource {
 public:
  explicit EndlessSource(std::string pattern) : pattern_(std::move(pattern)) {}
  std::size_t Read(char* to, std::size_t n) override {
    for (std::size_t i = 0; i < n;) {
      const std::size_t at = (read_ + i) % pattern_.size();
      const std::size_t k = std::min(n - i, pattern_.size() - at);
      std::copy_n(pattern_.data() + at, k, to + i);
      i += k;
    }
    read_ += n;
    return n;
  }
  std::uintmax_t read_ = 0;

 private:
  std::string pattern_;
};

// A given text, then the end.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  std::size_t Read(char* to, std::size_t n) override {
    const std::size_t k = std::min(n, text_.size() - at_);
    std::copy_n(text_.data() + at_, k, to);
    at_ += k;
    return k;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

TEST(ScriptLines, RefusesALineLongerThan64KiBWithoutReadingOn) {
  EndlessSource zeros(std::string(1, '\0'));
  ScriptLines lines(zeros);
  ScriptReader reader;
  Command command;
  std::string_view line;
  ASSERT_TRUE(lines.Next(line));
  EXPECT_FALSE(reader.Read(line, command));
  EXPECT_EQ(reader.Error(), "line 1: longer than 65536 bytes");
  EXPECT_FALSE(lines.Next(line));
  EXPECT_LE(zeros.read_, 2 * 65536u) << "read on past the long line";

  // 65536 bytes is still a line.
  TextSource longest("#" + std::string(65535, 'x') + "\ntick\n");
  ScriptLines two(longest);
  ScriptReader reader2;
  ASSERT_TRUE(two.Next(line));
  EXPECT_EQ(line.size(), 65536u);
  EXPECT_TRUE(reader2.Read(line, command)) << reader2.Error();
  ASSERT_TRUE(two.Next(line));
  EXPECT_EQ(line, "tick");
  EXPECT_FALSE(two.Next(line));
  EXPECT_FALSE(two.TooLarge());
}

// Every reader counts a line alike, the stream's (pukonbo-replay), the
// file's (--play) and the one of a script held whole (the page): neither a
// byte-order mark before the first line nor the CR of a CRLF counts, and a
// longer line is refused, never cut and read.
TEST(ScriptLines, EveryReaderCountsALineWithoutItsMarkAndItsCr) {
  const std::string mark = "\xef\xbb\xbf";
  // "draws 0.5 ... 0.123456789" of exactly length bytes.
  const auto draws = [](std::size_t length) {
    const std::string last = " 0.123456789";
    std::string line = "draws";
    while (line.size() + 4 + last.size() <= length) line += " 0.5";
    return line + std::string(length - line.size() - last.size(), ' ') + last;
  };
  const std::string too_long = "line 1: longer than 65536 bytes";
  const struct {
    const char* what;
    std::string script;
    std::string error;  // "" when it is read to its end
  } cases[] = {
      {"a mark and a first line of 100000 bytes",
       mark + "#" + std::string(99999, 'x') + "\nseed 7\ntick 5\nstate\n", too_long},
      {"a mark and a draws line of 65541 bytes", mark + draws(65541 - 3) + "\nstate\n", too_long},
      {"a mark and a draws line of 65536 bytes, CRLF",
       mark + draws(65536) + "\r\ntick\r\nstate\r\n", ""},
      {"a line of 65536 bytes, CRLF", "#" + std::string(65535, 'x') + "\r\ntick\r\nstate\r\n", ""},
      {"a line of 65537 bytes, CRLF", "#" + std::string(65536, 'x') + "\r\ntick\r\nstate\r\n",
       too_long},
  };
  const std::string path = ::testing::TempDir() + "line_length_test.script";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome tool = Replay(c.script);
    EXPECT_EQ(tool.err, c.error.empty() ? "" : c.error + "\n");
    EXPECT_EQ(tool.status, c.error.empty() ? 0 : 2);
    EXPECT_EQ(Lines(tool.out), c.error.empty() ? 1 : 0);

    std::vector<Command> held, loaded;
    std::string held_error, loaded_error;
    EXPECT_EQ(ReadScript(c.script, held, held_error), c.error.empty());
    EXPECT_EQ(held_error, c.error);
    std::ofstream(path, std::ios::binary) << c.script;
    EXPECT_EQ(LoadScript(path, loaded, loaded_error), c.error.empty());
    EXPECT_EQ(loaded_error, c.error.empty() ? "" : Printable(path) + ": " + c.error);
    for (const auto* commands : {&held, &loaded}) {
      if (!commands->empty() && commands->front().kind == Command::Kind::kDraws) {
        EXPECT_EQ(commands->front().draws.back(), 0.123456789)
            << "the last draw, to its last digit";
      }
    }
  }
  std::remove(path.c_str());
}

TEST(ScriptLines, RefusesAScriptOver16MBAfterReadingOneByteMore) {
  EndlessSource comments("# a comment line\n");
  ScriptLines lines(comments);
  std::string_view line;
  std::uintmax_t count = 0;
  while (lines.Next(line)) ++count;
  EXPECT_TRUE(lines.TooLarge());
  EXPECT_EQ(comments.read_, 16u * 1024 * 1024 + 1);
  EXPECT_GT(count, 900000u);

  // Exactly 16 MB, and no line break at its end: the whole script.
  std::string text;
  while (text.size() < 16u * 1024 * 1024) text += "tick\n";
  text.resize(16u * 1024 * 1024);
  TextSource largest(text);
  ScriptLines all(largest);
  std::uintmax_t bytes = 0;
  while (all.Next(line)) bytes += line.size() + 1;
  EXPECT_FALSE(all.TooLarge());
  EXPECT_EQ(bytes, 16u * 1024 * 1024 + 1);
}

TEST(Replay, RefusesALongLineAndAHugeScript) {
  Outcome r = Replay("state\n" + std::string(100000, 'x') + "\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "line 2: longer than 65536 bytes\n");
  EXPECT_EQ(Lines(r.out), 1);
  std::string huge;
  while (huge.size() <= 16u * 1024 * 1024) huge += "# comment\n";
  r = Replay(huge);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "pukonbo-replay: not a replay: it is larger than 16 MB\n");
}

TEST(Replay, PrintsTheStartStateExactly) {
  const Outcome r = Replay("state\n");
  EXPECT_EQ(
      r.out,
      "{\"tick\":0,\"draws\":0,\"ZumikaX\":160,\"ZumikaY\":192,\"ZumikaDX\":0,\"ZumikaDY\":0,"
      "\"TerminalX\":320,\"BusX\":320,\"BusY\":320,\"BusDX\":-2,\"BusDY\":0,"
      "\"FukumenX\":[32,288],\"FukumenY\":[128,0],\"FukumenDX\":[0,0],\"FukumenDY\":[0,0],"
      "\"Slipped\":[0,0],\"BananaX\":-100,\"BananaY\":-100,\"Score\":0,\"text\":null,"
      "\"sprites\":{\"zumika0\":{\"x\":160,\"y\":192,\"picture\":\"zumika0\"},"
      "\"terminal\":{\"x\":320,\"y\":0,\"picture\":\"terminal\"},"
      "\"bus0\":{\"x\":256,\"y\":320,\"picture\":\"bus0\"},"
      "\"fukumen0\":{\"x\":32,\"y\":128,\"picture\":\"fukumen0\"},"
      "\"fukumen1\":{\"x\":288,\"y\":0,\"picture\":\"fukumen1\"},"
      "\"banana\":{\"x\":448,\"y\":0,\"picture\":\"banana\"}},"
      "\"kabe\":[\"ki\",\"ie\",\"ki\",\"ie\",\"ki\",\"ie\",\"ki\",\"ie\",\"ki\",\"ie\",\"ki\","
      "\"ie\",\"ki\",\"ie\",\"ki\",\"ie\",\"ki\",\"ie\",\"ki\",\"ie\",\"ki\",\"ie\",\"ki\",\"ie\","
      "\"ki\"]}\n");
}

TEST(Replay, TracesEveryTickWhileOn) {
  const Outcome r = Replay(
      "trace on\n"
      "tick 2\n"
      "trace off\n"
      "down 39\n"
      "state\n");
  EXPECT_EQ(Lines(r.out), 3);
  EXPECT_NE(r.out.find("\"picture\":\"zumika1\""), std::string::npos);
}

TEST(Replay, EndsAtGameOverWithTheScoreAndReadsNoFurther) {
  // A seeded game plays itself out within a few thousand ticks.
  const Outcome r = Replay("seed 1\ntrace on\ntick 100000\nthis line is never read\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::size_t last = r.out.rfind("{\"gameover\":{\"tick\":");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(r.out.find("\"title\":\"GAME OVER\",\"text\":\"SCORE", last), std::string::npos);
  EXPECT_EQ(r.out.back(), '\n');
  // One state line per finished tick, none for the tick that ended it.
  const int tick = std::stoi(r.out.substr(last + 20));
  EXPECT_EQ(Lines(r.out), tick);
}

TEST(Replay, DrawsComeFromTheQueueThenTheSeedThenZero) {
  const Outcome zero = Replay("tick 50\nstate\n");
  EXPECT_NE(zero.out.find("\"FukumenX\":[32,288]"), std::string::npos) << "nothing fires";
  const Outcome a = Replay("seed 7\ntick 20\nstate\n");
  const Outcome b = Replay("seed 7\ntick 20\nstate\n");
  EXPECT_EQ(a.out, b.out) << "a seed replays exactly";
  const Outcome queued = Replay("draws 0.5 0.5\nseed 7\ntick 20\nstate\n");
  EXPECT_NE(queued.out, a.out);
}

}  // namespace
}  // namespace pukonbo

namespace pukonbo {
namespace {

// A game as the window records it: the recorder hears the seed, every key
// and every tick; the game draws from the same seeded generator. The file
// then replays to the same game over, on the same tick, with the same text.
TEST(Recording, ReplaysToTheSameEnd) {
  for (std::uint32_t seed : {3u, 2024u, 4000000000u}) {
    SCOPED_TRACE(seed);
    const std::string path = ::testing::TempDir() + "recording_test.rec";
    long ticks = 0;
    std::string text;
    {
      Recorder recorder;
      std::string error;
      ASSERT_TRUE(recorder.Open(path, error)) << error;
      ASSERT_TRUE(recorder.Start(error)) << error;
      HeadlessPlatform platform;
      Form1 form(platform);
      form.Form_Load();
      recorder.Seed(seed);
      platform.Seed(seed);
      // Walk round and drop bananas, with Shift held now and then, until caught.
      while (!platform.Ended() && ticks < 100000) {
        if (ticks % 24 == 0) {
          const int key = 37 + ticks / 24 % 4, shift = ticks / 24 % 3;
          recorder.Down(key, shift);
          form.Form_KeyDown(key, shift);
          recorder.Down(90, 0);
          form.Form_KeyDown(90, 0);
        }
        if (ticks % 24 == 12) {
          recorder.Up(37 + ticks / 24 % 4, 0);
          form.Form_KeyUp(37 + ticks / 24 % 4, 0);
        }
        recorder.Tick();
        form.Timer1_Timer();
        ++ticks;
      }
      ASSERT_TRUE(platform.Ended());
      text = platform.MessageBox()->text;
      ASSERT_TRUE(recorder.Close(error)) << error;
    }
    std::ifstream file(path);
    std::ostringstream script;
    script << file.rdbuf();
    const Outcome o = Replay(script.str());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "{\"gameover\":{\"tick\":" + std::to_string(ticks) +
                         ",\"title\":\"GAME OVER\",\"text\":\"" + text + "\"}}\n");
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace pukonbo

namespace pukonbo {
namespace {

// The text of a state line is the game's: whatever bytes it holds, the line
// stays valid JSON. A control character takes its escape; a byte that is not
// UTF-8 becomes U+FFFD; well-formed UTF-8 passes as it is.
TEST(StateLine, EscapesWhatJsonRequires) {
  std::string out;
  AppendJsonString("a\x01\tb\xff\"\\ \xc3\xa9", out);
  EXPECT_EQ(out, "\"a\\u0001\\tb\\ufffd\\\"\\\\ \xc3\xa9\"");
  // What would steer a terminal: DEL, C1, a bidirectional mark, the byte-order mark.
  out.clear();
  AppendJsonString("\x7f\xc2\x9b\xd8\x9c\xef\xbb\xbf", out);
  EXPECT_EQ(out, "\"\\u007f\\u009b\\u061c\\ufeff\"");

  HeadlessPlatform platform;
  Form1 form(platform);
  const Placements sprites;
  const std::string text = "SCORE\x1f\x80";
  std::string line;
  WriteStateLine({form, sprites, 0, 0, &text}, line);
  EXPECT_NE(line.find(",\"text\":\"SCORE\\u001f\\ufffd\","), std::string::npos) << line;
}

// Every bidirectional control is escaped, in a message and in a state line.
TEST(Text, EscapesEveryBidirectionalControl) {
  const char32_t controls[] = {0x061c, 0x200e, 0x200f, 0x202a, 0x202b, 0x202c,
                               0x202d, 0x202e, 0x2066, 0x2067, 0x2068, 0x2069};
  constexpr char kHex[] = "0123456789abcdef";
  for (const char32_t c : controls) {
    std::string utf8;  // two or three bytes
    if (c < 0x800) {
      utf8 = {static_cast<char>(0xc0 | c >> 6), static_cast<char>(0x80 | (c & 0x3f))};
    } else {
      utf8 = {static_cast<char>(0xe0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3f)),
              static_cast<char>(0x80 | (c & 0x3f))};
    }
    std::string shown, json;
    for (const char b : utf8) {
      shown += std::string("\\x") + kHex[static_cast<unsigned char>(b) >> 4] + kHex[b & 15];
    }
    AppendJsonString(utf8, json);
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_EQ(Printable(utf8), shown);
    EXPECT_EQ(json, std::string("\"\\u") + kHex[c >> 12] + kHex[c >> 8 & 15] + kHex[c >> 4 & 15] +
                        kHex[c & 15] + "\"");
  }
}

// The window and the page play a script one tick per step of their own clock.
TEST(Player, StepsOneTickAtATimeAndEndsAsTheGameEnds) {
  HeadlessPlatform platform;
  Form1 form(platform);
  form.Form_Load();
  struct Listener final : Player::Listener {
    explicit Listener(HeadlessPlatform& p) : platform(p) {}
    bool Ended() override { return platform.Ended(); }
    void State() override { ++states; }
    HeadlessPlatform& platform;
    int states = 0;
  } listener(platform);
  Player player(form, platform.Draws(), listener);
  std::vector<Command> script;
  std::string error;
  ASSERT_TRUE(ReadScript("down 39\ntick 2\nstate\nup 39\n", script, error)) << error;
  player.Add(std::move(script));
  EXPECT_EQ(player.Step(), Player::Progress::kTicked);
  EXPECT_EQ(player.Ticks(), 1);
  EXPECT_EQ(player.Step(), Player::Progress::kTicked);
  EXPECT_EQ(listener.states, 0);
  EXPECT_EQ(player.Step(), Player::Progress::kOut);
  EXPECT_EQ(listener.states, 1);
  EXPECT_EQ(player.Ticks(), 2);

  // A seeded game ends by itself; the step that ends it says so, and so does every later one.
  ASSERT_TRUE(ReadScript("seed 1\ntick 100000\nstate\n", script, error)) << error;
  player.Add(std::move(script));
  Player::Progress progress;
  while ((progress = player.Step()) == Player::Progress::kTicked) {
  }
  EXPECT_EQ(progress, Player::Progress::kEnded);
  EXPECT_TRUE(platform.Ended());
  EXPECT_EQ(player.Step(), Player::Progress::kEnded);
  EXPECT_EQ(listener.states, 1);
}

// A long run of ticks costs one command, whatever its length, and plays as
// the same ticks: what keeps a 16 MB script of bare ticks small in the page.
TEST(Script, HoldsTicksInARowAsOneCount) {
  struct Case {
    std::string script;
    std::vector<std::pair<Command::Kind, std::uint64_t>> held;
  };
  const Case cases[] = {
      {"tick\ntick\ntick 3\n", {{Command::Kind::kTick, 5}}},
      {"tick\n# a note\n\ntick 2\nstate\ntick\n",
       {{Command::Kind::kTick, 3}, {Command::Kind::kState, 0}, {Command::Kind::kTick, 1}}},
      {"tick\ndown 37\ntick\n",
       {{Command::Kind::kTick, 1}, {Command::Kind::kDown, 37}, {Command::Kind::kTick, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<Command> script;
    std::string error;
    ASSERT_TRUE(ReadScript(c.script, script, error)) << error;
    std::vector<std::pair<Command::Kind, std::uint64_t>> held;
    for (const Command& command : script) held.emplace_back(command.kind, command.number);
    EXPECT_EQ(held, c.held) << c.script;
  }

  std::string bare;
  for (int i = 0; i < 1000000; ++i) bare += "tick\n";
  std::vector<Command> script;
  std::string error;
  ASSERT_TRUE(ReadScript(bare, script, error)) << error;
  ASSERT_EQ(script.size(), 1u);
  EXPECT_EQ(script[0].number, 1000000u);

  // A second script read into the same list is not joined to the first.
  ASSERT_TRUE(ReadScript("tick\n", script, error)) << error;
  EXPECT_EQ(script.size(), 2u);
}

TEST(Script, ReadsAFileAndNamesItInItsError) {
  const std::string path = ::testing::TempDir() + "script_test.script";
  {
    std::ofstream file(path);
    file << "# a walk\ntick 3\njump 2\n";
  }
  std::vector<Command> script;
  std::string error;
  EXPECT_FALSE(LoadScript(path, script, error));
  EXPECT_EQ(error, Printable(path) + ": line 3: unknown command 'jump'");
  EXPECT_FALSE(ReadScript("tick\n\nfly\n", script, error));
  EXPECT_EQ(error, "line 3: unknown command 'fly'");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace pukonbo
