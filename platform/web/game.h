// The page's one game, shared by its loop (main.cpp) and the test hooks
// (test_hooks.cpp).
#pragma once

#include <array>
#include <optional>

#include "game/form1.h"
#include "platform/frame_clock.h"
#include "platform/repeat.h"
#include "platform/web/pads.h"
#include "platform/web/replays.h"
#include "platform/web/viewer.h"
#include "platform/web/web.h"

namespace pukonbo {

struct Game {
  WebPlatform platform;
  std::optional<Form1> form;
  long long ticks = 0;
  FrameClock clock;
  bool held = false;     // ticks only on the test hook's call
  bool waiting = true;   // no tick before the player's first key, tap or button
  bool ticking = false;  // inside a tick: nothing the page does reaches the rules
  bool paused = false;   // the page is not looked at: no tick until the player is back
  // Keys whose press resumed the game: their repeats and release are not
  // the game's either (a release of an arrow changes the hero's step).
  std::array<bool, 256> swallowed{};
  bool resuming = false;  // the presses of one touch or pad change that resumes: all swallowed
  bool arrows[4] = {};    // held arrow keys, kKeyLeft to kKeyDown
  HeldKeys touch;         // the touch controls
  Pads pads;
  KeyRepeat repeat;  // touch and pads repeat a held direction; the keyboard repeats by itself
  Replays& replays = PageReplays();
  PageViewer& viewer = ThePageViewer();  // a replay watched, over the game
};
extern Game* game;  // made by pk_start

// A game is on, not over, and not inside a tick: what the page does may reach it.
bool Live();
// The first input starts the ticks, and then acts as itself.
void Begin();
// Runs one tick of the played game: false when the game ended in it.
bool Tick();

}  // namespace pukonbo
