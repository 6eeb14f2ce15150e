// The window on SDL2: sprites, pictures and the score line. No game rule here.
#include "platform/sdl/window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "generated/embedded_font.h"
#include "generated/embedded_pause_font.h"
#include "platform/i18n.h"
#include "platform/sdl/fit.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/options.h"
#include "platform/sdl/os.h"
#include "platform/sdl/render.h"
#include "scene/gif.h"
#include "scene/pictures.h"
#include "scene/stacking.h"

namespace pukonbo {

namespace {

constexpr SDL_Color kTextColour{40, 36, 32, 255};
constexpr int kTextPoints = 12;
// What the field says while the game waits for the player to look back.
constexpr char kPausedText[] = N_("Paused");
constexpr int kPausedPoints = 20;
constexpr SDL_Color kPausedColour{255, 255, 255, 255};
constexpr SDL_Color kPausedBand{0, 0, 0, 128};
constexpr int kPausedBandHeight = 40;
// Around the field when the window is larger than it (fullscreen).
constexpr SDL_Color kBorder{0, 0, 0, 255};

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

// The one window, for a save from the thread that finds the display lost.
SdlPlatform* the_window = nullptr;

// The factor asked for on the command line, or the largest one below it
// that fits the screen, with the room for a title bar.
int FittingScale(SDL_Window* window, int asked) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) return asked;
  const int room = RoomFor(usable.w, usable.h);
  if (asked <= room) return asked;
  std::fprintf(stderr, "pukonbo: %s\n",
               Tr("--scale %s does not fit the screen (%s x %s); using %s",
                  {std::to_string(asked), std::to_string(usable.w), std::to_string(usable.h),
                   std::to_string(room)})
                   .c_str());
  return room;
}

}  // namespace

SdlPlatform::SdlPlatform() = default;

std::unique_ptr<SdlPlatform> SdlPlatform::Open(Options& options, std::string& error) {
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform);
  if (!platform->Create(options, error)) return nullptr;
  return platform;
}

bool SdlPlatform::Create(Options& options, std::string& error) {
  recorder_ = std::move(options.record);
  viewer_ = std::move(options.viewer);
  watching_ = options.watching;
  pause_ = options.pause && !viewer_;
  if (!os::PrepareVideo(error)) {
    error = Tr("cannot open a window: %s", {error});
    return false;
  }
  const bool driver_chosen = std::getenv("SDL_VIDEODRIVER") && *std::getenv("SDL_VIDEODRIVER");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = Tr("cannot open a window: %s", {os::NoDisplayReason(SDL_GetError())});
    return false;
  }
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (!driver_chosen && (driver == "offscreen" || driver == "dummy")) {
    error = Tr("cannot open a window: %s", {os::NoDisplayReason(Tr("no display answered"))});
    return false;
  }
  if (TTF_Init() != 0) {
    error = Tr("cannot start the text renderer: %s", {TTF_GetError()});
    return false;
  }
  window_ =
      SDL_CreateWindow("Pukonbo ver1.00", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kClientWidth, kClientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  // The command line's factor wins over the desktop's.
  desktop_scale_ = options.scale <= 0;
  const int scale = !window_            ? 1
                    : options.scale > 0 ? FittingScale(window_, options.scale)
                                        : os::ScaleFactor(window_);
  if (scale > 1) {
    SDL_SetWindowSize(window_, scale * kClientWidth, scale * kClientHeight);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  if (window_ && options.fullscreen)
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (window_) renderer_ = CreateRenderer(window_);
  if (!renderer_) {
    error = Tr("cannot open a window: %s", {SDL_GetError()});
    return false;
  }
  // On a scaling desktop the drawable is larger: scale the field by a whole
  // factor, crisp, keeping field coordinates.
  SDL_RenderSetLogicalSize(renderer_, kClientWidth, kClientHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  SDL_StopTextInput();  // keys only: no input method needed

  if (SDL_Surface* icon = LoadGif(IconFile(), true)) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  // After the icon, so that an OS with sharper icons of its own can use them.
  os::DressFrame(window_);
  the_window = this;
  os::WatchSession(window_, SaveRecording);

  // Every sprite is created with its own picture (sprites_ starts so);
  // images are decoded once.
  for (int i = 0; i < kSpriteCount; ++i) {
    const SpriteInfo& info = SpriteTable()[i];
    if (info.image == Image::kNone) continue;
    SDL_Texture*& texture = textures_[2 * static_cast<int>(info.image) + info.transparent];
    if (!texture) {
      SDL_Surface* surface = LoadGif(ImageFile(info.image), info.transparent);
      if (surface) texture = SDL_CreateTextureFromSurface(renderer_, surface);
      SDL_FreeSurface(surface);
      if (!texture) {
        error = Tr("cannot load the picture of %s: %s", {info.name, SDL_GetError()});
        return false;
      }
    }
    texture_of_picture_[PictureLoadedFor(static_cast<Sprite>(i)).handle] = texture;
  }

  const auto font = embedded::font_ttf;
  font_ = TTF_OpenFontRW(SDL_RWFromConstMem(font.data(), static_cast<int>(font.size())), 1,
                         kTextPoints);
  if (!font_) {
    error = Tr("cannot load the font: %s", {TTF_GetError()});
    return false;
  }
  return true;
}

bool SdlPlatform::StartRecording(std::string& error) {
  if (!recorder_) return true;
  const std::lock_guard lock(recording_);
  return recorder_->Start(error);
}

SdlPlatform::~SdlPlatform() {
  // Before SDL closes the display that it watches.
  os::StopWatching();
  if (the_window == this) the_window = nullptr;
  pads_.reset();
  if (text_texture_) SDL_DestroyTexture(text_texture_);
  if (paused_texture_) SDL_DestroyTexture(paused_texture_);
  for (SDL_Texture* texture : textures_) {
    if (texture) SDL_DestroyTexture(texture);
  }
  if (font_) TTF_CloseFont(font_);
  if (pause_font_) TTF_CloseFont(pause_font_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (TTF_WasInit()) TTF_Quit();
  SDL_Quit();
}

void SdlPlatform::SetBackColor(Rgb colour) {
  if (colour != stage_.back_colour) changed_ = true;
  stage_.back_colour = colour;
}

void SdlPlatform::Move(Sprite s, int x, int y) {
  if (stage_.sprites.Move(s, x, y)) changed_ = true;
}

void SdlPlatform::SetPicture(Sprite s, Picture p) {
  if (stage_.sprites.SetPicture(s, p)) changed_ = true;
}

void SdlPlatform::Print(int x, int y, std::string_view text) {
  if (x != stage_.text_x || y != stage_.text_y || stage_.text != text) changed_ = true;
  stage_.text_x = x;
  stage_.text_y = y;
  if (stage_.text != text) stage_.text.emplace(text);
}

int SdlPlatform::Factor() const {
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  return std::max(1, static_cast<int>(sx));
}

void SdlPlatform::RenderText(const std::string& text, int factor) {
  if (text_texture_) SDL_DestroyTexture(text_texture_);
  text_texture_ = nullptr;
  text_factor_ = factor;
  text_rendered_ = text;
  // The font's own outlines at the field's size, not a small line enlarged
  // to blocks.
  TTF_SetFontSize(font_, kTextPoints * factor);
  if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font_, text.c_str(), kTextColour)) {
    text_texture_ = SDL_CreateTextureFromSurface(renderer_, surface);
    text_w_ = surface->w;
    text_h_ = surface->h;
    SDL_FreeSurface(surface);
  }
}

void SdlPlatform::MsgBox(std::string_view text, std::string_view title) {
  // The box may be the last thing the player sees: the game so far is saved first.
  if (recorder_) {
    const std::lock_guard lock(recording_);
    recorder_->Flush();
  }
  // The catch itself is the last frame, as in the page and a watched replay.
  Draw();
  ShowModalBox(window_, text, title, Factor());
}

void SdlPlatform::SaveRecording() {
  if (!the_window || !the_window->recorder_) return;
  // Held until the process ends: the game thread records nothing after this.
  the_window->recording_.lock();
  // Closed as on every other end: after a failed write, cut back to its
  // last whole line, and said.
  std::string error;
  if (!the_window->recorder_->Close(error)) std::fprintf(stderr, "pukonbo: %s\n", error.c_str());
}

void SdlPlatform::Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seed =
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  draws_.Seed(seed);
  if (recorder_) {
    const std::lock_guard lock(recording_);
    recorder_->Seed(seed);
  }
}

double SdlPlatform::Rnd() { return draws_.Next(); }

void SdlPlatform::Draw() {
  changed_ = false;
  const Stage& stage = viewer_ ? viewer_->Shown() : stage_;
  const Rgb back = stage.back_colour;
  // The field at a whole factor, centred; plain border round it when the
  // window is larger (fullscreen).
  int w = 0, h = 0;
  float sx = 1, sy = 1;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_RenderGetScale(renderer_, &sx, &sy);
  if (w != static_cast<int>(sx * kClientWidth) || h != static_cast<int>(sy * kClientHeight)) {
    SDL_SetRenderDrawColor(renderer_, kBorder.r, kBorder.g, kBorder.b, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawColor(renderer_, back.r, back.g, back.b, 255);
    const SDL_Rect field{0, 0, kClientWidth, kClientHeight};
    SDL_RenderFillRect(renderer_, &field);
  } else {
    SDL_SetRenderDrawColor(renderer_, back.r, back.g, back.b, 255);
    SDL_RenderClear(renderer_);
  }
  auto draw = [&](Sprite s) {
    const Placed& sprite = stage.sprites.Where(s);
    SDL_Texture* texture = texture_of_picture_[sprite.picture.handle];
    if (!texture || sprite.x >= kClientWidth || sprite.y >= kClientHeight) return;
    const SDL_Rect where{sprite.x, sprite.y, kSpriteSize, kSpriteSize};
    SDL_RenderCopy(renderer_, texture, nullptr, &where);
  };
  for (Sprite s : kStackingOrder) draw(s);
  // The score line pixel for pixel: its size in field units is its size in
  // pixels over the factor.
  const int factor = Factor();
  // The line is drawn every tick but changes only with the score: rendered
  // once per change and per factor.
  const bool text = stage.text && !stage.text->empty();
  if (text && (*stage.text != text_rendered_ || factor != text_factor_ || !text_texture_))
    RenderText(*stage.text, factor);
  if (text && text_texture_) {
    const SDL_FRect where{static_cast<float>(stage.text_x), static_cast<float>(stage.text_y),
                          static_cast<float>(text_w_) / factor,
                          static_cast<float>(text_h_) / factor};
    SDL_RenderCopyF(renderer_, text_texture_, nullptr, &where);
  }
  if (paused_) DrawPaused(factor);
  SDL_RenderPresent(renderer_);
  if (viewer_) SetCaption();
}

void SdlPlatform::DrawPaused(int factor) {
  // A see-through band across the field's middle: the town, the bus and the
  // men stay in sight where the game stopped.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, kPausedBand.r, kPausedBand.g, kPausedBand.b, kPausedBand.a);
  const SDL_Rect band{0, (kClientHeight - kPausedBandHeight) / 2, kClientWidth, kPausedBandHeight};
  SDL_RenderFillRect(renderer_, &band);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  if (!paused_texture_ || paused_factor_ != factor) {
    if (paused_texture_) SDL_DestroyTexture(paused_texture_);
    paused_texture_ = nullptr;
    paused_factor_ = factor;
    // The score line's font has Latin letters only: a translated word is
    // drawn with the font cut down to the pause words (CMakeLists.txt).
    const char* word = Tr(kPausedText);
    TTF_Font* font = font_;
    if (std::strcmp(word, kPausedText) != 0) {
      const auto bytes = embedded::pause_font_otf;
      if (!pause_font_)
        pause_font_ = TTF_OpenFontRW(
            SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, kPausedPoints);
      if (pause_font_) font = pause_font_;
    }
    TTF_SetFontSize(font, kPausedPoints * factor);
    if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, word, kPausedColour)) {
      paused_texture_ = SDL_CreateTextureFromSurface(renderer_, surface);
      paused_w_ = surface->w;
      paused_h_ = surface->h;
      SDL_FreeSurface(surface);
    }
  }
  if (!paused_texture_) return;
  const float w = static_cast<float>(paused_w_) / factor,
              h = static_cast<float>(paused_h_) / factor;
  const SDL_FRect where{(kClientWidth - w) / 2, (kClientHeight - h) / 2, w, h};
  SDL_RenderCopyF(renderer_, paused_texture_, nullptr, &where);
}

}  // namespace pukonbo
