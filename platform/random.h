// The one generator behind every random draw, and the draws a replay script
// gives.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>

namespace pukonbo {

// A uniform real in [0, 1) from one 32-bit output: every rule only asks
// whether floor(n * r) is 1 for n of 15 or less, so 32 bits are plenty, and
// one output per draw halves the generator's share of a tick. Dividing by
// 2^32 is exact and never reaches 1.
inline double UniformDraw(std::mt19937& gen) { return gen() / 4294967296.0; }

// Draws as a script gives them: the queued reals first, then the generator
// once a seed is given, else 0, so that nothing random fires. A game seeded
// with N draws exactly what "seed N" replays.
class ScriptedDraws {
 public:
  void Queue(double r) { queue_.push_back(r); }
  void Seed(std::uint32_t n) { generator_.emplace(n); }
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
