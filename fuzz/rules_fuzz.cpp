// Fuzzes the rules: the input's bytes become key presses and releases, runs
// of ticks and random draws, played through Form1 on the headless platform
// with the invariants checked after every handler. A game over ends the
// input quietly; a broken invariant aborts, which the fuzzer reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "tests/invariants.h"

namespace {

// Ticks per input at most: an input without draws never ends by itself, and
// a long one must not slow the search down.
constexpr long long kMaxTicks = 16384;

// The arrows and Z often, then keys the game must ignore, codes at the ends
// of the 16-bit range and codes just beside the ones it looks at.
constexpr int kKeys[] = {37, 38, 39, 40, 90, 37, 38, 39, 40, 90,  0,   8,   13,    16,
                         17, 18, 27, 32, 36, 41, 65, 89, 91, 122, 255, 256, 65535, 37 + 256};

// Values at the edges of every chance in the rules: floor(15 r), floor(2 r)
// and floor(3 r) against 1, and the largest draw below 1.
constexpr double kEdgeDraws[] = {0.0,      1.0 / 15 - 1e-12, 1.0 / 15, 2.0 / 15 - 1e-12,
                                 2.0 / 15, 1.0 / 3 - 1e-12,  1.0 / 3,  0.5 - 1e-12,
                                 0.5,      2.0 / 3 - 1e-12,  2.0 / 3,  0.9999999999999999};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  unsigned Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

void Check(const std::string& broken) {
  if (broken.empty()) return;
  std::fprintf(stderr, "broken invariant %s\n", broken.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  pukonbo::CheckedGame game;
  // Each byte is an operation in its top three bits and an argument in the rest.
  while (!in.Empty() && !game.Over() && game.Ticks() < kMaxTicks) {
    const unsigned byte = in.Next();
    const unsigned arg = byte & 31;
    switch (byte >> 5) {
      case 0:
        Check(game.KeyDown(kKeys[in.Next() % std::size(kKeys)], arg & 7));
        break;
      case 1:
        Check(game.KeyUp(kKeys[in.Next() % std::size(kKeys)], arg & 7));
        break;
      case 2: {  // a held key, repeating
        const int key = kKeys[in.Next() % std::size(kKeys)];
        for (unsigned n = 0; n <= arg && !game.Over(); ++n) Check(game.KeyDown(key, 0));
        break;
      }
      case 3:
        for (unsigned n = 0; n <= arg && !game.Over(); ++n) Check(game.Tick());
        break;
      case 4:
        for (unsigned n = 0; n < 32 * (arg + 1) && !game.Over(); ++n) Check(game.Tick());
        break;
      case 5:
        for (unsigned n = 0; n <= arg && !in.Empty(); ++n)
          game.platform.QueueDraw(in.Next() / 256.0);
        break;
      case 6:
        game.platform.QueueDraw(kEdgeDraws[arg % std::size(kEdgeDraws)]);
        break;
      case 7: {
        std::uint32_t seed = 0;
        for (int n = 0; n < 4; ++n) seed = seed << 8 | in.Next();
        game.platform.Seed(seed);
        break;
      }
    }
  }
  return 0;
}
