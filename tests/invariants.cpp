#include "tests/invariants.h"

#include <cstdlib>

namespace pukonbo {
namespace {

bool Even(int v) { return v % 2 == 0; }
bool Within(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool OneOf(int v, int a, int b, int c) { return v == a || v == b || v == c; }

std::string Field(const char* name, int v) { return std::string(name) + " = " + std::to_string(v); }
std::string Field(const char* name, int i, int v) {
  return std::string(name) + "(" + std::to_string(i) + ") = " + std::to_string(v);
}

// The place of every actor and the steps that move them; true of the state
// after any handler.
std::string BrokenPlace(const Form1& f) {
  if (f.ZumikaX % 8 != 0 || !Within(f.ZumikaX, 0, 320)) return Field("ZumikaX", f.ZumikaX);
  if (f.ZumikaY % 8 != 0 || !Within(f.ZumikaY, 0, 320)) return Field("ZumikaY", f.ZumikaY);
  if (f.ZumikaX % 64 != 0 && f.ZumikaY % 64 != 0) {
    return "player off the roads at (" + std::to_string(f.ZumikaX) + ", " +
           std::to_string(f.ZumikaY) + ")";
  }
  if (!OneOf(f.ZumikaDX, -8, 0, 8)) return Field("ZumikaDX", f.ZumikaDX);
  if (!OneOf(f.ZumikaDY, -8, 0, 8)) return Field("ZumikaDY", f.ZumikaDY);

  if (!Even(f.BusX) || !Within(f.BusX, -2, 322)) return Field("BusX", f.BusX);
  if (!Even(f.BusY) || !Within(f.BusY, 0, 352)) return Field("BusY", f.BusY);
  if (f.BusDX != -2 && f.BusDX != 2) return Field("BusDX", f.BusDX);
  if (f.BusDY != -2 && f.BusDY != 0) return Field("BusDY", f.BusDY);

  // A man held by the banana stays where it caught him, which is within
  // these bounds too: one step beyond a side edge at most.
  for (int i = 0; i <= 1; ++i) {
    if (!Even(f.FukumenX[i]) || !Within(f.FukumenX[i], -2, 322))
      return Field("FukumenX", i, f.FukumenX[i]);
    if (!Even(f.FukumenY[i]) || !Within(f.FukumenY[i], 0, 384))
      return Field("FukumenY", i, f.FukumenY[i]);
    if (!OneOf(f.FukumenDX[i], -2, 0, 2)) return Field("FukumenDX", i, f.FukumenDX[i]);
    if (!OneOf(f.FukumenDY[i], -2, 0, 2)) return Field("FukumenDY", i, f.FukumenDY[i]);
    if (f.Slipped[i] != 0 && f.Slipped[i] != 1) return Field("Slipped", i, f.Slipped[i]);
  }
  if (f.Slipped[0] == 1 && f.Slipped[1] == 1) return "both men held by the banana";

  // Parked outside the field, or one sprite ahead of the player on a road.
  const bool parked = f.BananaX == -100 && f.BananaY == -100;
  const bool on_road = Within(f.BananaX, 0, 320) && Within(f.BananaY, 0, 320) &&
                       f.BananaX % 8 == 0 && f.BananaY % 8 == 0 &&
                       (f.BananaX % 64 == 0 || f.BananaY % 64 == 0);
  if (!parked && !on_road) {
    return "banana at (" + std::to_string(f.BananaX) + ", " + std::to_string(f.BananaY) + ")";
  }
  return "";
}

// Did masked man 0 end the game? He is tested against the bus where both
// stand at the end of the tick, before man 1 moves.
bool ManZeroCaught(const Before& before, const Form1& f) {
  return before.Slipped[0] == 0 && std::abs(f.FukumenX[0] - f.BusX) < 17 &&
         std::abs(f.FukumenY[0] - f.BusY) < 17;
}

}  // namespace

Before Remember(const Form1& form, const HeadlessPlatform& platform) {
  return Before{form.Score, {form.Slipped[0], form.Slipped[1]}, platform.DrawCount()};
}

std::string BrokenInvariant(Handler handler, const Before& before, const Form1& f,
                            const HeadlessPlatform& platform) {
  if (std::string broken = BrokenPlace(f); !broken.empty()) return broken;

  const long long draws = platform.DrawCount() - before.Draws;
  if (handler != Handler::kTick) {
    if (handler != Handler::kLoad && f.Score != before.Score) {
      return "a key changed Score from " + std::to_string(before.Score) + " to " +
             std::to_string(f.Score);
    }
    if (draws != 0) return "a key or start-up made " + std::to_string(draws) + " draws";
    return "";
  }

  if (f.Score < before.Score || f.Score > before.Score + 1) {
    return "Score went from " + std::to_string(before.Score) + " to " + std::to_string(f.Score) +
           " in one tick";
  }
  // One draw for the bus, three for each man whose pursuit step ran; a catch
  // ends the tick at once, so man 1 does not run after man 0 caught the bus.
  long long expected = 1;
  for (int i = 0; i <= 1; ++i) {
    if (before.Slipped[i] == 0) expected += 3;
    if (i == 0 && platform.Ended() && ManZeroCaught(before, f)) break;
  }
  if (draws != expected) {
    return "the tick made " + std::to_string(draws) + " draws, not " + std::to_string(expected);
  }
  return "";
}

CheckedGame::CheckedGame(std::optional<unsigned> seed) {
  if (seed) platform.Seed(*seed);
  const Before before = Remember(form, platform);
  form.Form_Load();
  loaded_ = BrokenInvariant(Handler::kLoad, before, form, platform);
}

std::string CheckedGame::KeyDown(int code, int shift) {
  return Run(Handler::kKeyDown, code, shift);
}
std::string CheckedGame::KeyUp(int code, int shift) { return Run(Handler::kKeyUp, code, shift); }
std::string CheckedGame::Tick() { return Run(Handler::kTick, 0, 0); }

std::string CheckedGame::Run(Handler handler, int code, int shift) {
  if (!loaded_.empty()) return "after start-up: " + loaded_;
  if (Over()) return "";
  const Before before = Remember(form, platform);
  if (handler == Handler::kKeyDown) form.Form_KeyDown(code, shift);
  if (handler == Handler::kKeyUp) form.Form_KeyUp(code, shift);
  if (handler == Handler::kTick) {
    form.Timer1_Timer();
    ++ticks_;
  }
  std::string broken = BrokenInvariant(handler, before, form, platform);
  if (broken.empty()) return broken;
  const std::string what = handler == Handler::kTick      ? "tick"
                           : handler == Handler::kKeyDown ? "key down " + std::to_string(code)
                                                          : "key up " + std::to_string(code);
  return "after " + what + " (tick " + std::to_string(ticks_) + "): " + broken;
}

}  // namespace pukonbo
