// The key-to-screen floor: bare SDL2 with the game's window size and
// renderer, a 32 x 32 sprite where the game's hero stands, drawn every tick at
// 64 ticks a second, and drawn again the moment a key arrives, with the
// sprite's colour turned. pukonbo-key-to-screen measures it beside the game:
// what SDL and the display cost between a key and the screen.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/sdl/render.h"

namespace {

constexpr int kWidth = 353, kHeight = 354, kSize = 32, kTicksPerSecond = 64;
constexpr int kHeroX = 160, kHeroY = 192;  // where the game's hero starts

int Fail(const char* what) {
  std::fprintf(stderr, "pukonbo-key-floor: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("cannot open a window");
  SDL_Window* window =
      SDL_CreateWindow("Pukonbo key floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                       kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? pukonbo::CreateRenderer(window) : nullptr;
  if (!renderer) return Fail("cannot open a window");
  SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);

  int turns = 0;
  auto draw = [&] {
    SDL_SetRenderDrawColor(renderer, 198, 198, 198, 255);
    SDL_RenderClear(renderer);
    // A body inside a border, like a sprite: never all one colour.
    const SDL_Rect hero{kHeroX, kHeroY, kSize, kSize}, body{kHeroX + 4, kHeroY + 4, 24, 24};
    SDL_SetRenderDrawColor(renderer, 40, 40, 40, 255);
    SDL_RenderFillRect(renderer, &hero);
    SDL_SetRenderDrawColor(renderer, turns % 2 ? 200 : 40, 40, turns % 2 ? 40 : 200, 255);
    SDL_RenderFillRect(renderer, &body);
    SDL_RenderPresent(renderer);
  };

  SDL_ShowWindow(window);
  draw();
  bool running = true;
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 period = frequency / kTicksPerSecond;
  Uint64 next = SDL_GetPerformanceCounter() + period;
  while (running) {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < next) {
      const Uint64 wait_ms = (next - now) * 1000 / frequency;
      SDL_Event event;
      if (wait_ms == 0) {
        std::this_thread::sleep_for(
            std::chrono::nanoseconds((next - now) * 1000000000 / frequency));
      } else if (SDL_WaitEventTimeout(&event, static_cast<int>(wait_ms))) {
        bool key = false;
        do {
          if (event.type == SDL_QUIT) running = false;
          if (event.type == SDL_KEYDOWN) key = true, ++turns;
        } while (running && SDL_PollEvent(&event));
        if (running && key) draw();
      }
      continue;
    }
    while (now >= next) next += period;
    draw();
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
