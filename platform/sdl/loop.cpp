// The loop: key events as they arrive, 64 ticks a second on the performance
// counter, one frame after the ticks that were due, and sleep in between.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/sdl/keys.h"
#include "platform/sdl/window.h"

namespace pukonbo {

void SdlPlatform::Dispatch(Form& form, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_KEYDOWN:  // repeats of a held key are presses too
      form.Form_KeyDown(VirtualKeyCode(event.key.keysym.sym), ShiftState(event.key.keysym.mod));
      break;
    case SDL_KEYUP:
      form.Form_KeyUp(VirtualKeyCode(event.key.keysym.sym), ShiftState(event.key.keysym.mod));
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Draw();
      break;
    default:
      break;
  }
}

int SdlPlatform::Run(Form& form) {
  SDL_ShowWindow(window_);  // returns once the window is mapped
  if (on_mapped_) on_mapped_();
  Draw();
  if (on_first_frame_) on_first_frame_();
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 period = frequency / kTicksPerSecond;
  Uint64 next = SDL_GetPerformanceCounter() + period;
  while (running_) {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < next) {
      // Sleep until the next tick is due, or until an event wakes us. The
      // event wait counts whole milliseconds: wait the whole ones, then sleep
      // off the last fraction, so ticks are on time and nothing spins.
      const Uint64 wait_ms = (next - now) * 1000 / frequency;
      SDL_Event event;
      if (wait_ms == 0) {
        std::this_thread::sleep_for(
            std::chrono::nanoseconds((next - now) * 1000000000 / frequency));
      } else if (SDL_WaitEventTimeout(&event, static_cast<int>(wait_ms))) {
        Dispatch(form, event);
        while (running_ && SDL_PollEvent(&event)) Dispatch(form, event);
      }
      continue;
    }
    // The ticks that are due, a few at most, so a stall does not make the game race.
    for (int due = 0; due < 4 && running_ && now >= next; ++due) {
      form.Timer1_Timer();
      next += period;
    }
    if (now >= next) next = now + period;
    if (running_) Draw();
  }
  return 0;
}

}  // namespace pukonbo
