// A started game on the recording platform, with helpers to script draws.
#pragma once

#include <initializer_list>

#include "game/form1.h"
#include "platform/headless/headless.h"

namespace pukonbo {

// Draws that fire each chance of the rules: floor(n * r) == 1.
inline constexpr double kFire = 0.1;  // 1/15 <= 0.1 < 2/15 and also fires nothing else
inline constexpr double kHalf = 0.5;  // floor(2r), floor(3r) == 1: a climb or a road change
inline constexpr double kNo = 0.0;

struct Game {
  HeadlessPlatform p;
  Form1 f{p};
  Game() { f.Form_Load(); }

  void Draws(std::initializer_list<double> rs) {
    for (double r : rs) p.QueueDraw(r);
  }
  // Runs ticks; every draw not queued is 0, so nothing random fires.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) f.Timer1_Timer();
  }
  void Press(int code) { f.Form_KeyDown(code, 0); }
  void Release(int code) { f.Form_KeyUp(code, 0); }
  bool Shows(Sprite s, Sprite source) const { return p.PictureOf(s) == p.PictureOf(source); }
  // Parks the bus far from every man, driving, so it draws but does nothing else.
  void ParkBus(int x = 200, int y = 320, int dx = 2) {
    f.BusX = x;
    f.BusY = y;
    f.BusDX = dx;
    f.BusDY = 0;
  }
};

}  // namespace pukonbo
