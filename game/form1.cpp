// Start-up, the tick and the keyboard. Every rule is a row of independent
// tests in a fixed order; later tests see what earlier ones changed.
#include "game/form1.h"

#include <cstdlib>

namespace pukonbo {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// A draw is never negative, so truncating n * r is its floor, and cheaper
// than calling for one seven times a tick.
bool Form1::Chance(int n) { return static_cast<int>(n * P.Rnd()) == 1; }

void Form1::Form_Load() {
  P.Randomize();
  P.SetBackColor(kFieldGrey);
  // Houses everywhere, then trees on the even blocks: a checkerboard with a
  // tree in each corner.
  for (int k = 0; k <= 24; ++k) {
    Show(kabe(k), ie);
    if (k % 2 == 0) Show(kabe(k), ki);
  }
  ZumikaX = 160;
  ZumikaY = 192;
  TerminalX = 320;
  BusX = 320;
  BusY = 320;
  BusDX = -2;
  BusDY = 0;
  FukumenX[0] = 32;
  FukumenY[0] = 128;
  FukumenX[1] = 288;
  FukumenY[1] = 0;
  Slipped[0] = 0;
  Slipped[1] = 0;
  BananaX = -100;
  BananaY = -100;
  Score = 0;
}

void Form1::Timer1_Timer() {
  if (Score != score_line_of_) {
    score_line_ = "SCORE" + Str(Score);
    score_line_of_ = Score;
  }
  P.Print(0, 0, score_line_);

  // Player step, held inside the field
  ZumikaX = ZumikaX + ZumikaDX;
  ZumikaY = ZumikaY + ZumikaDY;
  if (ZumikaX < 0) ZumikaX = 0;
  if (ZumikaX > 320) ZumikaX = 320;
  if (ZumikaY < 0) ZumikaY = 0;
  if (ZumikaY > 320) ZumikaY = 320;
  P.Move(zumika(0), ZumikaX, ZumikaY);

  P.Move(terminal, TerminalX, 0);

  BusStep();

  // Man 0 moves and meets the banana before man 1 moves.
  for (int i = 0; i <= 1; ++i) {
    if (Slipped[i] == 0) {
      if (!PursuitStep(i)) return;
    }
    BananaCheck(i);
  }
}

void Form1::BusStep() {
  if (BusDY == 0) BusX = BusX + BusDX;

  // Climb at a crossing, one road up; the draw is made on every tick.
  const bool climb = Chance(2);
  if (climb && BusX % 64 == 0 && BusY != 0) BusDY = -2;
  BusY = BusY + BusDY;
  if (BusY % 64 == 0) BusDY = 0;

  // Side edges: one step beyond, then back
  if (BusX < 0) {
    BusDX = 2;
    Show(bus(0), bus(2));
  }
  if (BusX > 320) {
    BusDX = -2;
    Show(bus(0), bus(1));
  }

  P.Move(bus(0), BusX, BusY);

  // Arrival: the next bus comes in below the bottom left corner.
  if (BusX == TerminalX && BusY == 0) {
    BusX = 0;
    BusY = 352;
    Score = Score + 1;
  }
}

bool Form1::PursuitStep(int i) {
  // Turn toward the bus's side, now and then; all three draws are always made.
  const bool turnLeft = Chance(15);
  if (turnLeft && FukumenX[i] - BusX > 0) {
    FukumenDX[i] = -2;
    Show(fukumen(i), fukumen(2));
  }
  const bool turnRight = Chance(15);
  if (turnRight && FukumenX[i] - BusX < 0) {
    FukumenDX[i] = 2;
    Show(fukumen(i), fukumen(3));
  }

  if (FukumenDY[i] == 0) FukumenX[i] = FukumenX[i] + FukumenDX[i];

  // Road change toward the bus's road, only on a crossing and never onto
  // the banana's column
  const bool change = Chance(i + 2);
  if (FukumenDY[i] == 0 && FukumenX[i] % 64 == 0 && change && FukumenX[i] != BananaX) {
    FukumenDY[i] = 2 * Sign(BusY - FukumenY[i]);
  }
  FukumenY[i] = FukumenY[i] + FukumenDY[i];
  if (FukumenY[i] % 64 == 0) FukumenDY[i] = 0;

  if (FukumenX[i] < 0) {
    FukumenDX[i] = 2;
    Show(fukumen(i), fukumen(3));
  }
  if (FukumenX[i] > 320) {
    FukumenDX[i] = -2;
    Show(fukumen(i), fukumen(2));
  }

  P.Move(fukumen(i), FukumenX[i], FukumenY[i]);

  // Game over logic
  if (std::abs(FukumenX[i] - BusX) < 17 && std::abs(FukumenY[i] - BusY) < 17) {
    P.MsgBox("SCORE" + Str(Score), "GAME OVER");
    P.End();
    return false;
  }
  return true;
}

void Form1::BananaCheck(int i) {
  P.Move(banana, BananaX, BananaY);
  Slipped[i] = 0;
  // Only one man can be held at a time.
  if (Slipped[1 - i] != 1 && std::abs(FukumenX[i] - BananaX) < 5 &&
      std::abs(FukumenY[i] - BananaY) < 10) {
    Slipped[i] = 1;
    Show(fukumen(i), fukumen(4));
  }
}

void Form1::Form_KeyDown(int KeyCode, int Shift) {
  (void)Shift;  // modifiers change nothing

  // Arrows: the pose turns on every press; the step changes only near a road
  // that runs the new way, after snapping onto it.
  if (KeyCode == kKeyUp) {
    Show(zumika(0), zumika(4));
    if ((ZumikaX + 16) % 64 < 33) {
      ZumikaX = (ZumikaX + 16) / 64 * 64;
      ZumikaDX = 0;
      ZumikaDY = -8;
    }
  }
  if (KeyCode == kKeyDown) {
    Show(zumika(0), zumika(3));
    if ((ZumikaX + 16) % 64 < 33) {
      ZumikaX = (ZumikaX + 16) / 64 * 64;
      ZumikaDX = 0;
      ZumikaDY = 8;
    }
  }
  if (KeyCode == kKeyLeft) {
    Show(zumika(0), zumika(2));
    if ((ZumikaY + 16) % 64 < 33) {
      ZumikaY = (ZumikaY + 16) / 64 * 64;
      ZumikaDX = -8;
      ZumikaDY = 0;
    }
  }
  if (KeyCode == kKeyRight) {
    Show(zumika(0), zumika(1));
    if ((ZumikaY + 16) % 64 < 33) {
      ZumikaY = (ZumikaY + 16) / 64 * 64;
      ZumikaDX = 8;
      ZumikaDY = 0;
    }
  }

  // Banana: dropped one sprite ahead of the pose shown, on a road.
  if (KeyCode == kKeyZ) {
    if (Shows(zumika(0), zumika(2)) && ZumikaX > 30 && ZumikaY % 64 == 0) {
      BananaX = ZumikaX - 32;
      BananaY = ZumikaY;
    }
    if (Shows(zumika(0), zumika(1)) && ZumikaX < 289 && ZumikaY % 64 == 0) {
      BananaX = ZumikaX + 32;
      BananaY = ZumikaY;
    }
    if (Shows(zumika(0), zumika(3)) && ZumikaY < 289 && ZumikaX % 64 == 0) {
      BananaX = ZumikaX;
      BananaY = ZumikaY + 32;
    }
    if (Shows(zumika(0), zumika(4)) && ZumikaY > 30 && ZumikaX % 64 == 0) {
      BananaX = ZumikaX;
      BananaY = ZumikaY - 32;
    }
  }
}

void Form1::Form_KeyUp(int KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode >= kKeyLeft && KeyCode <= kKeyDown) {
    ZumikaDX = 0;
    ZumikaDY = 0;
  }
}

}  // namespace pukonbo
