// Where each sprite stands and which picture it shows: what a platform keeps
// of the game's Move and SetPicture calls, and what a state line reads.
// Plain data; no platform code here.
#pragma once

#include <array>

#include "scene/sprites.h"

namespace pukonbo {

// A sprite as the window shows it now: its top-left and its picture.
struct Placed {
  int x, y;
  Picture picture;
  friend bool operator==(const Placed&, const Placed&) = default;
};

class Placements {
 public:
  Placements() { Reset(); }

  // Every sprite where it is created, with the picture it is created with.
  void Reset() {
    for (int i = 0; i < kSpriteCount; ++i) {
      const auto s = static_cast<Sprite>(i);
      placed_[i] = {Info(s).x, Info(s).y, StartPicture(s)};
    }
  }
  const Placed& Where(Sprite s) const { return placed_[Index(s)]; }
  Picture PictureOf(Sprite s) const { return placed_[Index(s)].picture; }
  // Each returns whether the sprite changed, for a platform that redraws only then.
  bool Move(Sprite s, int x, int y) {
    Placed& p = placed_[Index(s)];
    const bool changed = p.x != x || p.y != y;
    p.x = x;
    p.y = y;
    return changed;
  }
  bool SetPicture(Sprite s, Picture picture) {
    Placed& p = placed_[Index(s)];
    const bool changed = !(p.picture == picture);
    p.picture = picture;
    return changed;
  }

  friend bool operator==(const Placements&, const Placements&) = default;

 private:
  std::array<Placed, kSpriteCount> placed_;
};

}  // namespace pukonbo
