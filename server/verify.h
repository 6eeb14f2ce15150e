// A submitted replay, played again with the game's own rules: what it
// scored and how long it ran, or why it does not stand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pukonbo::server {

struct Verdict {
  bool ok = false;
  std::string error;  // when !ok: why, in words
  int score = 0;
  long long ticks = 0;  // the tick that ended the game
};

// Plays script, which must be seeded with seed alone (no draws of its own),
// hold at most max_ticks ticks and end in GAME OVER at its last tick.
Verdict VerifyReplay(std::string_view script, std::uint32_t seed, long long max_ticks);

}  // namespace pukonbo::server
