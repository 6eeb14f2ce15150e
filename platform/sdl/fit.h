// How large the field may be drawn on a screen: one rule for every OS.
#pragma once

#include <algorithm>

#include "scene/field.h"

namespace pukonbo {

// The largest whole factor at which the window, with 64 pixels left for a
// title bar, fits a usable area of width x height pixels; at least 1.
inline int RoomFor(int width, int height) {
  return std::max(1, std::min(width / kClientWidth, (height - 64) / kClientHeight));
}

// The whole factor of the standard 96 dpi for a screen of dpi dots per inch,
// rounded so that 150 % stays 1 and 175 % is 2; at least 1.
inline int FactorForDpi(float dpi) { return std::max(1, static_cast<int>(dpi / 96.0f + 0.25f)); }

// The desktop's factor: its density's, as long as the window still fits.
inline int DesktopFactor(float dpi, int width, int height) {
  return std::min(FactorForDpi(dpi), RoomFor(width, height));
}

}  // namespace pukonbo
