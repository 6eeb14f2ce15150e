// The measuring build's entry: the same window as the game, handed to the
// measured game instead of the plain one.
#include "bench/measured_game.h"
#include "platform/sdl/os.h"
#include "platform/sdl/window.h"

int main() {
  std::string error;
  auto platform = pukonbo::SdlPlatform::Open(error);
  if (!platform) {
    pukonbo::os::ReportFatal(error);
    return 1;
  }
  return pukonbo::RunMeasured(*platform);
}
