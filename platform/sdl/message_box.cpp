#include "platform/sdl/message_box.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "generated/embedded_font.h"
#include "platform/sdl/os.h"
#include "platform/sdl/render.h"

namespace pukonbo {
namespace {

// The box at factor 1, in field units; it is drawn at the field's factor.
constexpr int kWidth = 240;
constexpr int kHeight = 112;
constexpr SDL_Rect kButton{(kWidth - 84) / 2, kHeight - 44, 84, 30};
constexpr int kTextPoints = 15;
constexpr SDL_Color kInk{40, 36, 32, 255};

SDL_Rect Scaled(SDL_Rect r, int factor) {
  return {r.x * factor, r.y * factor, r.w * factor, r.h * factor};
}

struct Box {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* text = nullptr;
  SDL_Texture* ok = nullptr;
  SDL_Rect text_at{}, ok_at{};
  int factor = 1;     // drawable pixels per field unit
  float pointer = 1;  // drawable pixels per window unit, for the mouse

  ~Box() {
    if (ok) SDL_DestroyTexture(ok);
    if (text) SDL_DestroyTexture(text);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  SDL_Rect Button() const { return Scaled(kButton, factor); }

  bool OnButton(int x, int y) const {
    const SDL_Point at{static_cast<int>(x * pointer), static_cast<int>(y * pointer)};
    const SDL_Rect button = Button();
    return SDL_PointInRect(&at, &button);
  }

  void Draw(bool pressed) const {
    SDL_SetRenderDrawColor(renderer, 214, 214, 214, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, text, nullptr, &text_at);
    SDL_SetRenderDrawColor(renderer, pressed ? 176 : 232, pressed ? 176 : 232, pressed ? 176 : 232,
                           255);
    const SDL_Rect button = Button();
    SDL_RenderFillRect(renderer, &button);
    // Its outline one field pixel wide, as thick as the field's lines.
    SDL_SetRenderDrawColor(renderer, kInk.r, kInk.g, kInk.b, 255);
    for (int i = 0; i < factor; ++i) {
      const SDL_Rect line{button.x + i, button.y + i, button.w - 2 * i, button.h - 2 * i};
      SDL_RenderDrawRect(renderer, &line);
    }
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

bool Open(Box& box, SDL_Window* parent, const std::string& text, const std::string& title,
          int factor) {
  // The window is sized in the desktop's units: on a scaling Wayland output
  // its drawable is larger, as the game's own is.
  int w = kWidth * factor, h = kHeight * factor;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (parent) {
    int px, py, pw, ph, dw, dh;
    SDL_GetWindowPosition(parent, &px, &py);
    SDL_GetWindowSize(parent, &pw, &ph);
    SDL_GetWindowSizeInPixels(parent, &dw, &dh);
    if (dw > pw && pw > 0) {
      w = (kWidth * factor * pw + dw - 1) / dw;
      h = (kHeight * factor * pw + dw - 1) / dw;
    }
    // Over the middle of the field, which is the middle of the window.
    x = px + (pw - w) / 2;
    y = py + (ph - h) / 2;
  }
  box.window =
      SDL_CreateWindow(title.c_str(), x, y, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!box.window) return false;
  // Owned by the game's window: X11 takes it now; Wayland only once the box
  // is shown, below; Windows through the OS's own call.
  const bool owned = !parent || SDL_SetWindowModalFor(box.window, parent) == 0;
  if (parent) os::OwnBox(box.window, parent);
  os::DressFrame(box.window);  // a box has nothing to minimise either
  box.renderer = CreateRenderer(box.window);
  if (!box.renderer) return false;
  int dw = 0, dh = 0;
  SDL_GetRendererOutputSize(box.renderer, &dw, &dh);
  box.factor = std::max(1, std::min(dw / kWidth, dh / kHeight));
  box.pointer = static_cast<float>(dw) / static_cast<float>(w);
  const auto font_file = embedded::font_ttf;
  TTF_Font* font =
      TTF_OpenFontRW(SDL_RWFromConstMem(font_file.data(), static_cast<int>(font_file.size())), 1,
                     kTextPoints * box.factor);
  if (!font) return false;
  const SDL_Rect button = box.Button();
  box.text = Label(box.renderer, font, text, box.text_at, dw / 2, 32 * box.factor);
  box.ok =
      Label(box.renderer, font, "OK", box.ok_at, button.x + button.w / 2, button.y + button.h / 2);
  TTF_CloseFont(font);
  if (!box.text || !box.ok) return false;
  SDL_ShowWindow(box.window);
  if (!owned) SDL_SetWindowModalFor(box.window, parent);
  SDL_RaiseWindow(box.window);
  return true;
}

}  // namespace

bool ShowModalBox(SDL_Window* parent, std::string_view text_view, std::string_view title_view,
                  int factor) {
  const std::string text(text_view), title(title_view);
  Box box;
  if (!Open(box, parent, text, title, std::max(1, factor))) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return true;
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
        return false;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE &&
            (event.window.windowID == box_id || event.window.windowID == parent_id)) {
          return event.window.windowID == box_id;
        }
        // Any news of the box redraws it: a Wayland compositor may drop the
        // frames drawn before it first shows the window, and sends no expose.
        if (event.window.windowID == box_id) box.Draw(pressed);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        // The pad's banana button is its OK.
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) return true;
        break;
      case SDL_KEYDOWN:
        // Keys close the box from either window; the game hears none of them.
        // Alt+Enter is the fullscreen key, not OK.
        switch (event.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            if (event.key.keysym.mod & KMOD_ALT) break;
            return true;
          case SDLK_SPACE:
          case SDLK_ESCAPE:
            return true;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (event.button.windowID != box_id || event.button.button != SDL_BUTTON_LEFT) break;
        const bool on_button = box.OnButton(event.button.x, event.button.y);
        if (event.type == SDL_MOUSEBUTTONUP && pressed && on_button) return true;
        pressed = event.type == SDL_MOUSEBUTTONDOWN && on_button;
        box.Draw(pressed);
        break;
      }
      default:
        break;
    }
  }
  return false;
}

}  // namespace pukonbo
