// ScriptInput, the one reader: every way in (pukonbo-replay's stream,
// --play's file, a script held whole as the page holds it) reads and refuses
// the same scripts in the same words.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file/script_file.h"
#include "replay/text.h"
#include "tests/replay_tool.h"

namespace pukonbo {
namespace {

// Every reader counts a line alike and refuses a NUL within it alike, the
// stream's (pukonbo-replay), the file's (--play) and the one of a script
// held whole (the page): neither a
// byte-order mark before the first line nor the CR of a CRLF counts, and a
// longer line is refused, never cut and read.
TEST(ScriptInput, EveryReaderCountsALineWithoutItsMarkAndItsCr) {
  const std::string mark = "\xef\xbb\xbf";
  // "draws 0.5 ... 0.123456789" of exactly length bytes.
  const auto draws = [](std::size_t length) {
    const std::string last = " 0.123456789";
    std::string line = "draws";
    while (line.size() + 4 + last.size() <= length) line += " 0.5";
    return line + std::string(length - line.size() - last.size(), ' ') + last;
  };
  const std::string too_long = "line 1: longer than 65536 bytes";
  const std::string binary = "not a replay: it holds binary data";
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
      // A NUL anywhere in a line within that length: one rule on every path.
      {"a NUL in a comment", std::string("# a\0b\ntick\nstate\n", 15), binary},
      {"a NUL in a command", std::string("tick\0\nstate\n", 12), binary},
      {"a NUL after a command's words", std::string("tick 2\0\nstate\n", 14), binary},
      {"a mark, then 65535 NULs", mark + "#" + std::string(65535, '\0') + "\ntick\nstate\n",
       binary},
      {"65535 NULs, CRLF", "#" + std::string(65535, '\0') + "\r\ntick\nstate\n", binary},
      {"65536 NULs, CRLF", "#" + std::string(65536, '\0') + "\r\ntick\nstate\n", too_long},
  };
  const std::string path = ::testing::TempDir() + "line_length_test.script";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome tool = Replay(c.script);
    const std::string named = c.error == binary ? "pukonbo-replay: " : "";
    EXPECT_EQ(tool.err, c.error.empty() ? "" : named + c.error + "\n");
    EXPECT_EQ(tool.status, c.error.empty() ? 0 : 2);
    EXPECT_EQ(Lines(tool.out), c.error.empty() ? 1 : 0);

    Script held, loaded;
    std::string held_error, loaded_error;
    EXPECT_EQ(ReadText(c.script, held, held_error), c.error.empty());
    EXPECT_EQ(held_error, c.error);
    std::ofstream(path, std::ios::binary) << c.script;
    EXPECT_EQ(LoadScript(path, loaded, loaded_error), c.error.empty());
    EXPECT_EQ(loaded_error, c.error.empty() ? "" : Printable(path) + ": " + c.error);
    for (Script* script : {&held, &loaded}) {
      const std::vector<Command> commands = TakeAll(*script);
      if (!commands.empty() && commands.front().kind == Command::Kind::kDraws) {
        EXPECT_EQ(commands.front().draws.back(), 0.123456789) << "the last draw, to its last digit";
      }
    }
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace pukonbo
