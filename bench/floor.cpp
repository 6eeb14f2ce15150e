// The floor: the cheapest program of the game's kind, to measure the game
// against. Bare SDL2 with the game's window size, renderer settings and
// hints; 35 textured 32 x 32 sprites and one cached text line drawn every
// tick at 64 ticks a second, sleeping between ticks the way the game does.
// No rules, no pictures to decode: only what any such program must pay.
#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <span>
#include <thread>

#include "bench/tick_log.h"
#include "floor_font.h"
#include "platform/sdl/render.h"

namespace {

constexpr int kWidth = 353, kHeight = 354, kSize = 32, kSprites = 35, kTicksPerSecond = 64;

struct Sprite {
  int x, y, dx;
  SDL_Texture* texture;
};

// A 32 x 32 picture with a keyed-out border, like a transparent sprite.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGB888);
  if (!s) return nullptr;
  const Uint32 key = SDL_MapRGB(s->format, 198, 198, 198);
  SDL_FillRect(s, nullptr, key);
  const SDL_Rect body{4, 4, kSize - 8, kSize - 8};
  SDL_FillRect(s, &body, SDL_MapRGB(s->format, r, g, b));
  SDL_SetColorKey(s, SDL_TRUE, key);
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  return t;
}

int Fail(const char* what) {
  std::fprintf(stderr, "pukonbo-floor: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("cannot open a window");
  if (TTF_Init() != 0) return Fail("cannot start the text renderer");
  SDL_Window* window =
      SDL_CreateWindow("Pukonbo floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                       kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  // The game's own choice of renderer, so that both pay the same on X11 and Wayland.
  SDL_Renderer* renderer = window ? pukonbo::CreateRenderer(window) : nullptr;
  if (!renderer) return Fail("cannot open a window");
  SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);

  SDL_Texture* textures[4] = {
      MakeTexture(renderer, 200, 40, 40), MakeTexture(renderer, 40, 160, 40),
      MakeTexture(renderer, 40, 40, 200), MakeTexture(renderer, 90, 60, 30)};
  for (SDL_Texture* t : textures) {
    if (!t) return Fail("cannot make a texture");
  }
  Sprite sprites[kSprites];
  for (int i = 0; i < kSprites; ++i) {
    const bool block = i < 25;  // still, in a grid, like the town's blocks
    sprites[i] = {block ? 32 + 64 * (i % 5) : 32 * (i - 25),
                  block ? 32 + 64 * (i / 5) : 64 * (i % 6), block ? 0 : 2, textures[i % 4]};
  }

  const auto font = floor_embedded::font_ttf;
  TTF_Font* ttf =
      TTF_OpenFontRW(SDL_RWFromConstMem(font.data(), static_cast<int>(font.size())), 1, 12);
  if (!ttf) return Fail("cannot load the font");
  SDL_Surface* line = TTF_RenderUTF8_Blended(ttf, "SCORE 0", SDL_Color{40, 36, 32, 255});
  if (!line) return Fail("cannot draw the text");
  SDL_Texture* text = SDL_CreateTextureFromSurface(renderer, line);
  const SDL_Rect text_at{0, 0, line->w, line->h};
  SDL_FreeSurface(line);

  auto draw = [&] {
    SDL_SetRenderDrawColor(renderer, 198, 198, 198, 255);
    SDL_RenderClear(renderer);
    for (const Sprite& s : sprites) {
      const SDL_Rect where{s.x, s.y, kSize, kSize};
      SDL_RenderCopy(renderer, s.texture, nullptr, &where);
    }
    SDL_RenderCopy(renderer, text, nullptr, &text_at);
    SDL_RenderPresent(renderer);
  };
  auto tick = [&] {
    pukonbo::ticklog::Tick();
    for (Sprite& s : sprites) {
      s.x += s.dx;
      if (s.x < 0 || s.x > kWidth - kSize) s.dx = -s.dx;
    }
  };

  SDL_ShowWindow(window);
  pukonbo::ticklog::WindowMapped();
  draw();
  pukonbo::ticklog::FirstFramePresented();

  // The game's loop: sleep in the event wait until the next tick is due.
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
        do {
          if (event.type == SDL_QUIT) running = false;
        } while (running && SDL_PollEvent(&event));
      }
      continue;
    }
    for (int due = 0; due < 4 && now >= next; ++due) {
      tick();
      next += period;
    }
    if (now >= next) next = now + period;
    draw();
  }
  pukonbo::ticklog::Report(stdout, "pukonbo-floor");

  SDL_DestroyTexture(text);
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  TTF_CloseFont(ttf);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
