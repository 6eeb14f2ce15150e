// The invariant checker itself: it must name each broken invariant, and stay
// quiet on the edge places the rules allow.
#include "tests/invariants.h"

#include <gtest/gtest.h>

#include <functional>

namespace pukonbo {
namespace {

struct Case {
  const char* name;
  std::function<void(Form1&)> change;
  const char* expected;  // part of the message; nullptr when the state is allowed
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class InvariantsTest : public ::testing::TestWithParam<Case> {};

TEST_P(InvariantsTest, NamesTheBrokenFieldAndAllowsTheEdges) {
  CheckedGame game(1);
  const Before before = Remember(game.form, game.platform);
  GetParam().change(game.form);
  const std::string broken = BrokenInvariant(Handler::kKeyDown, before, game.form, game.platform);
  if (GetParam().expected) {
    EXPECT_NE(broken.find(GetParam().expected), std::string::npos) << broken;
  } else {
    EXPECT_EQ(broken, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, InvariantsTest,
    ::testing::Values(
        Case{"player_off_the_grid", [](Form1& f) { f.ZumikaX = 164; }, "ZumikaX = 164"},
        Case{"player_beyond_the_edge", [](Form1& f) { f.ZumikaX = 328; }, "ZumikaX = 328"},
        Case{"player_above_the_field", [](Form1& f) { f.ZumikaY = -8; }, "ZumikaY = -8"},
        Case{"player_in_a_block", [](Form1& f) { f.ZumikaX = 40, f.ZumikaY = 40; },
             "off the roads"},
        Case{"player_step_of_four", [](Form1& f) { f.ZumikaDY = 4; }, "ZumikaDY = 4"},
        Case{"bus_on_an_odd_x", [](Form1& f) { f.BusX = 3; }, "BusX = 3"},
        Case{"bus_two_steps_out", [](Form1& f) { f.BusX = 324; }, "BusX = 324"},
        Case{"bus_below_its_lane", [](Form1& f) { f.BusY = 354; }, "BusY = 354"},
        Case{"bus_climbing_down", [](Form1& f) { f.BusDY = 2; }, "BusDY = 2"},
        Case{"man_two_steps_out", [](Form1& f) { f.FukumenX[1] = -4; }, "FukumenX(1) = -4"},
        Case{"man_below_his_lowest_road", [](Form1& f) { f.FukumenY[0] = 386; },
             "FukumenY(0) = 386"},
        Case{"man_on_an_odd_y", [](Form1& f) { f.FukumenY[1] = 7; }, "FukumenY(1) = 7"},
        Case{"slipped_two", [](Form1& f) { f.Slipped[0] = 2; }, "Slipped(0) = 2"},
        Case{"both_held", [](Form1& f) { f.Slipped[0] = f.Slipped[1] = 1; }, "both men held"},
        Case{"banana_off_the_roads", [](Form1& f) { f.BananaX = 40, f.BananaY = 40; },
             "banana at (40, 40)"},
        Case{"key_changes_score", [](Form1& f) { f.Score = 1; }, "a key changed Score"},
        // Places the rules allow
        Case{"bus_one_step_out_on_its_lane", [](Form1& f) { f.BusX = -2, f.BusY = 352; }, nullptr},
        Case{"bus_one_step_out_right", [](Form1& f) { f.BusX = 322; }, nullptr},
        Case{"man_held_beyond_the_left_edge",
             [](Form1& f) { f.FukumenX[0] = -2, f.Slipped[0] = 1; }, nullptr},
        Case{"man_following_the_bus_down", [](Form1& f) { f.FukumenY[1] = 384; }, nullptr},
        Case{"banana_at_the_corner", [](Form1& f) { f.BananaX = 0, f.BananaY = 320; }, nullptr},
        Case{"player_at_a_corner", [](Form1& f) { f.ZumikaX = 320, f.ZumikaY = 0; }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InvariantsTickTest, CountsDrawsAndScorePerTick) {
  CheckedGame game(1);
  EXPECT_EQ(game.Tick(), "");
  Before before = Remember(game.form, game.platform);
  game.form.Timer1_Timer();
  EXPECT_EQ(BrokenInvariant(Handler::kTick, before, game.form, game.platform), "");

  // One draw missing or too many, as a tick that skipped or repeated a step would make
  before = Remember(game.form, game.platform);
  game.platform.Rnd();
  game.form.Timer1_Timer();
  EXPECT_EQ(BrokenInvariant(Handler::kTick, before, game.form, game.platform),
            "the tick made 8 draws, not 7");

  // A held man makes no draws; a score that jumps by two is caught.
  before = Remember(game.form, game.platform);
  before.Slipped[1] = 1;
  before.Score = -2;
  game.form.Timer1_Timer();
  EXPECT_EQ(BrokenInvariant(Handler::kTick, before, game.form, game.platform),
            "Score went from -2 to 0 in one tick");
  before.Score = 1;
  EXPECT_EQ(BrokenInvariant(Handler::kTick, before, game.form, game.platform),
            "Score went from 1 to 0 in one tick");
  before.Score = 0;
  EXPECT_EQ(BrokenInvariant(Handler::kTick, before, game.form, game.platform),
            "the tick made 7 draws, not 4");
}

// The tick that ends the game stops at the catch: the checker must expect
// the draws of the men who ran before it, not those of a whole tick.
TEST(InvariantsTickTest, AcceptsTheDrawsOfATickCutShortByACatch) {
  struct Catch {
    int catcher;
    int held;  // the other man held by the banana, or -1
  };
  for (const Catch c : {Catch{0, -1}, Catch{1, -1}, Catch{1, 0}, Catch{0, 1}}) {
    CheckedGame game(7);
    Form1& f = game.form;
    // The bus drives left from (200, 64); the catcher waits 10 pixels ahead of it.
    f.BusX = 200, f.BusY = 64;
    f.FukumenX[c.catcher] = 190, f.FukumenY[c.catcher] = 64;
    const int other = 1 - c.catcher;
    f.FukumenX[other] = 0, f.FukumenY[other] = 320;
    if (c.held >= 0) {
      f.BananaX = 0, f.BananaY = 320;
      f.Slipped[c.held] = 1;
    }
    EXPECT_EQ(game.Tick(), "") << "catcher " << c.catcher << ", held " << c.held;
    EXPECT_TRUE(game.Over());
    EXPECT_EQ(game.Tick(), "") << "no handler runs after the end";
  }
}

}  // namespace
}  // namespace pukonbo
