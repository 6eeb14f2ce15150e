// The page's game: builds the platform and the form, waits for the player's
// first key, tap or pad button, then runs the ticks from requestAnimationFrame
// and hands keys, touches, pads and focus changes to the form. The page
// (page.js) calls pk_start once the font is there.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/web/game.h"
#include "platform/web/keys.h"

// Implemented in library.js: what the page shows around the field.
extern "C" {
void pk_begun();
void pk_pad_ok();
void pk_paused(int paused);
}

namespace pukonbo {

Game* game = nullptr;

bool Live() { return game && game->form && !game->platform.Ended() && !game->ticking; }

namespace {

// Live, and hearing the player: a replay watched hears only its script.
bool Heard() { return Live() && !game->viewer.Active(); }

// The player is back: the ticks run again from now, owing none for the
// time away.
void Resume() {
  game->paused = false;
  game->clock.Restart();
  pk_paused(0);
}

// Every key the game gets goes into its recording too. The first press
// after a pause only resumes the game.
void Down(int code, int shift) {
  bool& swallowed = game->swallowed[static_cast<unsigned char>(code)];
  if (game->paused || game->resuming) {
    if (game->paused) Resume();
    swallowed = true;
  }
  if (swallowed) return;
  game->replays.Down(code, shift);
  game->form->Form_KeyDown(code, shift);
}
void Up(int code, int shift) {
  bool& swallowed = game->swallowed[static_cast<unsigned char>(code)];
  if (swallowed) {
    swallowed = false;
    return;
  }
  game->replays.Up(code, shift);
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

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  if (!Heard()) return EM_FALSE;  // the box and the page have the keys
  const int code = VirtualKeyCode(*e);
  const bool arrow = code >= kKeyLeft && code <= kKeyDown;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
    // With Alt, Ctrl or Meta a key is the browser's (back, forward, its own
    // shortcuts); its release still reaches the game, below.
    if (e->altKey || e->ctrlKey || e->metaKey) return EM_FALSE;
    if (game->waiting && !StartsAGame(code)) return EM_FALSE;
    Begin();
    Down(code, ShiftState(*e));  // repeats of a held key are presses too
    if (arrow) game->arrows[code - kKeyLeft] = !game->swallowed[code];
  } else {
    if (arrow) game->arrows[code - kKeyLeft] = false;
    Up(code, ShiftState(*e));
  }
  // Arrows and Space steer the game, never scroll the page.
  return arrow || code == kKeySpace;
}

// Keys released while the page had no focus never arrive, nor do fingers
// lifted after a cancelled touch: count all that is held as released, so the
// hero does not walk on by himself.
void ReleaseAll() {
  if (!Heard()) return;
  for (int i = 0; i < 4; ++i) {
    if (!game->arrows[i]) continue;
    game->arrows[i] = false;
    Up(kKeyLeft + i, 0);
  }
  game->repeat.ReleaseAll(game->touch, keys);
  for (HeldKeys& pad : game->pads.Held()) game->repeat.ReleaseAll(pad, keys);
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
  if (game->viewer.Active()) {
    game->viewer.Pad(before, now);
    return;
  }
  if (!game->form || game->ticking) return;
  if (game->platform.Ended()) {
    if (now.z && !before.z) pk_pad_ok();
    return;
  }
  if (Pressed(before, now)) Begin();
  game->resuming = game->paused;
  game->repeat.Changed(before, now, keys);
  game->resuming = false;
}

// The pads' presses start a waiting game and reach it as the touch controls'.
class PadsToGame final : public Pads::Listener {
 public:
  void Hold(HeldKeys& held, const HeldKeys& now) override { pukonbo::Hold(held, now); }
  void Button() override {
    if (game->form && !game->platform.Ended() && !game->viewer.Active()) Begin();
    pressed = true;
  }
  bool pressed = false;  // a button went down in this sample
};

// A pad is there (the browser says so once one is first used in the page).
EM_BOOL OnPadConnected(int, const EmscriptenGamepadEvent*, void*) {
  game->pads.Seen();
  return EM_TRUE;
}

EM_BOOL Frame(double now, void*) {
  Game& g = *game;
  PadsToGame pads;
  g.pads.Sample(pads);
  if (g.viewer.Active()) {
    g.viewer.Frame(now, g.held);
    return EM_TRUE;
  }
  // Any button resumes a paused game; one that steers did already, as a key
  // that only resumes.
  if (pads.pressed && g.paused && Heard()) Resume();
  if (!g.held && !g.waiting && !g.paused && !g.platform.Ended()) {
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
  game->viewer.Close();
  if (game->paused) Resume();
  game->swallowed = {};
  for (bool& held : game->arrows) held = false;
  // What is still held is pressed anew in the new game.
  game->touch = HeldKeys{};
  for (HeldKeys& pad : game->pads.Held()) pad = HeldKeys{};
  game->repeat = KeyRepeat{};
  game->platform.Reset();
  game->replays.Starting(game->platform);
  game->form.emplace(game->platform);
  game->form->Form_Load();
  game->replays.Loaded(*game->form);
  game->ticks = 0;
  game->clock.Restart();
  game->platform.Draw();  // the start positions, before any tick
}

}  // namespace

void Begin() {
  if (!game->waiting) return;
  game->waiting = false;
  game->clock.Restart();
  pk_begun();
}

bool Tick() {
  game->repeat.BeforeTick(keys);
  // The played game's tick, recorded.
  game->ticking = true;
  game->replays.Tick(*game->form);
  game->ticking = false;
  ++game->ticks;
  return !game->platform.Ended();
}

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

// Called by the page's "Play again" (and "Play" in a replay): a new game
// that starts at once.
EMSCRIPTEN_KEEPALIVE void pk_new_game() {
  if (!game || !(game->platform.Ended() || game->viewer.Active())) return;
  pukonbo::NewGame();
  game->waiting = false;
}

// Called by the page once a replay is opened and read (replays.cpp): it is
// watched at once, from its start, or paused at tick (a link's &t=; -1 for
// none), whatever was going on. "" or why not; nothing changes then.
EMSCRIPTEN_KEEPALIVE const char* pk_view_open(double tick) {
  static std::string error;
  error.clear();
  if (!game) return "";
  if (game->viewer.Open(game->replays.TakeOpened(), static_cast<long long>(tick), game->platform,
                        error)) {
    game->waiting = true;  // no "Press a key" over a replay
    pukonbo::Begin();
  }
  return error.c_str();
}

// Called by the page: a tap or click on the field starts a waiting game, or
// resumes a paused one.
EMSCRIPTEN_KEEPALIVE void pk_begin() {
  if (!pukonbo::Live()) return;
  pukonbo::Begin();
  if (game->paused) pukonbo::Resume();
}

// Called by the page when it is hidden or loses the focus (and the player
// has not chosen to play on): a game being played waits for the player.
EMSCRIPTEN_KEEPALIVE void pk_look_away() {
  if (!pukonbo::Heard() || game->waiting || game->paused) return;
  pukonbo::ReleaseAll();
  game->paused = true;
  pk_paused(1);
}

// Whether the game waits for the player (for the page's tests).
EMSCRIPTEN_KEEPALIVE int pk_paused_now() { return game && game->paused; }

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

// Called by the score table's script with a ticket's seed: the next game
// played here takes it. A game still waiting for its first input has drawn
// nothing yet: it starts again on it at once, looking the same.
EMSCRIPTEN_KEEPALIVE void pk_ticket_seed(double n) {
  if (!game) return;
  game->platform.SeedNextGame(static_cast<std::uint32_t>(n));
  if (game->waiting && game->ticks == 0 && !game->viewer.Active()) pukonbo::NewGame();
}

// Whether a ticket's seed waits for the next game.
EMSCRIPTEN_KEEPALIVE int pk_ticket_pending() {
  return game && game->platform.SeedPending() ? 1 : 0;
}

// Ticks run in this game so far, or the replay's tick shown.
EMSCRIPTEN_KEEPALIVE double pk_ticks() {
  if (game && game->viewer.Active()) return static_cast<double>(game->viewer.Watched()->Tick());
  return game ? static_cast<double>(game->ticks) : 0;
}

}  // extern "C"
