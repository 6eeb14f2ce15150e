// A platform without a window, for the replay tool and the tests: it keeps
// what the game placed, showed and printed, and takes its random draws from
// a queue, then from a seeded generator, else 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "replay/draws.h"
#include "scene/placements.h"

namespace pukonbo {

class HeadlessPlatform final : public Platform {
 public:
  void SetBackColor(Rgb colour) override { back_colour_ = colour; }
  void Move(Sprite s, int x, int y) override;
  Picture PictureOf(Sprite s) const override { return placements_.PictureOf(s); }
  void SetPicture(Sprite s, Picture p) override;
  void Print(int x, int y, std::string_view text) override;
  void MsgBox(std::string_view text, std::string_view title) override;
  void End() override { ended_ = true; }
  void Randomize() override { ++randomized_; }
  double Rnd() override;

  // Script side
  void QueueDraw(double r) { script_draws_.Queue(r); }
  void Seed(std::uint32_t n) { script_draws_.Seed(n); }
  // Where a played script's draws go.
  DrawFeed& Draws() { return script_draws_; }
  // Every call as one line ("Move bus0 318 320"), for tests of call order.
  void StartLog() { logging_ = true; }
  const std::vector<std::string>& Log() const { return log_; }

  struct Point {
    int x, y;
  };
  struct Box {
    std::string text, title;
  };

  const Placed& Where(Sprite s) const { return placements_.Where(s); }
  const Placements& Sprites() const { return placements_; }
  Rgb BackColour() const { return back_colour_; }
  // The last line of text drawn and where; empty text before the first.
  const std::optional<std::string>& Text() const { return text_; }
  Point TextAt() const { return text_at_; }
  long TextCount() const { return text_count_; }
  const std::optional<Box>& MessageBox() const { return box_; }
  bool Ended() const { return ended_; }
  int RandomizeCount() const { return randomized_; }
  long long DrawCount() const { return draws_; }

 private:
  Placements placements_;
  Rgb back_colour_ = kCreatedGrey;
  std::optional<std::string> text_;
  Point text_at_{};
  long text_count_ = 0;
  std::optional<Box> box_;
  bool ended_ = false;
  int randomized_ = 0;
  ScriptedDraws script_draws_;
  long long draws_ = 0;
  bool logging_ = false;
  std::vector<std::string> log_;
};

}  // namespace pukonbo
