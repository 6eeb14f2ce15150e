// The rules' own cost: Timer1_Timer on a platform that records nothing, so
// what is timed is the tick and its random draws, not a recorder or a window.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "game/form1.h"
#include "platform/file/recorder.h"
#include "platform/random.h"

namespace pukonbo {
namespace {

// Keeps only what the rules read back (pictures); draws from the game's generator.
class NullPlatform final : public Platform {
 public:
  NullPlatform() {
    for (int i = 0; i < kSpriteCount; ++i) pictures_[i] = PictureLoadedFor(static_cast<Sprite>(i));
  }
  void SetBackColor(Rgb) override {}
  void Move(Sprite, int x, int y) override { benchmark::DoNotOptimize(x + y); }
  Picture PictureOf(Sprite s) const override { return pictures_[Index(s)]; }
  void SetPicture(Sprite s, Picture p) override { pictures_[Index(s)] = p; }
  void Print(int, int, std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  void MsgBox(std::string_view, std::string_view) override {}
  void End() override { ended = true; }
  void Randomize() override {}
  double Rnd() override { return UniformDraw(generator_); }

  bool ended = false;

 private:
  std::array<Picture, kSpriteCount> pictures_{};
  std::mt19937 generator_{20240607u};
};

// Whole games one after another: a catch loads a new one. Form_Load is timed
// with the ticks, but it runs once in hundreds of them.
void BM_Timer1_Timer(benchmark::State& state) {
  NullPlatform platform;
  Form1 form(platform);
  form.Form_Load();
  long games = 1;
  for (auto _ : state) {
    form.Timer1_Timer();
    if (platform.ended) {
      platform.ended = false;
      form.Form_Load();
      ++games;
    }
  }
  state.counters["games"] = static_cast<double>(games);
}
BENCHMARK(BM_Timer1_Timer);

// The same games for an instruction count: `--ticks N` runs N ticks and no
// benchmark, so that two counts differ by exactly their ticks. With
// `--record FILE` every tick is recorded too, as the window does it.
int RunTicks(long n, const char* record) {
  NullPlatform platform;
  Form1 form(platform);
  form.Form_Load();
  Recorder recorder;
  std::string error;
  if (record && (!recorder.Open(record, error) || !recorder.Start(error))) {
    std::fprintf(stderr, "pukonbo-tick-bench: %s\n", error.c_str());
    return 2;
  }
  recorder.Seed(20240607u);
  for (long i = 0; i < n; ++i) {
    if (record) recorder.Tick();
    form.Timer1_Timer();
    if (platform.ended) {
      platform.ended = false;
      form.Form_Load();
    }
  }
  return 0;
}

}  // namespace
}  // namespace pukonbo

int main(int argc, char** argv) {
  if ((argc == 3 || (argc == 5 && std::string_view(argv[3]) == "--record")) &&
      std::string_view(argv[1]) == "--ticks") {
    char* end = nullptr;
    const long n = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || n < 0) {
      std::fprintf(stderr, "pukonbo-tick-bench: --ticks takes a whole number, not %s\n", argv[2]);
      return 2;
    }
    return pukonbo::RunTicks(n, argc == 5 ? argv[4] : nullptr);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
