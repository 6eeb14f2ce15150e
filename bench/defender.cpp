// pukonbo-defender SEED TICKS: writes the script of a seeded game played by a
// player that defends, lasting TICKS ticks, or says it could not. Random
// play ends a game within a minute or two; this player looks ahead: every
// quarter second it tries random plans of keys for the next 8 seconds on
// copies of the game (its state is one value) and keeps the plan that lasts
// longest. It is how the viewer's bench gets a 30-minute replay.
#include <algorithm>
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

constexpr int kSegment = 16;     // ticks between decisions
constexpr int kPlanLength = 32;  // segments looked ahead: 8 seconds
constexpr int kPlans = 64;
// A segment's keys: none, an arrow, Z, an arrow's turn and Z at once, a stop.
struct Keys {
  int arrow;  // 37..40 pressed, -1 released (the player stops), 0 none
  bool z;
};
constexpr Keys kOptions[] = {{0, false},  {37, false}, {38, false}, {39, false},
                             {40, false}, {0, true},   {37, true},  {38, true},
                             {39, true},  {40, true},  {-1, false}};

using Plan = std::array<Keys, kPlanLength>;

struct Game {
  explicit Game(std::uint32_t seed) : sim(seed), form(sim) { form.Form_Load(); }
  // The keys as script lines, played.
  std::string Press(Keys keys) {
    std::string lines;
    if (keys.arrow > 0) {
      form.Form_KeyDown(keys.arrow, 0);
      lines += "down " + std::to_string(keys.arrow) + "\n";
    }
    if (keys.arrow < 0) {
      form.Form_KeyUp(37, 0);
      lines += "up 37\n";
    }
    if (keys.z) {
      form.Form_KeyDown(90, 0);
      form.Form_KeyUp(90, 0);
      lines += "down 90\nup 90\n";
    }
    return lines;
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
  for (Keys keys : plan) {
    game.Press(keys);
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
    plan[kPlanLength - 1] = {};
    int best = Lasts(game, plan);
    for (int n = 0; n < kPlans && best < kPlanLength * kSegment; ++n) {
      Plan other;
      for (Keys& keys : other)
        keys = random() % 3 ? Keys{} : kOptions[random() % std::size(kOptions)];
      const int lasts = Lasts(game, other);
      if (lasts > best) {
        best = lasts;
        plan = other;
      }
    }
    script += game.Press(plan[0]);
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
