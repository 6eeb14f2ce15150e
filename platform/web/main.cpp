// The page's game: builds the platform and the form, waits for the player's
// first key, tap or pad button, then runs the ticks from requestAnimationFrame
// and hands keys, touches, pads and focus changes to the form. The page
// (page.js) calls pk_start once the font is there.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "game/form1.h"
#include "platform/repeat.h"
#include "platform/frame_clock.h"
#include "platform/web/replays.h"
#include "platform/web/state_line.h"
#include "platform/web/web.h"

// Implemented in library.js: what the page shows around the field.
extern "C" {
void pk_begun();
void pk_pads(int count);
void pk_pad_ok();
}

namespace pukonbo {
namespace {

constexpr int kMostPads = 4;

struct Game {
  WebPlatform platform;
  std::optional<Form1> form;
  long long ticks = 0;
  FrameClock clock;
  bool held = false;     // ticks only on the test hook's call
  bool waiting = true;   // no tick before the player's first key, tap or button
  bool ticking = false;  // inside a tick: nothing the page does reaches the rules
  bool arrows[4] = {};   // held arrow keys, 37 to 40
  HeldKeys touch;        // the touch controls
  std::array<HeldKeys, kMostPads> pads{};
  std::array<unsigned, kMostPads> buttons{};  // each pad's buttons 0 to 31 held, as bits
  int pads_known = 0;
  // No pad is sampled before the browser has reported one: asking for them
  // every frame costs the browser a poll of its own.
  bool pads_seen = false;
  KeyRepeat repeat;  // touch and pads repeat a held direction; the keyboard repeats by itself
};
Game* game = nullptr;

bool Playing() { return game && game->form && !game->platform.Ended() && !game->ticking; }
// Playing, and hearing the player: a replay hears only its script.
bool Heard() { return Playing() && !replays::Playing(); }

// Every key the game gets goes into its recording too.
void Down(int code, int shift) {
  replays::Down(code, shift);
  game->form->Form_KeyDown(code, shift);
}
void Up(int code, int shift) {
  replays::Up(code, shift);
  game->form->Form_KeyUp(code, shift);
}

// The touch controls' and the pads' presses, heard as keys.
class GameKeys final : public KeySink {
 public:
  void KeyDown(int code) override {
    if (Heard()) Down(code, 0);
  }
  void KeyUp(int code) override {
    if (Heard()) Up(code, 0);
  }
};
GameKeys keys;

// The first input starts the ticks, and then acts as itself.
void Begin() {
  if (!game->waiting) return;
  game->waiting = false;
  game->clock.Restart();
  pk_begun();
}

// Virtual key codes as the desktop's: arrows, letters by the character typed
// (on a layout without Latin letters, by the key's place), digits, and the
// few keys that have codes of their own; 255 for the rest.
int VirtualKeyCode(const EmscriptenKeyboardEvent& e) {
  const std::string_view key = e.key;
  struct Named {
    std::string_view key;
    int code;
  };
  static constexpr Named kNamed[] = {{"ArrowLeft", 37}, {"ArrowUp", 38},  {"ArrowRight", 39},
                                     {"ArrowDown", 40}, {"Backspace", 8}, {"Tab", 9},
                                     {"Enter", 13},     {"Shift", 16},    {"Control", 17},
                                     {"Alt", 18},       {"Escape", 27},   {" ", 32}};
  for (const Named& n : kNamed) {
    if (key == n.key) return n.code;
  }
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return 65 + (c - 'a');
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= '0' && c <= '9') return c;
  }
  // A shifted digit types a sign, and a Cyrillic or Greek layout types its
  // own letters: the key is still the digit, or the Latin letter of its place.
  const std::string_view code = e.code;
  if (code.size() == 6 && code.substr(0, 5) == "Digit") return code[5];
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z' &&
      !(key.size() == 1 && static_cast<unsigned char>(key[0]) < 0x80))
    return code[3];
  return 255;
}

int ShiftState(const EmscriptenKeyboardEvent& e) {
  return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
}

// Keys that start a waiting game: not Tab (it moves the focus), Escape, a
// modifier alone or a key the game does not know.
bool Starts(int code) {
  return code != 9 && code != 16 && code != 17 && code != 18 && code != 27 && code != 255;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  if (!Heard()) return EM_FALSE;  // the box and the page have the keys
  const int code = VirtualKeyCode(*e);
  const bool arrow = code >= 37 && code <= 40;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
    // With Alt, Ctrl or Meta a key is the browser's (back, forward, its own
    // shortcuts); its release still reaches the game, below.
    if (e->altKey || e->ctrlKey || e->metaKey) return EM_FALSE;
    if (game->waiting && !Starts(code)) return EM_FALSE;
    Begin();
    if (arrow) game->arrows[code - 37] = true;
    Down(code, ShiftState(*e));  // repeats of a held key are presses too
  } else {
    if (arrow) game->arrows[code - 37] = false;
    Up(code, ShiftState(*e));
  }
  // Arrows and Space steer the game, never scroll the page.
  return arrow || code == 32;
}

// Keys released while the page had no focus never arrive, nor do fingers
// lifted after a cancelled touch: count all that is held as released, so the
// hero does not walk on by himself.
void ReleaseAll() {
  if (!Heard()) return;
  for (int i = 0; i < 4; ++i) {
    if (!game->arrows[i]) continue;
    game->arrows[i] = false;
    Up(37 + i, 0);
  }
  game->repeat.ReleaseAll(game->touch, keys);
  for (HeldKeys& pad : game->pads) game->repeat.ReleaseAll(pad, keys);
}

// A hidden tab gets no frames; when it comes back the clock starts afresh,
// with no burst of the ticks it missed.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  game->clock.Restart();
  if (e->hidden) ReleaseAll();
  return EM_FALSE;
}

// New presses in after against before.
bool Pressed(const HeldKeys& before, const HeldKeys& after) {
  for (int arrow = 0; arrow < 4; ++arrow) {
    if (after.Holds(arrow) && !before.Holds(arrow)) return true;
  }
  return after.z && !before.z;
}

// Hands what a pad or the touch controls now hold to the game: its first
// press starts a waiting game, and its south button is OK on the box.
void Hold(HeldKeys& held, const HeldKeys& now) {
  const HeldKeys before = held;
  held = now;
  if (!game->form || game->ticking) return;
  if (game->platform.Ended()) {
    if (now.z && !before.z) pk_pad_ok();
    return;
  }
  if (Pressed(before, now)) Begin();
  game->repeat.Changed(before, now, keys);
}

// The pads as the browser last sampled them, standard mapping: the D-pad
// (buttons 12 to 15) and the left stick (axes 0 and 1) are the arrows, the
// south button (0) is Z. A pad the browser does not map still has its first
// stick and first button there, and its D-pad as axes 6 and 7. A pad gone
// lets go of what it held.
void SamplePads() {
  if (!game->pads_seen || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  const int count = emscripten_get_num_gamepads();
  int known = 0;
  for (int i = 0; i < kMostPads; ++i) {
    EmscriptenGamepadEvent e;
    const bool there = i < count &&
                       emscripten_get_gamepad_status(i, &e) == EMSCRIPTEN_RESULT_SUCCESS &&
                       e.connected;
    HeldKeys now;
    if (there) {
      ++known;
      const auto button = [&](int b) { return b < e.numButtons && e.digitalButton[b]; };
      if (std::strcmp(e.mapping, "standard") == 0) {
        now.dpad[0] = button(14);
        now.dpad[1] = button(12);
        now.dpad[2] = button(15);
        now.dpad[3] = button(13);
      } else if (e.numAxes >= 8) {
        // Unmapped (Firefox on Linux, many pads): the D-pad is axes 6 and 7.
        now.dpad[0] = e.axis[6] < -0.5;
        now.dpad[1] = e.axis[7] < -0.5;
        now.dpad[2] = e.axis[6] > 0.5;
        now.dpad[3] = e.axis[7] > 0.5;
      }
      now.z = button(0);
      // Any button starts a waiting game, Start and Select too.
      unsigned held = 0;
      for (int b = 0; b < 32; ++b) held |= button(b) ? 1u << b : 0;
      if (held & ~game->buttons[i] && game->form && !game->platform.Ended()) Begin();
      game->buttons[i] = held;
      for (int arrow = 0; arrow < 4; ++arrow) now.stick[arrow] = game->pads[i].stick[arrow];
      if (e.numAxes >= 2) {
        now.Stick(0, AxisValue(e.axis[0]));
        now.Stick(1, AxisValue(e.axis[1]));
      }
    }
    Hold(game->pads[i], now);
  }
  if (known != game->pads_known) {
    game->pads_known = known;
    pk_pads(known);
  }
}

// A pad is there (the browser says so once one is first used in the page).
EM_BOOL OnPadConnected(int, const EmscriptenGamepadEvent*, void*) {
  game->pads_seen = true;
  return EM_TRUE;
}

bool Tick() {
  game->repeat.BeforeTick(keys);
  // The played game's tick, recorded, or a replay's next one.
  game->ticking = true;
  const bool ran = replays::Tick(*game->form);
  game->ticking = false;
  if (ran) ++game->ticks;
  return ran && !game->platform.Ended();
}

EM_BOOL Frame(double now, void*) {
  Game& g = *game;
  SamplePads();
  if (!g.held && !g.waiting && !g.platform.Ended()) {
    // The ticks due, then the frame drawn at once: what a key did since the
    // last frame shows in this one.
    for (int due = g.clock.Due(now); due > 0; --due) {
      if (!Tick()) break;
    }
  }
  // Behind the game over box the ticks have stopped, as the desktop game
  // ends behind it; the frames go on, for the pads' OK.
  if (!g.platform.Ended()) g.platform.Draw();
  return EM_TRUE;
}

void NewGame() {
  for (bool& held : game->arrows) held = false;
  // What is still held is pressed anew in the new game.
  game->touch = HeldKeys{};
  for (HeldKeys& pad : game->pads) pad = HeldKeys{};
  game->repeat = KeyRepeat{};
  game->platform.Reset();
  replays::Starting(game->platform);
  game->form.emplace(game->platform);
  game->form->Form_Load();
  replays::Loaded(*game->form, game->platform);
  game->ticks = 0;
  game->clock.Restart();
  game->platform.Draw();  // the start positions, before any tick
}

}  // namespace
}  // namespace pukonbo

using pukonbo::game;

extern "C" {

// Called by the page once: renderer 1 composites the field here (the page's
// own choice: it measured cheaper), 0 draws sprites on the canvas; hold
// starts with the ticks held for the tests.
EMSCRIPTEN_KEEPALIVE void pk_start(int renderer, int hold) {
  if (game) return;
  game = new pukonbo::Game;
  game->platform.UseRenderer(renderer ? pukonbo::WebPlatform::Renderer::kField
                                      : pukonbo::WebPlatform::Renderer::kCanvas);
  game->held = hold != 0;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, 1, pukonbo::OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, 1, pukonbo::OnKey);
  emscripten_set_visibilitychange_callback(nullptr, 1, pukonbo::OnVisibility);
  emscripten_set_gamepadconnected_callback(nullptr, 1, pukonbo::OnPadConnected);
  pukonbo::NewGame();
  emscripten_request_animation_frame_loop(pukonbo::Frame, nullptr);
}

// Called by the page's "Play again": a new game that starts at once.
EMSCRIPTEN_KEEPALIVE void pk_new_game() {
  if (!game || !(game->platform.Ended() || pukonbo::replays::Playing())) return;
  pukonbo::NewGame();
  game->waiting = false;
}

// Called by the page once a replay is opened and read (replays.cpp): it plays
// in a new game at once, whatever was going on.
EMSCRIPTEN_KEEPALIVE void pk_replay_start() {
  if (!game) return;
  pukonbo::NewGame();
  game->waiting = true;
  pukonbo::Begin();
}

// Called by the page: a tap on the field starts a waiting game.
EMSCRIPTEN_KEEPALIVE void pk_begin() {
  if (pukonbo::Playing()) pukonbo::Begin();
}

// Called by the page with what the touch controls hold: bits 0 to 3 the
// arrows left, up, right, down; bit 4 Z.
EMSCRIPTEN_KEEPALIVE void pk_touch(int mask) {
  if (!game) return;
  pukonbo::HeldKeys now;
  for (int arrow = 0; arrow < 4; ++arrow) now.dpad[arrow] = mask >> arrow & 1;
  now.z = mask >> 4 & 1;
  pukonbo::Hold(game->touch, now);
}

// Called by the page when the window loses the focus or a touch is cancelled.
EMSCRIPTEN_KEEPALIVE void pk_release_all() {
  if (game) pukonbo::ReleaseAll();
}

// Ticks run in this game so far.
EMSCRIPTEN_KEEPALIVE double pk_ticks() { return game ? static_cast<double>(game->ticks) : 0; }

// --- Test hooks: the page exposes them only when asked (index.html?test) ----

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

// Runs up to n ticks, fewer when the game ends; returns how many ran.
EMSCRIPTEN_KEEPALIVE int pk_test_tick(int n) {
  if (n > 0 && pukonbo::Playing()) pukonbo::Begin();  // the test is the player
  int run = 0;
  while (run < n && pukonbo::Playing()) {
    const long long before = game->ticks;
    pukonbo::Tick();
    if (game->ticks == before) break;  // a replay that has run out
    ++run;
  }
  if (pukonbo::Playing()) game->platform.Draw();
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
  line = pukonbo::StateLine(*game->form, game->platform, game->ticks);
  return line.c_str();
}

}  // extern "C"
