// Player: a script played into a running game, one tick per step.
#include "replay/player.h"

#include <gtest/gtest.h>

#include <string>

#include "game/form1.h"
#include "platform/headless/headless.h"
#include "tests/script_text.h"

namespace pukonbo {
namespace {

// The window and the page play a script one tick per step of their own clock.
TEST(Player, StepsOneTickAtATimeAndEndsAsTheGameEnds) {
  HeadlessPlatform platform;
  Form1 form(platform);
  form.Form_Load();
  struct Listener final : Player::Listener {
    explicit Listener(HeadlessPlatform& p) : platform(p) {}
    bool Ended() override { return platform.Ended(); }
    void State() override { ++states; }
    HeadlessPlatform& platform;
    int states = 0;
  } listener(platform);
  Player player(form, platform.Draws(), listener);
  Script script;
  std::string error;
  ASSERT_TRUE(ReadText("down 39\ntick 2\nstate\nup 39\n", script, error)) << error;
  player.Add(std::move(script));
  EXPECT_EQ(player.Step(), Player::Progress::kTicked);
  EXPECT_EQ(player.Ticks(), 1);
  EXPECT_EQ(player.Step(), Player::Progress::kTicked);
  EXPECT_EQ(listener.states, 0);
  EXPECT_EQ(player.Step(), Player::Progress::kOut);
  EXPECT_EQ(listener.states, 1);
  EXPECT_EQ(player.Ticks(), 2);

  // A seeded game ends by itself; the step that ends it says so, and so does every later one.
  ASSERT_TRUE(ReadText("seed 1\ntick 100000\nstate\n", script, error)) << error;
  player.Add(std::move(script));
  Player::Progress progress;
  while ((progress = player.Step()) == Player::Progress::kTicked) {
  }
  EXPECT_EQ(progress, Player::Progress::kEnded);
  EXPECT_TRUE(platform.Ended());
  EXPECT_EQ(player.Step(), Player::Progress::kEnded);
  EXPECT_EQ(listener.states, 1);
}

}  // namespace
}  // namespace pukonbo
