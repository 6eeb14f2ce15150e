// Recorder: a game written to a file as it is played.
#include "platform/file/recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/form1.h"
#include "platform/headless/headless.h"
#include "tests/replay_tool.h"

namespace pukonbo {
namespace {

// A game as the window records it: the recorder hears the seed, every key
// and every tick; the game draws from the same seeded generator. The file
// then replays to the same game over, on the same tick, with the same text.
TEST(Recorder, ReplaysToTheSameEnd) {
  for (std::uint32_t seed : {3u, 2024u, 4000000000u}) {
    SCOPED_TRACE(seed);
    const std::string path = ::testing::TempDir() + "recording_test.rec";
    long ticks = 0;
    std::string text;
    {
      Recorder recorder;
      std::string error;
      ASSERT_TRUE(recorder.Open(path, error)) << error;
      ASSERT_TRUE(recorder.Start(error)) << error;
      HeadlessPlatform platform;
      Form1 form(platform);
      form.Form_Load();
      recorder.Seed(seed);
      platform.Seed(seed);
      // Walk round and drop bananas, with Shift held now and then, until caught.
      while (!platform.Ended() && ticks < 100000) {
        if (ticks % 24 == 0) {
          const int key = 37 + ticks / 24 % 4, shift = ticks / 24 % 3;
          recorder.Down(key, shift);
          form.Form_KeyDown(key, shift);
          recorder.Down(90, 0);
          form.Form_KeyDown(90, 0);
        }
        if (ticks % 24 == 12) {
          recorder.Up(37 + ticks / 24 % 4, 0);
          form.Form_KeyUp(37 + ticks / 24 % 4, 0);
        }
        recorder.Tick();
        form.Timer1_Timer();
        ++ticks;
      }
      ASSERT_TRUE(platform.Ended());
      text = platform.MessageBox()->text;
      ASSERT_TRUE(recorder.Close(error)) << error;
    }
    std::ifstream file(path);
    std::ostringstream script;
    script << file.rdbuf();
    const Outcome o = Replay(script.str());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "{\"gameover\":{\"tick\":" + std::to_string(ticks) +
                         ",\"title\":\"GAME OVER\",\"text\":\"" + text + "\"}}\n");
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace pukonbo
