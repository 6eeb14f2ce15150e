// ScriptLines: a script's lines as they come, in bounded memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "replay/script.h"
#include "tests/script_text.h"

namespace pukonbo {
namespace {

// Bytes without end, or a script of endless comment lines, counted as read.
class EndlessSource final : public ByteSource {
 public:
  explicit EndlessSource(std::string pattern) : pattern_(std::move(pattern)) {}
  std::size_t Read(char* to, std::size_t n) override {
    for (std::size_t i = 0; i < n;) {
      // The place in the pattern carries on from the bytes already handed out, so a 17-byte
      // pattern after 20 bytes read resumes at offset 3.
      const std::size_t at = (read_ + i) % pattern_.size();
      // Each copy runs to the nearer of the request's end and the pattern's end, then the loop
      // wraps to the pattern's start.
      const std::size_t k = std::min(n - i, pattern_.size() - at);
      std::copy_n(pattern_.data() + at, k, to + i);
      i += k;
    }
    // read_ counts every byte ever returned, which is what the tests below bound.
    read_ += n;
    return n;
  }
  std::uintmax_t read_ = 0;

 private:
  std::string pattern_;
};

TEST(ScriptLines, RefusesALineLongerThan64KiBWithoutReadingOn) {
  // One NUL repeated without end never holds a line break, so the first line never ends on its
  // own.
  EndlessSource zeros(std::string(1, '\0'));
  ScriptLines lines(zeros);
  ScriptReader reader;
  Command command;
  std::string_view line;
  // The over-long line still comes out of Next, and it is the reader that refuses it by its
  // length.
  ASSERT_TRUE(lines.Next(line));
  EXPECT_FALSE(reader.Read(line, command));
  EXPECT_EQ(reader.Error(), "line 1: longer than 65536 bytes");
  EXPECT_FALSE(lines.Next(line));
  // Reading must stop within 131072 bytes of the start, not run on into the endless source.
  EXPECT_LE(zeros.read_, 2 * 65536u) << "read on past the long line";

  // 65536 bytes is still a line.
  const std::string text = "#" + std::string(65535, 'x') + "\ntick\n";
  TextSource longest(text);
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

TEST(ScriptLines, RefusesAScriptOver16MBAfterReadingOneByteMore) {
  // Each comment line is 17 bytes, so no line ever crosses the size limit.
  EndlessSource comments("# a comment line\n");
  ScriptLines lines(comments);
  std::string_view line;
  std::uintmax_t count = 0;
  while (lines.Next(line)) ++count;
  EXPECT_TRUE(lines.TooLarge());
  // Exactly one byte past 16 MiB is read, the byte that shows the script is larger than allowed.
  EXPECT_EQ(comments.read_, 16u * 1024 * 1024 + 1);
  // 16777216 / 17 is about 986895, so most of those comment lines come out before the refusal.
  EXPECT_GT(count, 900000u);

  // Exactly 16 MB, and no line break at its end: the whole script.
  std::string text;
  while (text.size() < 16u * 1024 * 1024) text += "tick\n";
  // 3355443 ticks of 5 bytes fill 16777215 bytes, so the cut leaves a last line of a lone 't' with
  // no break.
  text.resize(16u * 1024 * 1024);
  TextSource largest(text);
  ScriptLines all(largest);
  std::uintmax_t bytes = 0;
  while (all.Next(line)) bytes += line.size() + 1;
  EXPECT_FALSE(all.TooLarge());
  EXPECT_EQ(bytes, 16u * 1024 * 1024 + 1);
}

}  // namespace
}  // namespace pukonbo
