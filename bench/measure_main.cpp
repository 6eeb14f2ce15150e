// The measuring build's entry: the same window as the game, handed to the
// measured game instead of the plain one.
#include <cstdio>

#include "bench/measured_game.h"
#include "platform/sdl/window.h"

int main() {
  std::string error;
  auto platform = pukonbo::SdlPlatform::Open(error);
  if (!platform) {
    std::fprintf(stderr, "pukonbo: %s\n", error.c_str());
    return 1;
  }
  return pukonbo::RunMeasured(*platform);
}
