// The one generator behind every random draw.
#pragma once

#include <random>

namespace pukonbo {

// A uniform real in [0, 1) from one 32-bit output: every rule only asks
// whether floor(n * r) is 1 for n of 15 or less, so 32 bits are plenty, and
// one output per draw halves the generator's share of a tick. Dividing by
// 2^32 is exact and never reaches 1.
inline double UniformDraw(std::mt19937& gen) { return gen() / 4294967296.0; }

}  // namespace pukonbo
