// The page's test hooks: page.js exposes them only when asked (index.html?test).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/web/game.h"
#include "platform/web/state_line.h"

using pukonbo::game;

extern "C" {

// Holds the ticks (they then run only by pk_test_tick) or lets them run.
EMSCRIPTEN_KEEPALIVE void pk_test_hold(int hold) {
  game->held = hold != 0;
  game->clock.Restart();
}

// Draws from a generator seeded with n from now on; a negative n: draws of 0.
EMSCRIPTEN_KEEPALIVE void pk_test_seed(double n) {
  game->platform.SeedDraws(n < 0 ? std::nullopt
                                 : std::optional<std::uint32_t>(static_cast<std::uint32_t>(n)));
}

// Runs up to n ticks, fewer when the game or the replay ends; returns how many ran.
EMSCRIPTEN_KEEPALIVE int pk_test_tick(int n) {
  if (game->viewer.Active()) return static_cast<int>(game->viewer.Run(n));
  if (n > 0 && pukonbo::Live()) pukonbo::Begin();  // the test is the player
  int run = 0;
  while (run < n && pukonbo::Live()) {
    const long long before = game->ticks;
    pukonbo::Tick();
    if (game->ticks == before) break;  // a replay that has run out
    ++run;
  }
  if (pukonbo::Live()) game->platform.Draw();
  return run;
}

// Shows picture handle on sprite (its place in the sprite table), known or not.
EMSCRIPTEN_KEEPALIVE void pk_test_picture(int sprite, int handle) {
  if (sprite < 0 || sprite >= pukonbo::kSpriteCount) return;
  game->platform.SetPicture(static_cast<pukonbo::Sprite>(sprite), pukonbo::Picture{handle});
  game->platform.Draw();
}

// The state as pukonbo-replay prints it: a state line, or the game over line.
EMSCRIPTEN_KEEPALIVE const char* pk_test_state() {
  static std::string line;
  line = game->viewer.Active() ? game->viewer.StateLine()
                               : pukonbo::StateLine(*game->form, game->platform, game->ticks);
  return line.c_str();
}

}  // extern "C"
