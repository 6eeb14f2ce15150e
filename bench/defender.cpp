// pukonbo-defender SEED TICKS: writes the script of a seeded game played by a
// player that defends, lasting TICKS ticks, or says it could not. Random
// play ends a game within a minute or two; this player looks ahead: every
// quarter second it tries random plans of keys for the next few seconds on
// copies of the game (its state is one value) and keeps the plan that lasts
// longest. It is how the viewer's bench gets a 30-minute replay.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "game/form1.h"
#include "replay/draws.h"

namespace pukonbo {
namespace {

// Keeps what the rules read back and draws as "seed N" replays them.
class Sim final : public Platform {
 public:
  struct Side {
    std::array<Picture, kSpriteCount> pictures{};
    ScriptedDraws draws;
    bool ended = false;
  };
  explicit Sim(std::uint32_t seed) {
    for (int i = 0; i < kSpriteCount; ++i) side.pictures[i] = StartPicture(static_cast<Sprite>(i));
    side.draws.Seed(seed);
  }
  void SetBackColor(Rgb) override {}
  void Move(Sprite, int, int) override {}
  Picture PictureOf(Sprite s) const override { return side.pictures[Index(s)]; }
  void SetPicture(Sprite s, Picture p) override { side.pictures[Index(s)] = p; }
  void Print(int, int, std::string_view) override {}
  void MsgBox(std::string_view, std::string_view) override {}
  void End() override { side.ended = true; }
  void Randomize() override {}
  double Rnd() override { return side.draws.Next(); }
  Side side;
};

constexpr int kSegment = 16;  // ticks between decisions
constexpr int kPlanLength = 16;  // segments looked ahead: 4 seconds
constexpr int kPlans = 24;
// A segment's key: none, an arrow, Z.
constexpr int kOptions[] = {0, 37, 38, 39, 40, 90};

using Plan = std::array<int, kPlanLength>;

struct Game {
  explicit Game(std::uint32_t seed) : sim(seed), form(sim) { form.Form_Load(); }
  void Press(int key) {
    if (key == 0) return;
    form.Form_KeyDown(key, 0);
    if (key == 90) form.Form_KeyUp(key, 0);
  }
  // Ticks run before the game ended, at most n.
  int Run(int n) {
    for (int i = 0; i < n; ++i) {
      form.Timer1_Timer();
      if (sim.side.ended) return i + 1;
    }
    return n;
  }
  Sim sim;
  Form1 form;
};

int Lasts(Game& game, const Plan& plan) {
  const Form1::State state = game.form.state();
  const Sim::Side side = game.sim.side;
  int lasted = 0;
  for (int key : plan) {
    game.Press(key);
    const int ran = game.Run(kSegment);
    lasted += ran;
    if (ran < kSegment || game.sim.side.ended) break;
  }
  game.form.Restore(state);
  game.sim.side = side;
  return lasted;
}

}  // namespace
}  // namespace pukonbo

int main(int argc, char** argv) {
  using namespace pukonbo;
  if (argc != 3) {
    std::fprintf(stderr, "usage: pukonbo-defender SEED TICKS\n");
    return 2;
  }
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const long ticks = std::strtol(argv[2], nullptr, 10);
  Game game(seed);
  std::mt19937 random(seed);
  Plan plan{};
  std::string script = "seed " + std::to_string(seed) + "\n";
  long done = 0;
  while (done < ticks) {
    // The plan kept, moved on one segment, against fresh random ones.
    for (int i = 0; i + 1 < kPlanLength; ++i) plan[i] = plan[i + 1];
    plan[kPlanLength - 1] = 0;
    int best = Lasts(game, plan);
    for (int n = 0; n < kPlans && best < kPlanLength * kSegment; ++n) {
      Plan other;
      for (int& key : other) key = random() % 3 ? 0 : kOptions[random() % std::size(kOptions)];
      const int lasts = Lasts(game, other);
      if (lasts > best) best = lasts, plan = other;
    }
    const int key = plan[0];
    if (key != 0) {
      game.Press(key);
      script += "down " + std::to_string(key) + "\n";
      if (key == 90) script += "up 90\n";
    }
    const int n = static_cast<int>(std::min<long>(kSegment, ticks - done));
    const int ran = game.Run(n);
    script += "tick " + std::to_string(ran) + "\n";
    done += ran;
    if (game.sim.side.ended) {
      std::fprintf(stderr, "pukonbo-defender: seed %u: the game ended at tick %ld\n", seed, done);
      return 1;
    }
  }
  std::fputs(script.c_str(), stdout);
  return 0;
}
