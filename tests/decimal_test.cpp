// The scripts' decimal reader against the C library's strtod (glibc's, which
// rounds correctly): the same double, bit for bit, for every number a script
// may hold, and a refusal where strtod overflows or underflows to zero.
#include "replay/decimal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace pukonbo {
namespace {

std::uint64_t Bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// What strtod makes of a word of digits and one point: its double, or
// nothing when the result is out of range (infinite, or zero from digits
// that are not all zero). Below the smallest normal strtod says ERANGE but
// still rounds correctly: those are accepted.
std::optional<double> Expected(const std::string& word) {
  errno = 0;
  char* end = nullptr;
  const double d = std::strtod(word.c_str(), &end);
  EXPECT_EQ(end, word.c_str() + word.size()) << word;
  if (std::isinf(d)) return std::nullopt;
  if (d == 0 && word.find_first_of("123456789") != std::string::npos) return std::nullopt;
  return d;
}

void Check(const std::string& word) {
  double got = -1;
  const bool read = ReadDecimal(word, got);
  const std::optional<double> want = Expected(word);
  const std::string shown = word.size() > 60 ? word.substr(0, 60) + "..." : word;
  ASSERT_EQ(read, want.has_value()) << shown;
  if (read) {
    ASSERT_EQ(Bits(got), Bits(*want)) << shown << ": " << got << " against " << *want;
  }
}

// The exact decimal expansion of a long double, in fixed form (glibc prints
// every digit): x86's 64-bit significand holds every halfway point between
// two doubles exactly.
std::string Exact(long double x) {
  std::vector<char> text(6000);
  std::snprintf(text.data(), text.size(), "%.1200Lf", x);
  std::string s(text.data());
  while (s.back() == '0') s.pop_back();
  return s;
}

TEST(Decimal, ShapesAndEdges) {
  struct Case {
    const char* word;
    bool read;
    double value;
  };
  const Case cases[] = {
      {"0", true, 0},    {"0.", true, 0},   {".0", true, 0},         {"000.000", true, 0},
      {".5", true, 0.5}, {"5.", true, 5},   {"00.2500", true, 0.25}, {"7", true, 7},
      {"", false, 0},    {".", false, 0},   {"1.2.3", false, 0},     {"-1", false, 0},
      {"+1", false, 0},  {"1e5", false, 0}, {" 1", false, 0},        {"1 ", false, 0},
      {"0x1", false, 0}, {"inf", false, 0}, {"nan", false, 0},       {"1,5", false, 0},
  };
  for (const Case& c : cases) {
    double got = -1;
    EXPECT_EQ(ReadDecimal(c.word, got), c.read) << c.word;
    if (c.read) {
      EXPECT_EQ(got, c.value) << c.word;
    }
  }
  // Around 1: the largest double below it, the halfway point (ties to even
  // goes up to 1), and just below that point.
  for (const char* word :
       {"0.99999999999999988897769753748434595763683319091796875",
        "0.999999999999999944488848768742172978818416595458984375",
        "0.9999999999999999444888487687421729788184165954589843749999999",
        "0.9999999999999999444888487687421729788184165954589843750000001", "0.1", "0.2", "0.3",
        "0.7", "0.123456789012345678901234567890", "9007199254740993", "9007199254740992.5",
        "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589"
        "558632766878171540458953514382464234321326889464182768467546703537516986049910576551282"
        "076245490090389328944075868508455133942304583236903222948165808559332123348274797826204"
        "144723168738177180919299881250404026184124858368",
        "179769313486231580793728971405301199252069012264752390332004544495176179685410857370829"
        "258836896434567567245483994622547008524883779768327689094101562592665212856289049845543"
        "806437466810566620829700051695101219766099622449458826938924004627466934099062428051003"
        "6904003432669262442575187567570155101511860224"}) {
    Check(word);
  }
  // The ends of the range: the smallest subnormal, half of it (a tie, to
  // even: zero, so refused), just above half, and far below.
  const std::string zeros323(323, '0');
  Check("0." + zeros323 + "4940656458412465441765687928682213723651");
  Check("0." + zeros323 +
        "24703282292062327208828439643411068618252990130716238221279284125033775"
        "36351043759326499181808179961898982823477228588654633283551779698981993"
        "87334");  // about half the smallest: strtod decides
  Check("0." + zeros323 +
        "2470328229206232720882843964341106861825299013071623822127928412503377536"
        "3510437593264991818081799618989828234772285886546332835517796989819938739"
        "8000000000000000000000000001");
  Check("0." + std::string(400, '0') + "1");
  Check("0." + std::string(100000, '0'));
  Check("1" + std::string(308, '0'));
  Check("1" + std::string(309, '0'));
  Check(std::string(100000, '9') + ".5");
}

TEST(Decimal, RandomDoublesInTheirShortestAndLongForms) {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> unit(0, 1);
  char text[2000];
  for (int i = 0; i < 100000; ++i) {
    // Draws, and doubles of any size written without an exponent.
    const double d = i % 4 == 3 ? std::ldexp(unit(random), static_cast<int>(random() % 2100) - 1074)
                                : unit(random);
    if (d == 0 || std::isinf(d)) continue;
    char* end = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed).ptr;
    Check(std::string(text, end));
    std::snprintf(text, sizeof text, "%.17f", d);
    Check(text);
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 40), d);
    Check(text);
  }
}

TEST(Decimal, HalfwayPointsAndTheirNeighbours) {
  // Halfway between a double and the next, exactly, and a hair either side,
  // far past the 800th digit too.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 3000; ++i) {
    double d = unit(random);
    if (i % 3 == 0) d = std::ldexp(d, -static_cast<int>(random() % 1100));
    if (i % 5 == 0) d = std::ldexp(d, static_cast<int>(random() % 60));
    if (d == 0) continue;
    const long double mid = (static_cast<long double>(d) + std::nextafter(d, 2.0 * d + 1)) / 2;
    const std::string exact = Exact(mid);
    Check(exact);
    for (const std::size_t at : {5u, 30u, 900u}) {
      const std::string below = exact.find('.') == std::string::npos ? exact + "." : exact;
      Check(below + std::string(at, '0') + "1");
    }
    // Just below: the last digit one less, then nines.
    std::string under = exact;
    std::size_t last = under.size() - 1;
    while (under[last] == '0' || under[last] == '.') --last;
    --under[last];
    Check(under + std::string(850, '9'));
  }
}

TEST(Decimal, RandomDigitStrings) {
  std::mt19937 random(99);
  for (int i = 0; i < 100000; ++i) {
    const int length = 1 + static_cast<int>(random() % (i % 10 == 0 ? 900 : 40));
    std::string word;
    for (int k = 0; k < length; ++k) word += static_cast<char>('0' + random() % 10);
    word.insert(random() % (length + 1), ".");
    Check(word);
  }
}

// Every number in the scripts the tests and the fuzzer keep.
TEST(Decimal, TheKeptScripts) {
  int numbers = 0;
  for (const char* folder :
       {PUKONBO_SOURCE_DIR "/tests/replays", PUKONBO_SOURCE_DIR "/fuzz/corpus"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream text;
      text << file.rdbuf();
      std::istringstream words(text.str());
      std::string word;
      while (words >> word) {
        if (word.find_first_not_of("0123456789.") != std::string::npos ||
            word.find_first_of("0123456789") == std::string::npos ||
            word.find('.') != word.rfind('.'))
          continue;
        Check(word);
        ++numbers;
      }
    }
  }
  EXPECT_GT(numbers, 0);
}

}  // namespace
}  // namespace pukonbo
