#include "platform/sdl/message_box.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <span>
#include <string>

#include "generated/embedded_font.h"
#include "platform/sdl/os.h"
#include "platform/sdl/render.h"

namespace pukonbo {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 112;
constexpr SDL_Rect kButton{(kWidth - 84) / 2, kHeight - 44, 84, 30};
constexpr SDL_Color kInk{40, 36, 32, 255};

struct Box {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* text = nullptr;
  SDL_Texture* ok = nullptr;
  SDL_Rect text_at{}, ok_at{};

  ~Box() {
    if (ok) SDL_DestroyTexture(ok);
    if (text) SDL_DestroyTexture(text);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  void Draw(bool pressed) const {
    SDL_SetRenderDrawColor(renderer, 214, 214, 214, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, text, nullptr, &text_at);
    SDL_SetRenderDrawColor(renderer, pressed ? 176 : 232, pressed ? 176 : 232, pressed ? 176 : 232,
                           255);
    SDL_RenderFillRect(renderer, &kButton);
    SDL_SetRenderDrawColor(renderer, kInk.r, kInk.g, kInk.b, 255);
    SDL_RenderDrawRect(renderer, &kButton);
    SDL_RenderCopy(renderer, ok, nullptr, &ok_at);
    SDL_RenderPresent(renderer);
  }
};

SDL_Texture* Label(SDL_Renderer* renderer, TTF_Font* font, const std::string& s, SDL_Rect& at,
                   int cx, int cy) {
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, s.c_str(), kInk);
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  at = {cx - surface->w / 2, cy - surface->h / 2, surface->w, surface->h};
  SDL_FreeSurface(surface);
  return texture;
}

bool Open(Box& box, SDL_Window* parent, const std::string& text, const std::string& title) {
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (parent) {
    int px, py, pw, ph;
    SDL_GetWindowPosition(parent, &px, &py);
    SDL_GetWindowSize(parent, &pw, &ph);
    x = px + (pw - kWidth) / 2;
    y = py + (ph - kHeight) / 2;
  }
  box.window = SDL_CreateWindow(title.c_str(), x, y, kWidth, kHeight, SDL_WINDOW_HIDDEN);
  if (!box.window) return false;
  if (parent) SDL_SetWindowModalFor(box.window, parent);
  os::DressWindow(box.window);  // a box has nothing to minimise either
  box.renderer = CreateRenderer(box.window);
  if (!box.renderer) return false;
  const auto font_file = embedded::font_ttf;
  TTF_Font* font = TTF_OpenFontRW(
      SDL_RWFromConstMem(font_file.data(), static_cast<int>(font_file.size())), 1, 15);
  if (!font) return false;
  box.text = Label(box.renderer, font, text, box.text_at, kWidth / 2, 32);
  box.ok = Label(box.renderer, font, "OK", box.ok_at, kButton.x + kButton.w / 2,
                 kButton.y + kButton.h / 2);
  TTF_CloseFont(font);
  if (!box.text || !box.ok) return false;
  SDL_ShowWindow(box.window);
  SDL_RaiseWindow(box.window);
  return true;
}

}  // namespace

void ShowModalBox(SDL_Window* parent, std::string_view text_view, std::string_view title_view) {
  const std::string text(text_view), title(title_view);
  Box box;
  if (!Open(box, parent, text, title)) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return;
  }
  const Uint32 box_id = SDL_GetWindowID(box.window);
  const Uint32 parent_id = parent ? SDL_GetWindowID(parent) : 0;
  bool pressed = false;
  box.Draw(pressed);
  SDL_Event event;
  // Waits without a timeout: nothing moves while the box is open.
  while (SDL_WaitEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        return;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE &&
            (event.window.windowID == box_id || event.window.windowID == parent_id)) {
          return;
        }
        // Any news of the box redraws it: a Wayland compositor may drop the
        // frames drawn before it first shows the window, and sends no expose.
        if (event.window.windowID == box_id) box.Draw(pressed);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        // The pad's banana button is its OK.
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) return;
        break;
      case SDL_KEYDOWN:
        // Keys close the box from either window; the game hears none of them.
        // Alt+Enter is the fullscreen key, not OK.
        switch (event.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            if (event.key.keysym.mod & KMOD_ALT) break;
            return;
          case SDLK_SPACE:
          case SDLK_ESCAPE:
            return;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (event.button.windowID != box_id || event.button.button != SDL_BUTTON_LEFT) break;
        const SDL_Point at{event.button.x, event.button.y};
        const bool on_button = SDL_PointInRect(&at, &kButton);
        if (event.type == SDL_MOUSEBUTTONUP && pressed && on_button) return;
        pressed = event.type == SDL_MOUSEBUTTONDOWN && on_button;
        box.Draw(pressed);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace pukonbo
