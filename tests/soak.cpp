// soak [TICKS] [SEED]: plays game after game headless, with seeded random
// draws and random keys, checking the invariants after every handler; a new
// game starts after each game over. Prints the ticks per second and the
// resident memory, which must stay flat however long it runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "tests/invariants.h"

namespace {

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

// A keyboard that mashes: mostly arrows and Z, held and released at random,
// now and then any other key, sometimes a burst of repeats.
class Mash {
 public:
  explicit Mash(unsigned seed) : random_(seed) {}

  std::string Between(pukonbo::CheckedGame& game) {
    std::string broken;
    const unsigned roll = random_() % 16;
    if (roll >= 6) return broken;  // most ticks pass without a key
    static constexpr int kKeys[] = {37, 38, 39, 40, 37, 38, 39, 40, 90, 90, 16, 27, 65, 255};
    const int key = kKeys[random_() % std::size(kKeys)];
    const int shift = static_cast<int>(random_() % 8);
    if (roll < 3) broken = game.KeyDown(key, shift);
    if (roll >= 3 && roll < 5) broken = game.KeyUp(key, shift);
    if (roll == 5) {  // a held key repeating
      for (unsigned n = random_() % 8; broken.empty() && n > 0; --n) broken = game.KeyDown(key, 0);
    }
    return broken;
  }

 private:
  std::mt19937 random_;
};

}  // namespace

int main(int argc, char** argv) {
  const long long ticks = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1;
  if (argc > 3 || ticks < 1) {
    std::fprintf(stderr, "usage: soak [TICKS] [SEED]\n");
    return 2;
  }

  Mash mash(seed);
  long long done = 0, games = 0, longest = 0;
  int best_score = 0;
  long rss_early = -1;
  const auto start = std::chrono::steady_clock::now();
  while (done < ticks) {
    // One game is one program run: a fresh platform and form each time.
    auto game = std::make_unique<pukonbo::CheckedGame>(seed * 1000003u + games);
    ++games;
    while (done < ticks && !game->Over()) {
      std::string broken = mash.Between(*game);
      if (broken.empty()) broken = game->Tick();
      if (!broken.empty()) {
        std::fprintf(stderr, "soak: game %lld of seed %u, %s\n", games, seed, broken.c_str());
        return 1;
      }
      if (++done == ticks / 10) rss_early = ResidentKb();
    }
    if (game->Ticks() > longest) longest = game->Ticks();
    if (game->form.Score > best_score) best_score = game->form.Score;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "soak: %lld ticks in %lld games, %.2f s, %.0f ticks/s; longest game %lld ticks, best score "
      "%d; resident memory %ld kB at a tenth of the run, %ld kB at the end\n",
      done, games, seconds, done / seconds, longest, best_score, rss_early, ResidentKb());
  return 0;
}
