// The browser platform: sprites, score line, game-over box and random draws
// on emscripten's html5 API and a canvas. The page's JavaScript side lives in
// library.js; no game rule here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/platform.h"
#include "replay/draws.h"
#include "replay/record.h"
#include "scene/placements.h"

namespace pukonbo {

class WebPlatform final : public Platform {
 public:
  // Decodes the pictures once and hands them to the page.
  WebPlatform();

  void SetBackColor(Rgb colour) override;
  void Move(Sprite s, int x, int y) override;
  Picture PictureOf(Sprite s) const override { return sprites_.PictureOf(s); }
  void SetPicture(Sprite s, Picture p) override;
  void Print(int x, int y, std::string_view text) override;
  void MsgBox(std::string_view text, std::string_view title) override;
  void End() override { ended_ = true; }
  void Randomize() override;
  double Rnd() override;

  // A new game in the same page: every sprite back where it was created.
  void Reset();
  // Draws the field when something changed since the last frame.
  void Draw();
  bool Ended() const { return ended_; }

  // Test side: draws from a generator seeded with n from now on, or, with
  // nullopt, draws of 0 (nothing random ever fires).
  void SeedDraws(std::optional<std::uint32_t> n);
  // The next game's Randomize takes n, once, in place of the clock: a score
  // ticket's seed, so the server can check the game it recorded.
  void SeedNextGame(std::uint32_t n) { next_seed_ = n; }
  bool SeedPending() const { return next_seed_.has_value(); }
  long long DrawCount() const { return drawn_; }
  const Placements& Sprites() const { return sprites_; }
  const std::optional<std::string>& Text() const { return text_; }
  const std::string& BoxText() const { return box_text_; }
  const std::string& BoxTitle() const { return box_title_; }

  // The seeds the draws take from now on are written to recording (none: nullptr).
  void Record(RecordingWriter* recording) { recording_ = recording; }

  // The two ways of drawing: sprites drawn one by one on the canvas, or
  // composited here into one RGBA field that the canvas shows.
  enum class Renderer { kCanvas, kField };
  void UseRenderer(Renderer r) { renderer_ = r; }

 private:
  using Field = std::array<std::uint32_t, kClientWidth * kClientHeight>;
  // Sprites as (x, y, image) triples for the page, those off the field left out.
  int List(std::span<const Sprite> sprites, int* list) const;
  void Blit(Field& field, Sprite s) const;
  // The image a picture shows, or -1 for none.
  int ImageOf(Picture p) const {
    return p.handle >= 0 && p.handle < kPictureHandles ? image_of_picture_[p.handle] : -1;
  }

  Placements sprites_;
  // The image a picture handle shows, with its transparency: 2 * image +
  // transparent; -1 for none.
  std::array<int, kPictureHandles> image_of_picture_{};
  // Decoded pictures, 32 x 32 RGBA each, for the composited field.
  std::array<std::array<std::uint32_t, kSpriteSize * kSpriteSize>, 2 * kImageCount> images_{};
  // The composited background, and the whole field: left unset here, as
  // the first frame writes each of them whole before it reads them (zeroing
  // their 1 MB took a tenth of the page's time to its first frame).
  Field back_, field_;
  // The sprites in front as field_ shows them (x, y, image), so a frame
  // composites and hands the page only the squares they left and entered;
  // the whole field after the background changed.
  static constexpr int kFrontCount = 5;
  struct Shown {
    int x, y, image;
    bool operator==(const Shown&) const = default;
  };
  std::array<Shown, kFrontCount> shown_{};
  Rgb back_colour_ = kCreatedGrey;
  std::optional<std::string> text_;
  int text_x_ = 0, text_y_ = 0;
  std::string box_text_, box_title_;
  bool ended_ = false;
  bool dirty_ = true;       // something to draw since the last frame
  bool back_dirty_ = true;  // and the background with it
  Renderer renderer_ = Renderer::kField;

  // The played game's draws, seeded from the clock by Randomize unless the
  // test hook chose them.
  ScriptedDraws draws_;
  bool draws_chosen_ = false;
  std::optional<std::uint32_t> next_seed_;
  long long drawn_ = 0;
  RecordingWriter* recording_ = nullptr;
};

}  // namespace pukonbo
