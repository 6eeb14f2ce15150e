#include "platform/sdl/render.h"

#include <SDL.h>

namespace pukonbo {

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  // Software keeps the whole GL stack out of the process: for a few dozen
  // 32 x 32 sprites it is both the cheapest and the quickest to start.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE))
    return renderer;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0)) return renderer;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
  return SDL_CreateRenderer(window, -1, 0);
}

}  // namespace pukonbo
