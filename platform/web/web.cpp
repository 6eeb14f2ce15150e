#include "platform/web/web.h"

#include <algorithm>
#include <chrono>

#include "scene/gif.h"
#include "scene/pictures.h"
#include "scene/stacking.h"

// Implemented in library.js.
extern "C" {
void pk_picture(int image, const std::uint32_t* rgba);
void pk_text(const char* text, int x, int y);
void pk_draw_back(const int* list, int count, int r, int g, int b);
void pk_draw_sprites(const int* list, int count);
void pk_draw_field(const std::uint32_t* rgba, const int* rects, int count);
void pk_message_box(const char* text, const char* title);
}

namespace pukonbo {
namespace {

// Canvas pixels are R, G, B, A in memory order: little-endian A << 24 | B << 16 | G << 8 | R.
constexpr std::uint32_t Pixel(Rgb c, std::uint32_t alpha = 255) {
  return alpha << 24 | std::uint32_t{c.b} << 16 | std::uint32_t{c.g} << 8 | c.r;
}

// The still sprites are drawn once into a background, and each frame draws
// that and the ones that move.
bool InBack(Sprite s) { return std::find(kStill.begin(), kStill.end(), s) != kStill.end(); }

}  // namespace

WebPlatform::WebPlatform() {
  // Every sprite is created with its own picture, as on the desktop; each
  // image is decoded once, opaque or keyed.
  // A picture that is missing (no image, or one that failed to decode) is
  // never drawn, in either renderer.
  image_of_picture_.fill(-1);
  std::array<bool, 2 * kImageCount> decoded{}, good{};
  for (int i = 0; i < kSpriteCount; ++i) {
    const SpriteInfo& info = SpriteTable()[i];
    if (info.image == Image::kNone) continue;
    const int image = 2 * static_cast<int>(info.image) + info.transparent;
    if (!decoded[image]) {
      decoded[image] = true;
      auto& rgba = images_[image];
      const std::optional<GifImage> gif = DecodeGif(ImageFile(info.image));
      // Our own pictures: a failed decode is a broken build, shown as nothing.
      if (gif && gif->width == kSpriteSize && gif->height == kSpriteSize) {
        for (int p = 0; p < kSpriteSize * kSpriteSize; ++p) {
          const Rgb c = gif->colours[gif->pixels[p] % gif->colours.size()];
          rgba[p] = Pixel(c, info.transparent && c == kFieldGrey ? 0 : 255);
        }
        good[image] = true;
        pk_picture(image, rgba.data());
      }
    }
    if (good[image]) image_of_picture_[PictureLoadedFor(static_cast<Sprite>(i)).handle] = image;
  }
  Reset();
}

void WebPlatform::Reset() {
  sprites_.Reset();
  back_colour_ = kCreatedGrey;
  text_.reset();
  pk_text("", 0, 0);
  box_text_.clear();
  box_title_.clear();
  ended_ = false;
  drawn_ = 0;
  dirty_ = true;
  back_dirty_ = true;
}

void WebPlatform::SetBackColor(Rgb colour) {
  // The viewer shows its stage's colour every frame: the same one draws nothing.
  if (colour == back_colour_ && !back_dirty_) return;
  back_colour_ = colour;
  dirty_ = true;
  back_dirty_ = true;
}

void WebPlatform::Move(Sprite s, int x, int y) {
  const bool changed = sprites_.Move(s, x, y);
  dirty_ = dirty_ || changed;
  back_dirty_ = back_dirty_ || (changed && InBack(s));
}

void WebPlatform::SetPicture(Sprite s, Picture p) {
  const bool changed = sprites_.SetPicture(s, p);
  dirty_ = dirty_ || changed;
  back_dirty_ = back_dirty_ || (changed && InBack(s));
}

void WebPlatform::Print(int x, int y, std::string_view text) {
  // Printed every tick, changed only with the score: the page hears of changes only.
  if (text_ && *text_ == text && text_x_ == x && text_y_ == y) return;
  text_.emplace(text);
  text_x_ = x;
  text_y_ = y;
  pk_text(text_->c_str(), x, y);
  dirty_ = true;
}

void WebPlatform::MsgBox(std::string_view text, std::string_view title) {
  // A page cannot block: the box opens, and End() stops the ticks behind it.
  box_text_.assign(text);
  box_title_.assign(title);
  Draw();  // the catch itself is the last frame the player sees
  pk_message_box(box_text_.c_str(), box_title_.c_str());
}

void WebPlatform::Randomize() {
  if (draws_chosen_) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seed = next_seed_.value_or(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  next_seed_.reset();
  draws_.Seed(seed);
  if (recording_) recording_->Seed(seed);
}

double WebPlatform::Rnd() {
  ++drawn_;
  return draws_.Next();
}

void WebPlatform::SeedDraws(std::optional<std::uint32_t> n) {
  draws_chosen_ = true;
  draws_ = ScriptedDraws{};  // unseeded, it draws 0
  if (!n) return;
  draws_.Seed(*n);
  // A recording's "seed N" draws from the same generator from here on.
  if (recording_) recording_->Seed(*n);
}

int WebPlatform::List(std::span<const Sprite> sprites, int* list) const {
  int count = 0;
  for (Sprite s : sprites) {
    const Placed& sprite = sprites_.Where(s);
    if (ImageOf(sprite.picture) < 0 || sprite.x >= kClientWidth || sprite.y >= kClientHeight ||
        sprite.x <= -kSpriteSize || sprite.y <= -kSpriteSize)
      continue;
    list[3 * count] = sprite.x;
    list[3 * count + 1] = sprite.y;
    list[3 * count + 2] = ImageOf(sprite.picture);
    ++count;
  }
  return count;
}

void WebPlatform::Draw() {
  if (!dirty_) return;
  dirty_ = false;
  const bool back = back_dirty_;
  back_dirty_ = false;
  if (renderer_ == Renderer::kField) {
    static_assert(kMoving.size() == kFrontCount);
    // Squares as x, y, width, height: each front sprite's old and new one.
    int rects[4 * 2 * kFrontCount];
    int count = 0;
    const auto add = [&](const Shown& at) {
      const int x0 = std::max(at.x, 0), x1 = std::min(at.x + kSpriteSize, kClientWidth);
      const int y0 = std::max(at.y, 0), y1 = std::min(at.y + kSpriteSize, kClientHeight);
      if (at.image < 0 || x0 >= x1 || y0 >= y1) return;
      const int rect[] = {x0, y0, x1 - x0, y1 - y0};
      std::copy(std::begin(rect), std::end(rect), rects + 4 * count++);
    };
    if (back) {
      std::fill(back_.begin(), back_.end(), Pixel(back_colour_));
      for (Sprite s : kStill) Blit(back_, s);
      field_ = back_;
      const int whole[] = {0, 0, kClientWidth, kClientHeight};
      std::copy(std::begin(whole), std::end(whole), rects);
      count = 1;
    } else {
      for (int i = 0; i < kFrontCount; ++i) {
        const Placed& sprite = sprites_.Where(kMoving[i]);
        const Shown now{sprite.x, sprite.y, ImageOf(sprite.picture)};
        if (now == shown_[i]) continue;
        add(shown_[i]);
        add(now);
      }
      // The background back under the squares; every front sprite is then
      // drawn again in its order, so those that overlap stay stacked right.
      for (int r = 0; r < count; ++r) {
        const int* rect = rects + 4 * r;
        for (int y = rect[1]; y < rect[1] + rect[3]; ++y) {
          const int from = y * kClientWidth + rect[0];
          std::copy_n(back_.begin() + from, rect[2], field_.begin() + from);
        }
      }
    }
    for (int i = 0; i < kFrontCount; ++i) {
      Blit(field_, kMoving[i]);
      const Placed& sprite = sprites_.Where(kMoving[i]);
      shown_[i] = {sprite.x, sprite.y, ImageOf(sprite.picture)};
    }
    pk_draw_field(field_.data(), rects, count);
    return;
  }
  int list[3 * kStillCount];
  if (back) {
    pk_draw_back(list, List(kStill, list), back_colour_.r, back_colour_.g, back_colour_.b);
  }
  pk_draw_sprites(list, List(kMoving, list));
}

void WebPlatform::Blit(Field& field, Sprite s) const {
  const Placed& sprite = sprites_.Where(s);
  const int image = ImageOf(sprite.picture);
  if (image < 0) return;
  const auto& rgba = images_[image];
  const int x0 = std::max(sprite.x, 0), x1 = std::min(sprite.x + kSpriteSize, kClientWidth);
  const int y0 = std::max(sprite.y, 0), y1 = std::min(sprite.y + kSpriteSize, kClientHeight);
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t* from = rgba.data() + (y - sprite.y) * kSpriteSize - sprite.x;
    std::uint32_t* to = field.data() + y * kClientWidth;
    for (int x = x0; x < x1; ++x) {
      if (from[x] >> 24) to[x] = from[x];
    }
  }
}

}  // namespace pukonbo
