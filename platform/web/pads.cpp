#include "platform/web/pads.h"

#include <emscripten/html5.h>

#include <cstring>

// Implemented in library.js: the page shows how many pads there are.
extern "C" void pk_pads(int count);

namespace pukonbo {

// Standard mapping: the D-pad is buttons 12 to 15 and the left stick axes 0
// and 1, the south button is 0. A pad the browser does not map still has its
// first stick and first button there, and its D-pad as axes 6 and 7.
void Pads::Sample(Listener& listener) {
  if (!seen_ || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  const int count = emscripten_get_num_gamepads();
  int known = 0;
  for (int i = 0; i < kMost; ++i) {
    EmscriptenGamepadEvent e;
    const bool there = i < count &&
                       emscripten_get_gamepad_status(i, &e) == EMSCRIPTEN_RESULT_SUCCESS &&
                       e.connected;
    HeldKeys now;
    if (there) {
      ++known;
      const auto button = [&](int b) { return b < e.numButtons && e.digitalButton[b]; };
      if (std::strcmp(e.mapping, "standard") == 0) {
        now.dpad[0] = button(14);
        now.dpad[1] = button(12);
        now.dpad[2] = button(15);
        now.dpad[3] = button(13);
      } else if (e.numAxes >= 8) {
        // Unmapped (Firefox on Linux, many pads): the D-pad is axes 6 and 7.
        now.dpad[0] = e.axis[6] < -0.5;
        now.dpad[1] = e.axis[7] < -0.5;
        now.dpad[2] = e.axis[6] > 0.5;
        now.dpad[3] = e.axis[7] > 0.5;
      }
      now.z = button(0);
      // Any button starts a waiting game, Start and Select too.
      unsigned held = 0;
      for (int b = 0; b < 32; ++b) held |= button(b) ? 1u << b : 0;
      if (held & ~buttons_[i]) listener.Button();
      buttons_[i] = held;
      for (int arrow = 0; arrow < 4; ++arrow) now.stick[arrow] = held_[i].stick[arrow];
      if (e.numAxes >= 2) {
        now.Stick(0, AxisValue(e.axis[0]));
        now.Stick(1, AxisValue(e.axis[1]));
      }
    }
    listener.Hold(held_[i], now);
  }
  if (known != known_) {
    known_ = known;
    pk_pads(known);
  }
}

}  // namespace pukonbo
