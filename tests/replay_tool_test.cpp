// pukonbo-replay (RunReplay): what it prints for good scripts and how it
// refuses bad ones.
#include "tests/replay_tool.h"

#include <gtest/gtest.h>

#include <string>

namespace pukonbo {
namespace {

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
    // Lines counts newline characters. Exactly one means the state line printed before the bad
    // line was read is still in out, so output is written as each line runs rather than after the
    // whole script is checked.
    EXPECT_EQ(Lines(r.out), 1) << c.script << ": the state line before the error stands";
  }
}

// Leading spaces and tabs, a tab between command and count, a trailing space, blank lines,
// indented comments and CRLF endings are all accepted with status 0.
TEST(Replay, AcceptsCommentsBlankLinesTabsAndCrlf) {
  const Outcome r = Replay("# a comment\n\n   \t\n  # indented comment\r\ntick\t2\r\n\tstate \n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Lines(r.out), 1);
  // Only the start of the single state line is checked. Its tick is 2, the count that "tick\t2"
  // gave. The draws figure is taken from the line as it stands.
  EXPECT_NE(r.out.find("{\"tick\":2,\"draws\":14,"), std::string::npos) << r.out;
}

// A file saved with a byte-order mark and CRLF endings must print exactly what the plain LF script
// prints. This holds both when the mark sits before a comment and when it sits before a command.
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

TEST(Replay, RefusesALongLineAndAHugeScript) {
  Outcome r = Replay("state\n" + std::string(100000, 'x') + "\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "line 2: longer than 65536 bytes\n");
  EXPECT_EQ(Lines(r.out), 1);
  // The loop stops once the script exceeds 16 * 1024 * 1024 = 16777216 bytes. The refusal names
  // the tool and gives no line number.
  std::string huge;
  while (huge.size() <= 16u * 1024 * 1024) huge += "# comment\n";
  r = Replay(huge);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "pukonbo-replay: not a replay: it is larger than 16 MB\n");
}

// With no ticks run, a single state line gives the whole start state as one JSON object ending in
// a newline. Any change to field order, a start value or a sprite placement fails this.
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

// "trace on" prints one line per tick, so "tick 2" prints two lines. "trace off" and "down 39"
// print nothing, and "state" prints one more, for 3 in all. The zumika1 picture must appear
// somewhere in that output.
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

// The seeded game ends long before 100000 ticks. Status 0 and an empty err show that the line
// after the tick command, which is no command at all, was never read.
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
  // If the game ended on tick 1500, trace printed 1499 state lines, and the game-over line makes
  // 1500.
  EXPECT_EQ(Lines(r.out), tick);
}

// With no seed and no queued draws, 50 ticks leave FukumenX at its start value [32,288]. The same
// seed gives identical output twice. Draws queued before the seed change the result, so the queue
// is used ahead of the seed.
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
