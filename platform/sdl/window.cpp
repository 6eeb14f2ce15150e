// Window, sprites, score line and the tick clock on SDL2. No game rule here.
#include "platform/sdl/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "platform/random.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/message_box.h"
#include "scene/gif.h"
#include "scene/pictures.h"

namespace pukonbo {
namespace embedded {
extern const std::span<const unsigned char> font_ttf;
}

struct SdlPlatform::Random {
  std::mt19937 generator;
};

namespace {

constexpr SDL_Color kTextColour{40, 36, 32, 255};
constexpr int kTextPoints = 12;

// Our own GIFs, read without an image library: one less library and its
// codecs to load, which shows in start-up time and memory.
SDL_Surface* LoadGif(std::span<const unsigned char> file, bool transparent) {
  const std::optional<GifImage> gif = DecodeGif(file);
  if (!gif) {
    SDL_SetError("not a GIF this game reads");
    return nullptr;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, gif->width, gif->height, 8, SDL_PIXELFORMAT_INDEX8);
  if (!surface) return nullptr;
  std::array<SDL_Color, 256> colours{};
  for (std::size_t i = 0; i < gif->colours.size(); ++i) {
    colours[i] = {gif->colours[i].r, gif->colours[i].g, gif->colours[i].b, 255};
  }
  SDL_SetPaletteColors(surface->format->palette, colours.data(), 0,
                       static_cast<int>(gif->colours.size()));
  for (int y = 0; y < gif->height; ++y) {
    std::copy_n(gif->pixels.data() + y * gif->width, gif->width,
                static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
  }
  if (transparent) {
    SDL_SetColorKey(surface, SDL_TRUE,
                    SDL_MapRGB(surface->format, kFieldGrey.r, kFieldGrey.g, kFieldGrey.b));
  }
  return surface;
}

// Only a close box: the window has a fixed size and nothing to minimize or
// maximize. X11 window managers read this from the Motif hints.
void KeepOnlyCloseBox(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  enum : unsigned long { kFunctions = 1, kDecorations = 2, kMove = 4, kClose = 32 };
  enum : unsigned long { kBorder = 2, kTitle = 8, kMenu = 16 };
  const unsigned long hints[5] = {kFunctions | kDecorations, kMove | kClose,
                                  kBorder | kTitle | kMenu, 0, 0};
  XChangeProperty(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
}

// Xlib ends the process on a lost display with a message of its own; say it
// in our words. It must not return (Xlib would exit), and _Exit skips the
// exit handlers, which would talk to the dead connection again.
int LostDisplay(Display*) {
  std::fputs("pukonbo: lost the connection to the display\n", stderr);
  std::_Exit(1);
}

// X11 does not scale windows for us: on a dense screen take a whole factor
// of the standard 96 dpi, as long as the window still fits. The desktop's
// Xft.dpi setting says how dense the screen is; the monitor's size is the
// fallback. Elsewhere (Wayland) the high-DPI drawable does this job.
int X11ScaleFactor(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
  float dpi = 0;
  if (const char* xft = XGetDefault(info.info.x11.display, "Xft", "dpi"))
    dpi = std::strtof(xft, nullptr);
  if (dpi <= 0 &&
      SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &dpi, nullptr, nullptr) != 0) {
    return 1;
  }
  SDL_Rect usable;
  if (dpi <= 0 || SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0)
    return 1;
  const int by_dpi = static_cast<int>(dpi / 96.0f + 0.25f);
  const int by_room = std::min(usable.w / kClientWidth, (usable.h - 64) / kClientHeight);
  return std::max(1, std::min(by_dpi, by_room));
}

// SDL wakes a waiting event loop by sending an event to the window over a
// second connection; when the window has just been closed the server answers
// that send with BadWindow, which Xlib's handler would turn into exit(1).
// That one error is harmless; every other goes on to the previous handler.
XErrorHandler previous_x_error_handler = nullptr;
int IgnoreLateWakeups(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_x_error_handler ? previous_x_error_handler(display, error) : 0;
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::Open(std::string& error) {
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform);
  if (!platform->Create(error)) return nullptr;
  return platform;
}

bool SdlPlatform::Create(std::string& error) {
  // The software renderer keeps the whole GL stack out of the process: for
  // a few dozen 32 x 32 sprites it is both the cheapest and the quickest to start.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a display SDL falls back to drivers that draw nowhere; say so
  // instead of playing a game nobody can see. SDL_VIDEODRIVER still chooses.
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  const bool driver_chosen = set("SDL_VIDEODRIVER");
  if (!driver_chosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    error = "cannot open a window: no display (DISPLAY is not set)";
    return false;
  }
  // Only X11 when there is no Wayland display, so that a failed X11
  // connection is one clear line, not Wayland's complaints too.
  if (!driver_chosen && !set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // Installed first, so that SDL's own handler, and its restoring of the
  // previous one when it closes the display, hand errors on to this one.
  previous_x_error_handler = XSetErrorHandler(IgnoreLateWakeups);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") +
            (set("DISPLAY") && !set("WAYLAND_DISPLAY") && !driver_chosen
                 ? "no X server answers at DISPLAY=" + std::string(std::getenv("DISPLAY"))
                 : SDL_GetError());
    return false;
  }
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (!driver_chosen && (driver == "offscreen" || driver == "dummy")) {
    error = "cannot open a window: no display answered (is DISPLAY set to a running X server?)";
    return false;
  }
  if (TTF_Init() != 0) {
    error = std::string("cannot start the text renderer: ") + TTF_GetError();
    return false;
  }
  window_ =
      SDL_CreateWindow("Pukonbo ver1.00", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kClientWidth, kClientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (const int scale = window_ ? X11ScaleFactor(window_) : 1; scale > 1) {
    SDL_SetWindowSize(window_, scale * kClientWidth, scale * kClientHeight);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // On a scaling desktop the drawable is larger: scale the field by a whole
  // factor, crisp, keeping field coordinates.
  SDL_RenderSetLogicalSize(renderer_, kClientWidth, kClientHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  KeepOnlyCloseBox(window_);
  SDL_StopTextInput();  // keys only: no input method needed
  XSetIOErrorHandler(LostDisplay);

  if (SDL_Surface* icon = LoadGif(IconFile(), true)) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  // Every sprite is created with its own picture; images are decoded once.
  for (int i = 0; i < kSpriteCount; ++i) {
    const SpriteInfo& info = SpriteTable()[i];
    sprites_[i] = {info.x, info.y, Picture{}};
    if (info.image == Image::kNone) continue;
    SDL_Texture*& texture = textures_[2 * static_cast<int>(info.image) + info.transparent];
    if (!texture) {
      SDL_Surface* surface = LoadGif(ImageFile(info.image), info.transparent);
      if (surface) texture = SDL_CreateTextureFromSurface(renderer_, surface);
      SDL_FreeSurface(surface);
      if (!texture) {
        error = std::string("cannot load the picture of ") + std::string(info.name) + ": " +
                SDL_GetError();
        return false;
      }
    }
    sprites_[i].picture = Picture{i + 1};
    texture_of_picture_[i + 1] = texture;
  }

  const auto font = embedded::font_ttf;
  font_ = TTF_OpenFontRW(SDL_RWFromConstMem(font.data(), static_cast<int>(font.size())), 1,
                         kTextPoints);
  if (!font_) {
    error = std::string("cannot load the font: ") + TTF_GetError();
    return false;
  }
  random_ = std::make_unique<Random>();
  return true;
}

SdlPlatform::~SdlPlatform() {
  if (text_texture_) SDL_DestroyTexture(text_texture_);
  for (SDL_Texture* texture : textures_) {
    if (texture) SDL_DestroyTexture(texture);
  }
  if (font_) TTF_CloseFont(font_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (TTF_WasInit()) TTF_Quit();
  SDL_Quit();
}

void SdlPlatform::Print(int x, int y, std::string_view text) {
  text_x_ = x;
  text_y_ = y;
  // The line is drawn every tick but changes only with the score: render it
  // once per change.
  if (text_texture_ && text == text_) return;
  text_.assign(text);
  if (text_texture_) SDL_DestroyTexture(text_texture_);
  text_texture_ = nullptr;
  if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font_, text_.c_str(), kTextColour)) {
    text_texture_ = SDL_CreateTextureFromSurface(renderer_, surface);
    text_w_ = surface->w;
    text_h_ = surface->h;
    SDL_FreeSurface(surface);
  }
}

void SdlPlatform::MsgBox(std::string_view text, std::string_view title) {
  ShowModalBox(window_, text, title);
}

void SdlPlatform::Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  random_->generator.seed(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

double SdlPlatform::Rnd() { return UniformDraw(random_->generator); }

void SdlPlatform::Draw() {
  SDL_SetRenderDrawColor(renderer_, back_colour_.r, back_colour_.g, back_colour_.b, 255);
  SDL_RenderClear(renderer_);
  auto draw = [this](Sprite s) {
    const SpriteState& sprite = sprites_[Index(s)];
    SDL_Texture* texture = texture_of_picture_[sprite.picture.handle];
    if (!texture || sprite.x >= kClientWidth || sprite.y >= kClientHeight) return;
    const SDL_Rect where{sprite.x, sprite.y, kSpriteSize, kSpriteSize};
    SDL_RenderCopy(renderer_, texture, nullptr, &where);
  };
  // Blocks at the back; the player in front of everyone it walks past.
  for (int k = 0; k < 25; ++k) draw(kabe(k));
  draw(terminal);
  draw(banana);
  draw(bus(0));
  draw(fukumen(1));
  draw(fukumen(0));
  draw(zumika(0));
  if (text_texture_) {
    const SDL_Rect where{text_x_, text_y_, text_w_, text_h_};
    SDL_RenderCopy(renderer_, text_texture_, nullptr, &where);
  }
  SDL_RenderPresent(renderer_);
}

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
