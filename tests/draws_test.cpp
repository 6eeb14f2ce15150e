// A script's draws, as the reader reads them (fast_float), against the C
// library's strtod (glibc's and mingw-w64's round correctly): the same
// double, bit for bit, and the same refusals: a word that is not digits with
// at most one point, a number past the largest double or one that rounds to
// zero, and anything not below 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "replay/script.h"

namespace pukonbo {
namespace {

std::uint64_t Bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

enum class Want { kStrtod, kNotADecimal, kNotBelowOne };

// "draws WORD" read: what it should give, and the draw itself compared
// with strtod's reading of the word.
void Check(const std::string& word, Want want) {
  const std::string shown = word.size() > 60 ? word.substr(0, 60) + "..." : word;
  Command command;
  std::string reason;
  const bool read = ReadCommand("draws " + word, command, reason);
  switch (want) {
    case Want::kStrtod: {
      ASSERT_TRUE(read) << shown << ": " << reason;
      ASSERT_EQ(command.draws.size(), 1u);
      const double expected = std::strtod(word.c_str(), nullptr);
      EXPECT_EQ(Bits(command.draws[0]), Bits(expected))
          << shown << ": " << command.draws[0] << " against strtod's " << expected;
      break;
    }
    case Want::kNotADecimal:
      EXPECT_FALSE(read) << shown;
      EXPECT_TRUE(reason.starts_with("draw '") && reason.ends_with("' is not a decimal number"))
          << shown << ": " << reason;
      break;
    case Want::kNotBelowOne:
      EXPECT_FALSE(read) << shown;
      EXPECT_TRUE(reason.starts_with("draw ") && reason.ends_with(" is not below 1"))
          << shown << ": " << reason;
      break;
  }
}

TEST(Draws, ReadAsStrtodReadsThemAndRefusedInTheSameWords) {
  const std::string zeros323(323, '0');
  const struct {
    std::string word;
    Want want;
  } cases[] = {
      // Shapes: digits with at most one point, nothing else.
      {"0", Want::kStrtod},
      {"0.", Want::kStrtod},
      {".0", Want::kStrtod},
      {"000.000", Want::kStrtod},
      {".5", Want::kStrtod},
      {"00.2500", Want::kStrtod},
      {"0.1", Want::kStrtod},
      {"0.123456789012345678901234567890", Want::kStrtod},
      {".", Want::kNotADecimal},
      {"1.2.3", Want::kNotADecimal},
      {"-0.5", Want::kNotADecimal},
      {"+0.5", Want::kNotADecimal},
      {"5e-1", Want::kNotADecimal},
      {"0.5e0", Want::kNotADecimal},
      {"0x0.8p0", Want::kNotADecimal},
      {"inf", Want::kNotADecimal},
      {"nan", Want::kNotADecimal},
      {"0,5", Want::kNotADecimal},
      {"1", Want::kNotBelowOne},
      {"5.", Want::kNotBelowOne},
      {"7", Want::kNotBelowOne},
      // Around 1: the largest double below it, then the halfway point to 1
      // (ties to even: 1), a hair below that point and a hair above.
      {"0.99999999999999988897769753748434595763683319091796875", Want::kStrtod},
      {"0.999999999999999944488848768742172978818416595458984375", Want::kNotBelowOne},
      {"0.9999999999999999444888487687421729788184165954589843749999999", Want::kStrtod},
      {"0.9999999999999999444888487687421729788184165954589843750000001", Want::kNotBelowOne},
      // Past 800 digits, where the last digit still decides: 0.1 and 799
      // zeros and a 1, and 0.25 and 798 zeros and a 7 (once read as 0.11
      // and 0.251).
      {"0.1" + std::string(799, '0') + "1", Want::kStrtod},
      {"0.25" + std::string(798, '0') + "7", Want::kStrtod},
      // The small end: the smallest subnormal and a hair above half of it;
      // a hair below that half, and far below, round to zero.
      {"0." + zeros323 + "4940656458412465441765687928682213723651", Want::kStrtod},
      {"0." + zeros323 +
           "2470328229206232720882843964341106861825299013071623822127928412503377536"
           "3510437593264991818081799618989828234772285886546332835517796989819938739"
           "801",
       Want::kStrtod},
      {"0." + zeros323 +
           "2470328229206232720882843964341106861825299013071623822127928412503377536"
           "3510437593264991818081799618989828234772285886546332835517796989819938739"
           "8000000000000000000000000001",
       Want::kNotADecimal},
      {"0." + std::string(400, '0') + "1", Want::kNotADecimal},
      {"0." + std::string(100000, '0'), Want::kStrtod},
      // The large end: the largest double is not below 1, past it is no number.
      {"1" + std::string(308, '0'), Want::kNotBelowOne},
      {"1" + std::string(309, '0'), Want::kNotADecimal},
      {std::string(100000, '9') + ".5", Want::kNotADecimal},
  };
  for (const auto& c : cases) Check(c.word, c.want);
}

}  // namespace
}  // namespace pukonbo
