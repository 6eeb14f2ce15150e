// Replay links: what they read as, and the words for each kind of bad one.
#include "platform/link/link.h"

#include <gtest/gtest.h>

#include <string>

#include "replay/script.h"
#include "tests/script_text.h"

namespace pukonbo {
namespace {

// One link ReadLink must accept, with the script and tick it must yield; an empty tick means the
// link has no &t=.
struct Good {
  const char* name;
  std::string link;
  std::string script;
  std::optional<long long> tick;
};

TEST(Link, ReadsGoodLinks) {
  const Good cases[] = {
      // Made by another DEFLATE (Python's zlib) and by hand (a stored block).
      {"another encoder",
       "#r=K05NTVEw50rJL89TMDbnKslMzlYwM-ECAA",
       "seed 7\ndown 37\ntick 64\n",
       {}},
      {"stored block", "#r=AQUA-v90aWNrCg", "tick\n", {}},
      {"whole address", "https://pukonbo.example/play/#r=AQUA-v90aWNrCg&t=1", "tick\n", 1},
      {"tick 0", "#r=AQUA-v90aWNrCg&t=0", "tick\n", 0},
      {"tick with zeros", "#r=AQUA-v90aWNrCg&t=007", "tick\n", 7},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.name);
    Link link;
    std::string error;
    ASSERT_TRUE(ReadLink(c.link, link, error)) << error;
    EXPECT_EQ(link.script, c.script);
    EXPECT_EQ(link.tick, c.tick);
  }
}

// For each script and each tick, including none, LinkFragment's output read back by ReadLink must
// give back the same script and tick; kLargestScript bytes is the most that may unpack, as the
// bomb case one byte over shows.
TEST(Link, RoundTrips) {
  std::string game = "seed 123456\n";
  for (int i = 0; i < 500; ++i) game += (i % 7 ? "tick 9\n" : "down 38\ntick\nup 38\n");
  const std::string scripts[] = {"", "tick\n", game, std::string(kLargestScript, '\n')};
  for (const std::string& script : scripts) {
    for (const std::optional<long long> tick : {std::optional<long long>{}, std::optional(42LL)}) {
      const std::string fragment = LinkFragment(script, tick);
      ASSERT_EQ(fragment.rfind("#r=", 0), 0u);
      // The data runs from "#r=" to the first '&'; with no &t= the find gives npos, and substr
      // then takes the rest of the fragment.
      const std::string data = fragment.substr(3, fragment.find('&') - 3);
      EXPECT_EQ(data.find_first_of("+/="), std::string::npos);  // base64url, no padding
      Link link;
      std::string error;
      // Text before the fragment is allowed, as in the whole-address case above.
      ASSERT_TRUE(ReadLink("https://pukonbo.example/" + fragment, link, error)) << error;
      EXPECT_EQ(link.script, script);
      EXPECT_EQ(link.tick, tick);
    }
  }
}

TEST(Link, RefusesBadLinksInWords) {
  // Five lines of script, so cutting it at half and dropping its last two characters both land
  // inside the packed data.
  const std::string good = LinkFragment("seed 7\ndown 37\ntick 64\nup 37\ntick 100\n");
  // Past 16 MB once unpacked, from a link of a few kilobytes.
  const std::string bomb = LinkFragment(std::string(kLargestScript + 1, 't'));
  // One repeated byte packs down to a few kilobytes, so the bomb link is short and its refusal
  // cannot rest on the length of the link.
  ASSERT_LT(bomb.size(), 30000u);
  struct Bad {
    std::string link, error;
  };
  // Each error is compared whole; the last tick case shows that a control byte in the rejected
  // value is written back as a \x escape.
  const Bad cases[] = {
      {"replay.txt", "not a replay link: it has no #r="},
      {"#r=seed 7", "bad replay link: it is not base64url after #r="},
      {"#r=AQUA+v90aWNrCg", "bad replay link: it is not base64url after #r="},
      {"#r=AQUA-v90aWNrCg==", "bad replay link: it is not base64url after #r="},
      {"#r=", "bad replay link: it is cut short"},
      {"#r=A", "bad replay link: it is cut short"},
      {good.substr(0, good.size() / 2), "bad replay link: it is cut short"},
      {good.substr(0, good.size() - 2), "bad replay link: it is cut short"},
      // A block of the reserved type; a stored block whose length check fails.
      {"#r=_w", "bad replay link: its data is not DEFLATE"},
      {"#r=AQUABQB0aWNrCg", "bad replay link: its data is not DEFLATE"},
      // Bytes after the end of the stream.
      {"#r=AQUA-v90aWNrCgAA", "bad replay link: its data is not DEFLATE"},
      {bomb, "bad replay link: it unpacks to more than 16 MB"},
      {good + "&t=", "bad replay link: &t= takes a tick, not ''"},
      {good + "&t=ten", "bad replay link: &t= takes a tick, not 'ten'"},
      {good + "&t=-5", "bad replay link: &t= takes a tick, not '-5'"},
      {good + "&t=99999999999999999999",
       "bad replay link: &t= takes a tick, not '99999999999999999999'"},
      {good + "&t=\x1b[2J", "bad replay link: &t= takes a tick, not '\\x1b[2J'"},
      {good + "&speed=2", "bad replay link: unknown part 'speed=2'"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.link.substr(0, 80));
    Link link;
    std::string error;
    EXPECT_FALSE(ReadLink(c.link, link, error));
    EXPECT_EQ(error, c.error);
  }
}

// TickWithin is the later check, made once the replay's total is known: no tick passes, a tick
// equal to the total is within, and one past it is refused with both numbers named.
TEST(Link, TickPastTheEndIsToldOnceTheReplayIsPlayed) {
  struct Case {
    std::optional<long long> tick;
    long long total;
    const char* error;  // nullptr: within
  };
  const Case cases[] = {
      {{}, 164, nullptr},
      {0, 164, nullptr},
      {164, 164, nullptr},
      {165, 164, "bad replay link: &t=165 is past the end, tick 164"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The script is empty because only the tick and the total matter here.
    const Link link{"", c.tick};
    EXPECT_EQ(TickWithin(link, c.total, error), c.error == nullptr);
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
  }
}

// ReadLink takes any bytes that unpack cleanly; whether they form a replay is left to ReadText,
// which names the first line it cannot read.
TEST(Link, BytesThatAreNotAReplayAreRefusedByTheScriptReader) {
  Link link;
  std::string error;
  ASSERT_TRUE(ReadLink(LinkFragment("<script>alert(1)</script>\n"), link, error)) << error;
  Script script;
  EXPECT_FALSE(ReadText(link.script, script, error));
  EXPECT_EQ(error, "line 1: unknown command '<script>alert(1)</script>'");
}

}  // namespace
}  // namespace pukonbo
