// The renderer every window of the game draws with.
#pragma once

struct SDL_Window;
struct SDL_Renderer;

namespace pukonbo {

// The cheapest renderer that can draw into window: SDL's software renderer
// where the display gives windows a framebuffer (X11, Windows), else the
// lightest accelerated one (Wayland has no framebuffer in SDL 2). nullptr
// with SDL's error set when there is none.
SDL_Renderer* CreateRenderer(SDL_Window* window);

}  // namespace pukonbo
