// The measuring build's game: the same rules on the same window and loop,
// but a catch starts a new game instead of showing the box, so that any
// length of play can be measured unattended, and the tick figures are
// printed at exit.
#pragma once

#include "platform/sdl/window.h"

namespace pukonbo {

int RunMeasured(SdlPlatform& window);

}  // namespace pukonbo
