// Field geometry shared by the rules, the window and the tests.
#pragma once

namespace pukonbo {

// Client area of the window, in field pixels: one column and two rows more
// than the 352 x 352 town.
inline constexpr int kClientWidth = 353;
inline constexpr int kClientHeight = 354;

inline constexpr int kSpriteSize = 32;

// Top-left of block k, counted row by row from the top left.
inline constexpr int BlockX(int k) { return 32 + 64 * (k % 5); }
inline constexpr int BlockY(int k) { return 32 + 64 * (k / 5); }

// RGB of the field once the game has started; also the key colour of every
// transparent picture.
struct Rgb {
  unsigned char r, g, b;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};
inline constexpr Rgb kFieldGrey{198, 198, 198};
inline constexpr Rgb kCreatedGrey{192, 192, 192};

}  // namespace pukonbo
