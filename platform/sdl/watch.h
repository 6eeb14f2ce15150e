// A replay watched in the window like a video: pause, step, seek and speed
// by keys and a pad's buttons, where it is in the caption. The viewer
// (replay/viewer.h) keeps the game; the window draws its stage.
#pragma once

#include <optional>
#include <string>

namespace pukonbo {

struct Options;

// The speeds, in quarters of the normal 64 ticks a second.
inline constexpr int kSpeedQuarters[] = {1, 2, 4, 8, 16, 32};
inline constexpr int kNormalSpeed = 2;  // index of 1x
inline constexpr int kSpeedCount = 6;

// How a replay is watched: the command line's choices, then the loop's own.
struct Watching {
  std::optional<long long> from;  // --from, or the link's &t=
  int speed = kNormalSpeed;       // index into kSpeedQuarters
  bool paused = false;
  // The viewer was asked for anything: by an option, a link's &t= or a key.
  // A replay left alone ends as a game does, closing with its GAME OVER
  // box; a steered one stays open at its end for more.
  bool steered = false;
  bool box_shown = false;  // the GAME OVER box of this arrival at the end
  double base_ms = 0;      // the clock: tick base_tick was due at base_ms
  long long base_tick = 0;
  double drawn_ms = -1e9;  // the last frame of a playing replay
  std::string caption;
};

// --from, --speed or --paused (named name) with its value: nothing, or the
// fault in one line.
std::optional<std::string> ReadWatchOption(const std::string& name, const std::string& value,
                                           Watching& watching);

// --play's file or link, read, checked and played through into
// options.viewer, and --from checked against its end: nothing, or the exit
// status (2) after one line on stderr.
std::optional<int> OpenReplay(Options& options);

// The caption for tick of total at a speed: "Pukonbo ver1.00 - 0:12.5 /
// 1:03.0 | tick 800 | 2x | paused" ("end" at the end).
std::string WatchCaption(long long tick, long long total, int speed, bool paused);

}  // namespace pukonbo
