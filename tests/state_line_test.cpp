// The state line: the game's state as one line of JSON.
#include "replay/state_line.h"

#include <gtest/gtest.h>

#include <string>

#include "game/form1.h"
#include "platform/headless/headless.h"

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

}  // namespace
}  // namespace pukonbo
