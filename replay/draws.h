// Where a script's random draws go ("draws R ...", "seed N"), and the draws
// as a script gives them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>

#include "platform/random.h"

namespace pukonbo {

// The platform's side of the draws a played script brings.
class DrawFeed {
 public:
  virtual ~DrawFeed() = default;
  // "draws R": the next draws the game makes take these first, in order.
  virtual void Queue(double r) = 0;
  // "seed N": once the queue is empty, draws come from the generator seeded with N.
  virtual void Seed(std::uint32_t n) = 0;
};

// Draws as a script gives them: the queued reals first, then the generator
// once a seed is given, else 0, so that nothing random fires. A game seeded
// with N draws exactly what "seed N" replays.
class ScriptedDraws final : public DrawFeed {
 public:
  void Queue(double r) override { queue_.push_back(r); }
  void Seed(std::uint32_t n) override { generator_.emplace(n); }
  double Next() {
    if (!queue_.empty()) {
      const double r = queue_.front();
      queue_.pop_front();
      return r;
    }
    return generator_ ? UniformDraw(*generator_) : 0.0;
  }

 private:
  std::deque<double> queue_;
  std::optional<std::mt19937> generator_;
};

}  // namespace pukonbo
