// A submitted replay, played again with the game's own rules: what it
// scored and how long it ran, or why it does not stand.
#pragma once

#include <cstddef>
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

// The well-formed UTF-8 character at the start of s: its length in bytes and
// its code point in c, or 0. The game's one decoder, for the names.
std::size_t NextCharacter(std::string_view s, char32_t& c);

// Appends s to out as a JSON string, with the state lines' escaping: the
// game's one writer of JSON text, which the table's answer reuses.
void AppendJsonText(std::string_view s, std::string& out);

}  // namespace pukonbo::server
