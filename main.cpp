// Pukonbo: builds the window and the game, then hands over to the loop.
#include <cstdio>

#include "game/form1.h"
#include "platform/sdl_platform.h"
#ifdef PUKONBO_MEASURE
#include "bench/measured_game.h"
#endif

int main() {
  std::string error;
  auto platform = pukonbo::SdlPlatform::Open(error);
  if (!platform) {
    std::fprintf(stderr, "pukonbo: %s\n", error.c_str());
    return 1;
  }
#ifdef PUKONBO_MEASURE
  return pukonbo::RunMeasured(*platform);
#else
  pukonbo::Form1 form(*platform);
  form.Form_Load();
  return platform->Run(form);
#endif
}
