// The page's game: builds the platform and the form, then runs the ticks from
// requestAnimationFrame and hands keys and focus changes to the form. The page
// (index.html) calls pk_start once the font is there.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "game/form1.h"
#include "platform/web/state_line.h"
#include "platform/web/web.h"

namespace pukonbo {
namespace {

constexpr double kTickMs = 1000.0 / 64;
constexpr int kMostTicksPerFrame = 4;

struct Game {
  WebPlatform platform;
  std::optional<Form1> form;
  long long ticks = 0;
  double last_frame = 0;  // 0: no frame yet since the start or since the tab came back
  double owed = 0;        // milliseconds of ticks due
  bool held = false;      // ticks only on the test hook's call
  bool looping = false;
  bool arrows[4] = {};  // held arrows, 37 to 40
};
Game* game = nullptr;

// Virtual key codes as the desktop's: arrows, letters by the character typed,
// digits, and the few keys that have codes of their own; 255 for the rest.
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
  // A shifted digit types a sign; the key is still the digit.
  const std::string_view code = e.code;
  if (code.size() == 6 && code.substr(0, 5) == "Digit") return code[5];
  return 255;
}

int ShiftState(const EmscriptenKeyboardEvent& e) {
  return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
}

bool Playing() { return game && game->form && !game->platform.Ended(); }

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  if (!Playing()) return EM_FALSE;  // the box and the page have the keys
  const int code = VirtualKeyCode(*e);
  const bool arrow = code >= 37 && code <= 40;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
    if (arrow) game->arrows[code - 37] = true;
    game->form->Form_KeyDown(code, ShiftState(*e));  // repeats of a held key are presses too
  } else {
    if (arrow) game->arrows[code - 37] = false;
    game->form->Form_KeyUp(code, ShiftState(*e));
  }
  // Arrows and Space steer the game, never scroll the page.
  return arrow || code == 32;
}

// Keys released while the page had no focus never arrive: count held arrows
// as released, so the hero does not walk on by himself.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  if (!Playing()) return EM_FALSE;
  for (int i = 0; i < 4; ++i) {
    if (!game->arrows[i]) continue;
    game->arrows[i] = false;
    game->form->Form_KeyUp(37 + i, 0);
  }
  return EM_FALSE;
}

// A hidden tab gets no frames; when it comes back the clock starts afresh,
// with no burst of the ticks it missed.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent*, void*) {
  game->last_frame = 0;
  game->owed = 0;
  return EM_FALSE;
}

bool Tick() {
  game->form->Timer1_Timer();
  ++game->ticks;
  return !game->platform.Ended();
}

EM_BOOL Frame(double now, void*) {
  Game& g = *game;
  if (!g.held && !g.platform.Ended()) {
    if (g.last_frame > 0) g.owed += now - g.last_frame;
    g.last_frame = now;
    for (int due = 0; due < kMostTicksPerFrame && g.owed >= kTickMs; ++due) {
      g.owed -= kTickMs;
      if (!Tick()) break;
    }
    // A stall: carry on from now rather than race to catch up.
    if (g.owed >= kTickMs) g.owed = std::fmod(g.owed, kTickMs);
  }
  // The game over box stops the ticks, as the desktop game ends behind it.
  if (g.platform.Ended()) {
    g.looping = false;
    return EM_FALSE;
  }
  g.platform.Draw();
  return EM_TRUE;
}

void StartLoop() {
  game->last_frame = 0;
  game->owed = 0;
  if (game->looping) return;
  game->looping = true;
  emscripten_request_animation_frame_loop(Frame, nullptr);
}

void NewGame() {
  for (bool& held : game->arrows) held = false;
  game->platform.Reset();
  game->form.emplace(game->platform);
  game->form->Form_Load();
  game->ticks = 0;
  game->platform.Draw();  // the start positions, before any tick
  StartLoop();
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
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, pukonbo::OnBlur);
  emscripten_set_visibilitychange_callback(nullptr, 1, pukonbo::OnVisibility);
  pukonbo::NewGame();
}

// Called by the page's "Play again".
EMSCRIPTEN_KEEPALIVE void pk_new_game() {
  if (game && !pukonbo::Playing()) pukonbo::NewGame();
}

// Ticks run in this game so far.
EMSCRIPTEN_KEEPALIVE double pk_ticks() { return game ? static_cast<double>(game->ticks) : 0; }

// --- Test hooks: the page exposes them only when asked (index.html?test) ----

// Holds the ticks (they then run only by pk_test_tick) or lets them run.
EMSCRIPTEN_KEEPALIVE void pk_test_hold(int hold) {
  game->held = hold != 0;
  game->last_frame = 0;
  game->owed = 0;
}

// Draws from a generator seeded with n from now on; a negative n: draws of 0.
EMSCRIPTEN_KEEPALIVE void pk_test_seed(double n) {
  game->platform.SeedDraws(n < 0 ? std::nullopt
                                 : std::optional<std::uint32_t>(static_cast<std::uint32_t>(n)));
}

// Runs up to n ticks, fewer when the game ends; returns how many ran.
EMSCRIPTEN_KEEPALIVE int pk_test_tick(int n) {
  int run = 0;
  while (run < n && pukonbo::Playing()) {
    ++run;
    pukonbo::Tick();
  }
  if (pukonbo::Playing()) game->platform.Draw();
  return run;
}

// The state as pukonbo-replay prints it: a state line, or the game over line.
EMSCRIPTEN_KEEPALIVE const char* pk_test_state() {
  static std::string line;
  line = pukonbo::StateLine(*game->form, game->platform, game->ticks);
  return line.c_str();
}

}  // extern "C"
