// The OS share on Linux and the BSDs: an X11 or a Wayland display. The
// Xlib matters are x11.cpp's, the libwayland ones wayland.cpp's.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sdl/os.h"
#include "platform/sdl/wayland.h"
#include "platform/sdl/x11.h"

namespace pukonbo::os {
namespace {

const char* Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

bool PrepareVideo(std::string& error) {
  // Without a display SDL falls back to drivers that draw nowhere; say so
  // instead of playing a game nobody can see. SDL_VIDEODRIVER still chooses.
  if (Set("SDL_VIDEODRIVER")) {
    x11::InstallErrorHandler();
    return true;
  }
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  // One driver per display that is set, so that a failed connection is one
  // clear line, not every driver's complaint. With both, SDL prefers X11.
  if (!Set("WAYLAND_DISPLAY")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  } else if (!Set("DISPLAY") || !PUKONBO_X11) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  }
  // libwayland finds a named display only under XDG_RUNTIME_DIR, and
  // complains in a line of its own when that is missing.
  const char* wayland = Set("WAYLAND_DISPLAY");
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (wayland && *wayland != '/' && !Set("XDG_RUNTIME_DIR") && hint &&
      std::string_view(hint) == "wayland") {
    error = "XDG_RUNTIME_DIR is not set, so the Wayland display " + std::string(wayland) +
            " cannot be found";
    return false;
  }
  x11::InstallErrorHandler();
  return true;
}

std::string NoDisplayReason(const char* sdl_error) {
  if (Set("SDL_VIDEODRIVER")) return sdl_error;
  const std::string_view hint =
      SDL_GetHint(SDL_HINT_VIDEODRIVER) ? SDL_GetHint(SDL_HINT_VIDEODRIVER) : "";
  if (hint == "x11") return "no X server answers at DISPLAY=" + std::string(Set("DISPLAY"));
  if (hint == "wayland")
    return "no Wayland compositor answers at WAYLAND_DISPLAY=" +
           std::string(Set("WAYLAND_DISPLAY"));
  return "no display answered (are DISPLAY and WAYLAND_DISPLAY set to running servers?)";
}

void DressWindow(SDL_Window* window) {
  x11::DressWindow(window);
  wayland::WatchDisplay(window);
}

// Wayland scales for us: the drawable is larger than the window on a dense
// output, and the renderer draws the field at a whole factor into it.
int ScaleFactor(SDL_Window* window) { return x11::ScaleFactor(window); }

void ReportFatal(const std::string& line) { std::fprintf(stderr, "pukonbo: %s\n", line.c_str()); }

}  // namespace pukonbo::os
