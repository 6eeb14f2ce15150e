// Tick and start-up figures, kept by the same code in the measuring build of
// the game and in the floor program so that their figures compare. Nothing
// here allocates once started: a tick costs a counter read and a few adds.
#pragma once

#include <cstdio>

namespace pukonbo::ticklog {

// The window is mapped (SDL_ShowWindow has returned).
void WindowMapped();
// The first frame has been presented.
void FirstFramePresented();
// A tick starts now.
void Tick();
// A catch started a new game (measuring build only).
void NewGame();
// Prints the figures as one line of key=value pairs, times in ms.
void Report(std::FILE* out, const char* program);

}  // namespace pukonbo::ticklog
