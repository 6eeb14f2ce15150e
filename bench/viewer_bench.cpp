// The viewer's goals beside their floor, on a 30-minute replay (115,200
// ticks, a defended game that pukonbo-defender wrote): the worst seek
// against one frame at 60 Hz, the memory kept for seeking against 2 MB, and
// the time to play the same replay straight through headless.
//   pukonbo-viewer-bench [REPLAY] [benchmark options]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/form1.h"
#include "platform/file/script_file.h"
#include "platform/headless/headless.h"
#include "replay/player.h"
#include "replay/script.h"
#include "replay/viewer.h"

// Every byte allocated and not yet freed, to weigh what the viewer keeps.
namespace {
std::atomic<long long> live_bytes{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);
}  // namespace

void* operator new(std::size_t n) {
  auto* p = static_cast<char*>(std::malloc(n + kHeader));
  if (!p) throw std::bad_alloc();
  std::memcpy(p, &n, sizeof n);
  live_bytes += static_cast<long long>(n);
  return p + kHeader;
}
void operator delete(void* q) noexcept {
  if (!q) return;
  char* p = static_cast<char*>(q) - kHeader;
  std::size_t n;
  std::memcpy(&n, p, sizeof n);
  live_bytes -= static_cast<long long>(n);
  std::free(p);
}
void operator delete(void* q, std::size_t) noexcept { operator delete(q); }

namespace pukonbo {
namespace {

Script script;

class Straight final : public Player::Listener {
 public:
  long long Play() {
    Form1 form(platform_);
    form.Form_Load();
    Player player(form, platform_.Draws(), *this);
    player.Add(script);
    while (player.Step() == Player::Progress::kTicked) {
    }
    return player.Ticks();
  }
  bool Ended() override { return platform_.Ended(); }

 private:
  HeadlessPlatform platform_;
};

void BM_StraightPlay(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Straight().Play());
}
BENCHMARK(BM_StraightPlay)->Unit(benchmark::kMillisecond);

void BM_ViewerOpen(benchmark::State& state) {
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(Viewer::Open(script, error));
}
BENCHMARK(BM_ViewerOpen)->Unit(benchmark::kMillisecond);

// Random seeks over the whole replay.
void BM_Seek(benchmark::State& state) {
  std::string error;
  const auto viewer = Viewer::Open(script, error);
  std::mt19937 random(1);
  for (auto _ : state) viewer->Seek(static_cast<long long>(random() % (viewer->Total() + 1)));
}
BENCHMARK(BM_Seek)->Unit(benchmark::kMicrosecond);

// The worst: from the end to the tick before each snapshot, so that a
// whole interval is played after the restore, and back a tick at a time
// over one interval. In wall time, and in the process's CPU time, which a
// busy machine's other work does not reach.
struct Worst {
  double wall_ms = 0, cpu_ms = 0;
};
Worst WorstSeek(Viewer& viewer) {
  using Clock = std::chrono::steady_clock;
  Worst worst;
  auto timed = [&](long long t) {
    const auto start = Clock::now();
    const std::clock_t cpu_start = std::clock();
    viewer.Seek(t);
    const std::clock_t cpu_end = std::clock();
    worst.wall_ms = std::max(
        worst.wall_ms, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    worst.cpu_ms =
        std::max(worst.cpu_ms, 1000.0 * static_cast<double>(cpu_end - cpu_start) / CLOCKS_PER_SEC);
  };
  for (int round = 0; round < 5; ++round) {
    for (long long t = viewer.Interval() - 1; t < viewer.Total(); t += viewer.Interval()) {
      viewer.ToEnd();
      timed(t);
    }
    viewer.ToEnd();
    timed(0);
    for (long long n = 0; n < viewer.Interval(); ++n) timed(viewer.Tick() - 1);
  }
  return worst;
}

}  // namespace
}  // namespace pukonbo

int main(int argc, char** argv) {
  using namespace pukonbo;
  std::string path = PUKONBO_LONG_REPLAY;
  if (argc > 1 && argv[1][0] != '-') {
    path = argv[1];
    for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
    --argc;
  }
  std::string error;
  if (!LoadScript(path, script, error)) {
    std::fprintf(stderr, "pukonbo-viewer-bench: %s\n", error.c_str());
    return 2;
  }
  Script copy = script;
  const long long before = live_bytes;
  const auto viewer = Viewer::Open(std::move(copy), error);
  if (!viewer) {
    std::fprintf(stderr, "pukonbo-viewer-bench: %s\n", error.c_str());
    return 2;
  }
  // The snapshots and the game's state beside them; the script the viewer
  // holds to play from is the replay itself, weighed apart.
  const long long held = static_cast<long long>(viewer->ScriptBytes());
  const long long kept = live_bytes - before - held;
  const auto start = std::chrono::steady_clock::now();
  const long long ticks = Straight().Play();
  const double straight_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const Worst worst = WorstSeek(*viewer);
  std::printf(
      "viewer: replay of %lld ticks (%.1f minutes)\n"
      "  worst seek          %8.3f ms   goal 16.7 ms (one frame at 60 Hz); %.3f ms of CPU\n"
      "  kept for seeking    %8.3f MB   goal 2 MB (%zu snapshots, one every %lld ticks, "
      "%zu bytes each without their heap)\n"
      "  the script held     %8.3f MB   the replay's commands, apart from the state\n"
      "  straight-through    %8.3f ms   headless play of the same replay, start to end\n",
      ticks, ticks / 64.0 / 60.0, worst.wall_ms, worst.cpu_ms, kept / 1048576.0,
      viewer->Snapshots(), viewer->Interval(),
      viewer->SnapshotBytes() / std::max<std::size_t>(viewer->Snapshots(), 1), held / 1048576.0,
      straight_ms);
  std::fflush(stdout);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
