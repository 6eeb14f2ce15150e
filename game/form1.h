// The game window's state and its four handlers. The rules live here and
// nowhere else; they reach the screen, the keyboard's effects and the random
// draws only through Platform.
#pragma once

#include <string>

#include "platform/platform.h"

namespace pukonbo {

// The game state: plain fields, read and written directly by the handlers,
// which see them as Form1's own. One plain value, copied whole.
struct Form1State {
  int ZumikaX = 0, ZumikaY = 0, ZumikaDX = 0, ZumikaDY = 0;
  int TerminalX = 0;
  int BusX = 0, BusY = 0, BusDX = 0, BusDY = 0;
  int FukumenX[2] = {}, FukumenY[2] = {}, FukumenDX[2] = {}, FukumenDY[2] = {};
  int Slipped[2] = {};
  int BananaX = 0, BananaY = 0;
  int Score = 0;
  friend bool operator==(const Form1State&, const Form1State&) = default;
};

class Form1 final : public Form, public Form1State {
 public:
  explicit Form1(Platform& platform) : P(platform) {}

  // Called once after the window and its sprites exist, before any tick or key.
  void Form_Load();
  // Called for every key press, repeats of a held key included.
  void Form_KeyDown(int KeyCode, int Shift) override;
  // Called for every key release.
  void Form_KeyUp(int KeyCode, int Shift) override;
  // Called once per tick; one call is one step of the whole game.
  void Timer1_Timer() override;

  // The whole game state as one value: a viewer keeps copies to seek with.
  using State = Form1State;
  const State& state() const { return *this; }
  void Restore(const State& state) { static_cast<State&>(*this) = state; }

 private:
  void BusStep();
  // False when masked man i caught the bus and the game is over.
  bool PursuitStep(int i);
  void BananaCheck(int i);
  // floor(n * r) == 1 for a fresh draw r: the shape of every chance in the rules.
  bool Chance(int n);
  void Show(Sprite s, Sprite source) { P.SetPicture(s, P.PictureOf(source)); }
  bool Shows(Sprite s, Sprite source) const { return P.PictureOf(s) == P.PictureOf(source); }

  Platform& P;
  // The score line is printed every tick but changes only with the score:
  // it is built again only then.
  std::string score_line_;
  int score_line_of_ = -1;
};

}  // namespace pukonbo
