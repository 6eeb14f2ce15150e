// A platform that hands every service on to another: a measurement or a test
// overrides only what it changes (the draws, the game-over box) and keeps the
// real window for the rest.
#pragma once

#include "platform/platform.h"

namespace pukonbo {

class ForwardingPlatform : public Platform {
 public:
  explicit ForwardingPlatform(Platform& to) : to_(to) {}
  void SetBackColor(Rgb colour) override { to_.SetBackColor(colour); }
  void Move(Sprite s, int x, int y) override { to_.Move(s, x, y); }
  Picture PictureOf(Sprite s) const override { return to_.PictureOf(s); }
  void SetPicture(Sprite s, Picture p) override { to_.SetPicture(s, p); }
  void Print(int x, int y, std::string_view text) override { to_.Print(x, y, text); }
  void MsgBox(std::string_view text, std::string_view title) override { to_.MsgBox(text, title); }
  void End() override { to_.End(); }
  void Randomize() override { to_.Randomize(); }
  double Rnd() override { return to_.Rnd(); }

 private:
  Platform& to_;
};

}  // namespace pukonbo
