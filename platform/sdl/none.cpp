// The OS share where nothing needs adding to what SDL does: SDL picks the
// display, the window manager decorates as it likes, nothing is scaled.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/sdl/os.h"

namespace pukonbo::os {

bool PrepareVideo(std::string&) { return true; }
std::string NoDisplayReason(const char* sdl_error) { return sdl_error; }
void DressFrame(SDL_Window*) {}
void OwnBox(SDL_Window*, SDL_Window*) {}
void WatchSession(SDL_Window*, void (*)()) {}
void StopWatching() {}
int ScaleFactor(SDL_Window*) { return 1; }
// Nothing to wait on: the keys are heard at the next tick.
void WaitForInput(SDL_Window*, long long ns) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}
void ReportFatal(const std::string& line) { std::fprintf(stderr, "pukonbo: %s\n", line.c_str()); }

}  // namespace pukonbo::os
