// Script: a whole script, held compactly, as --play and the page hold it.
#include "replay/script.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/heap_count.h"
#include "tests/script_text.h"

namespace pukonbo {
namespace {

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
    Script script;
    std::string error;
    ASSERT_TRUE(ReadText(c.script, script, error)) << error;
    std::vector<std::pair<Command::Kind, std::uint64_t>> held;
    for (const Command& command : TakeAll(script)) held.emplace_back(command.kind, command.number);
    EXPECT_EQ(held, c.held) << c.script;
  }

  std::string bare;
  for (int i = 0; i < 1000000; ++i) bare += "tick\n";
  Script script;
  std::string error;
  ASSERT_TRUE(ReadText(bare, script, error)) << error;
  const std::vector<Command> held = TakeAll(script);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].number, 1000000u);
}

// What is taken out is what was read: keys with their shift, the seed, and
// a draws line to its last digit.
TEST(Script, GivesBackEveryCommandAsRead) {
  const std::string text =
      "\xef\xbb\xbf  draws 0.5 0.123456789\r\nseed 4294967295\n\tdown 37 7\nup 65535\n"
      "trace on\ntick 2147483647\ntick 2147483647\nstate\ntrace off\ndraws 0 .25\n";
  Script script;
  std::string error;
  ASSERT_TRUE(ReadText(text, script, error)) << error;
  std::vector<Command> expected;
  TextSource source(text);
  ScriptInput input(source);
  for (Command c; input.Next(c);) expected.push_back(c);
  expected[5].number += expected[6].number;  // ticks in a row: one count
  expected.erase(expected.begin() + 6);
  const std::vector<Command> held = TakeAll(script);
  ASSERT_EQ(held.size(), expected.size());
  for (std::size_t i = 0; i < held.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(held[i].kind, expected[i].kind);
    EXPECT_EQ(held[i].number, expected[i].number);
    EXPECT_EQ(held[i].shift, expected[i].shift);
    EXPECT_EQ(held[i].draws, expected[i].draws);
  }
  EXPECT_EQ(held[0].draws, (std::vector<double>{0.5, 0.123456789}));
  EXPECT_EQ(held[2].shift, 7);
  EXPECT_EQ(held[5].number, 2u * 2147483647u);
}

// A replay to watch needs a tick; a script without one is refused whole.
TEST(Script, ReadScriptRefusesAScriptWithoutATick) {
  Script script;
  std::string error;
  EXPECT_FALSE(ReadText("# nothing\nseed 3\nstate\n", script, error));
  EXPECT_EQ(error, "not a replay: it has no tick to play");
}

// A 16 MB script is held in at most 64 MB, whatever its lines: the page
// holds a replay whole while it plays. Every byte the program holds is
// counted, at its most, while the script is read.
TEST(Script, HoldsA16MBScriptInAtMost64MB) {
  const auto of = [](const std::string& line) {
    std::string text;
    text.reserve(16u * 1024 * 1024);
    while (text.size() + line.size() + 5 <= 16u * 1024 * 1024) text += line;
    return text;
  };
  std::string draws = "draws";
  while (draws.size() + 2 <= 65536) draws += " 0";
  const std::string scripts[] = {of("down 1\n"), of("up 0\n"),         of("state\n"),
                                 of("seed 1\n"), of("tick\ndown 1\n"), of(draws + "\n")};
  for (const std::string& text : scripts) {
    SCOPED_TRACE(text.substr(0, 16));
    const std::size_t before = heap_count::Live();
    heap_count::ResetPeak();
    {
      Script script;
      std::string error;
      ReadText(text + "tick\n", script, error);
      EXPECT_EQ(error, "");
    }
    EXPECT_LE(heap_count::Peak() - before, 64u * 1024 * 1024);
  }
}

}  // namespace
}  // namespace pukonbo
