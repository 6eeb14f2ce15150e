// The operating system's share of the SDL platform: the few things SDL does
// not do for us. One small file per OS implements the whole list (unix.cpp on
// Linux and the BSDs, windows.cpp on Windows, none.cpp where there is nothing
// to add) and is compiled only for that OS; nothing else in platform/sdl/
// calls an OS API.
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
// Called for every window of the game once it exists, still hidden (the
// game's after its icon), and again when it moves to another display: a
// fixed frame with only a close box, and the sharpest icons for its screen.
void DressFrame(SDL_Window* window);
// Called for the GAME OVER box before it shows: owned by the game's window,
// so that it stays above it and has no taskbar button of its own, where SDL
// cannot say so itself.
void OwnBox(SDL_Window* box, SDL_Window* owner);
// Called once the game's window exists. A lost display connection ends the
// process with our line and status 1, after save (which may run on any
// thread, and must not touch the display). The signals that end a program
// from outside (hangup, interrupt, terminate) become SDL_QUIT, as the close
// box does, so the game ends the ordinary way; a second one ends it at once.
void WatchSession(SDL_Window* window, void (*save)());
// Called before SDL_Quit, which closes the display: stops the watching.
void StopWatching();
// The whole factor to draw the field at where the windowing system does not
// scale windows itself; 1 where it does or the screen is not dense.
int ScaleFactor(SDL_Window* window);
// Called between ticks with a pad plugged in, where SDL's own event wait
// would wake every millisecond to read it: sleeps until the display has
// input for the game or ns nanoseconds have passed, never spinning. The
// pads are read when the events are next taken.
void WaitForInput(SDL_Window* window, long long ns);
// Called when the game cannot start: tells the player where they will see it.
void ReportFatal(const std::string& line);

}  // namespace pukonbo::os
