// Text as messages and state lines show it: nothing that steers a terminal.
#include "replay/text.h"

#include <gtest/gtest.h>

#include <string>

#include "replay/state_line.h"

namespace pukonbo {
namespace {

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

}  // namespace
}  // namespace pukonbo
