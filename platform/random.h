// The one generator behind every random draw.
#pragma once

#include <cstdint>
#include <random>

namespace pukonbo {

// A uniform real in [0, 1) with 53 random bits; unlike some library
// distributions it can never round up to 1.
inline double UniformDraw(std::mt19937& gen) {
  const std::uint64_t hi = gen() >> 5;  // 27 bits
  const std::uint64_t lo = gen() >> 6;  // 26 bits
  return static_cast<double>(hi * 67108864u + lo) / 9007199254740992.0;
}

}  // namespace pukonbo
