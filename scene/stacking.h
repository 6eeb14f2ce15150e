// The order the sprites are drawn in, back to front, on every front: the
// blocks at the back, then the terminal, and the player in front of everyone
// he walks past.
#pragma once

#include <span>

#include "scene/sprites.h"

namespace pukonbo {

inline constexpr Sprite kStackingOrder[] = {
    kabe(0),  kabe(1),  kabe(2),  kabe(3),  kabe(4),    kabe(5),    kabe(6),  kabe(7),
    kabe(8),  kabe(9),  kabe(10), kabe(11), kabe(12),   kabe(13),   kabe(14), kabe(15),
    kabe(16), kabe(17), kabe(18), kabe(19), kabe(20),   kabe(21),   kabe(22), kabe(23),
    kabe(24), terminal, banana,   bus(0),   fukumen(1), fukumen(0), zumika(0)};

// The blocks and the terminal never move in play; the rest, in front of
// them, do. A front may draw the first once into a background.
inline constexpr int kStillCount = 26;
inline constexpr std::span<const Sprite> kStill{kStackingOrder, kStillCount};
inline constexpr std::span<const Sprite> kMoving{kStackingOrder + kStillCount,
                                                 std::size(kStackingOrder) - kStillCount};

}  // namespace pukonbo
