// The services the game takes from the platform beneath it. The rules in
// game/ see the world only through this interface; the SDL2 window
// (platform/sdl/), the headless replay tool (platform/headless/) and the page
// (platform/web/) each implement it. No platform type appears here.
#pragma once

#include <string>
#include <string_view>

#include "scene/field.h"
#include "scene/sprites.h"

namespace pukonbo {

// The timer's rate: the game moves a fixed step per tick, never by elapsed time.
inline constexpr int kTicksPerSecond = 64;

// The key codes Form_KeyDown and Form_KeyUp get, as the form run time numbers
// them: the arrows, Z, and the other keys the fronts name. A letter is its
// capital's code, a digit its character's; any other key is kNoKey.
inline constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeyZ = 90;
inline constexpr int kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeySpace = 32,
                     kKeyEscape = 27, kKeyShift = 16, kKeyControl = 17, kKeyAlt = 18;
inline constexpr int kKeyA = 65, kKey0 = 48, kNoKey = 255;

class Platform {
 public:
  virtual ~Platform() = default;

  // Called by Form_Load: the colour of the client area wherever nothing covers it.
  virtual void SetBackColor(Rgb colour) = 0;
  // Called by the tick: shows sprite s with its top-left at (x, y) until placed again.
  virtual void Move(Sprite s, int x, int y) = 0;
  // The picture sprite s shows now.
  virtual Picture PictureOf(Sprite s) const = 0;
  // Lets sprite s show picture p; the picture is shared, never copied.
  virtual void SetPicture(Sprite s, Picture p) = 0;
  // Called by the tick: draws a line of text with its top-left at (x, y).
  virtual void Print(int x, int y, std::string_view text) = 0;
  // Called on game over: modal; returns when the player closes the box.
  virtual void MsgBox(std::string_view text, std::string_view title) = 0;
  // Called right after the game-over box: no handler runs after this.
  virtual void End() = 0;
  // Called once by Form_Load: seeds the random draws from the clock.
  virtual void Randomize() = 0;
  // A uniform draw r with 0 <= r < 1.
  virtual double Rnd() = 0;
};

// What the platform drives: the key handlers and the timer of the window.
class Form {
 public:
  virtual ~Form() = default;
  virtual void Form_KeyDown(int KeyCode, int Shift) = 0;
  virtual void Form_KeyUp(int KeyCode, int Shift) = 0;
  virtual void Timer1_Timer() = 0;
};

// A whole number as decimal text, with a space in place of the sign when it
// is not negative: 12 gives " 12", -3 gives "-3".
std::string Str(int n);

}  // namespace pukonbo
