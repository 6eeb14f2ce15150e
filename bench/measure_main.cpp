// The measuring build's entry: the same window as the game, handed to the
// measured game instead of the plain one.
//   pukonbo-measure [--pad]    --pad: with a pad plugged in (SDL's virtual one)
// main stays ours, as the game's: SDL must not rename it (on Windows it
// would then want SDL2main's WinMain).
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "bench/measured_game.h"
#include "bench/virtual_pad.h"
#include "platform/sdl/options.h"
#include "platform/sdl/os.h"
#include "platform/sdl/window.h"

int main(int argc, char** argv) {
  const bool pad = argc == 2 && std::strcmp(argv[1], "--pad") == 0;
  if (argc > 2 || (argc == 2 && !pad)) {
    std::fprintf(stderr, "usage: pukonbo-measure [--pad]\n");
    return 2;
  }
  pukonbo::Options options;
  std::string error;
  auto platform = pukonbo::SdlPlatform::Open(options, error);
  if (!platform) {
    pukonbo::os::ReportFatal(error);
    return 1;
  }
  if (pad) {
    // Plugged in before the game looks for pads, which it then reads as a
    // player's; it sends nothing.
    if (!pukonbo::PlugVirtualPad("measuring pad")) {
      std::fprintf(stderr, "pukonbo-measure: cannot plug in a virtual pad: %s\n", SDL_GetError());
      return 1;
    }
  }
  return pukonbo::RunMeasured(*platform);
}
