// The operating system's share of the SDL platform: the few things SDL does
// not do for us. One small file per OS implements the whole list (x11.cpp on
// X11 desktops, none.cpp where there is nothing to add) and is compiled only
// for that OS; nothing else in platform/sdl/ calls an OS API.
#pragma once

#include <string>

struct SDL_Window;

namespace pukonbo::os {

// Called by SdlPlatform::Open before SDL_Init: may choose SDL's video driver
// and set the process up for it; false and a one-line reason when no window
// can be shown here at all (no display).
bool PrepareVideo(std::string& error);
// Called when SDL_Init failed or found only a driver that shows nothing:
// why, in the player's words, for "cannot open a window: ...".
std::string NoDisplayReason(const char* sdl_error);
// Called once the window exists, still hidden, with its icon: fixed frame
// with only a close box, and whatever must watch the display connection.
void DressWindow(SDL_Window* window);
// The whole factor to draw the field at where the windowing system does not
// scale windows itself; 1 where it does or the screen is not dense.
int ScaleFactor(SDL_Window* window);
// Called when the game cannot start: tells the player where they will see it.
void ReportFatal(const std::string& line);

}  // namespace pukonbo::os
