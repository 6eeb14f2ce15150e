#include "bench/tick_log.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace pukonbo::ticklog {
namespace {

// Wall-clock microseconds, the clock the benchmark script stamps the launch with.
double NowUs() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Launch: PUKONBO_LAUNCH_US, stamped by the script just before exec; else
// the start of main (later than a launch by the loading of the libraries).
struct Launch {
  double us = NowUs();
  bool from_env = false;
  Launch() {
    if (const char* s = std::getenv("PUKONBO_LAUNCH_US")) {
      char* end = nullptr;
      const double v = std::strtod(s, &end);
      if (end != s && *end == '\0') us = v, from_env = true;
    }
  }
};
const Launch launch;

double mapped_ms = NAN, first_frame_ms = NAN;

// Intervals between ticks, on the counter the tick loop runs on.
Uint64 first_tick = 0, last_tick = 0;
long ticks = 0, games = 1;
double mean = 0, m2 = 0, shortest = INFINITY, longest = 0;  // ms, Welford

}  // namespace

void WindowMapped() { mapped_ms = (NowUs() - launch.us) / 1e3; }
void FirstFramePresented() { first_frame_ms = (NowUs() - launch.us) / 1e3; }
void NewGame() { ++games; }

void Tick() {
  const Uint64 now = SDL_GetPerformanceCounter();
  if (ticks++ == 0) {
    first_tick = last_tick = now;
    return;
  }
  const double ms = 1e3 * static_cast<double>(now - last_tick) /
                    static_cast<double>(SDL_GetPerformanceFrequency());
  last_tick = now;
  const long n = ticks - 1;  // intervals so far
  const double delta = ms - mean;
  mean += delta / n;
  m2 += delta * (ms - mean);
  if (ms < shortest) shortest = ms;
  if (ms > longest) longest = ms;
}

void Report(std::FILE* out, const char* program) {
  const double span_s = static_cast<double>(last_tick - first_tick) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
  const long intervals = ticks > 1 ? ticks - 1 : 0;
  // CPU time, user and system, of all the process's threads, to the
  // microsecond, which /usr/bin/time rounds to 10 ms. The POSIX clock rather
  // than getrusage: mingw-w64 has it too.
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  const double cpu_s = cpu.tv_sec + cpu.tv_nsec / 1e9;
  const double alive_s = (NowUs() - launch.us) / 1e6;
  std::fprintf(out,
               "ticklog program=%s launch=%s mapped_ms=%.1f first_frame_ms=%.1f ticks=%ld "
               "ticks_per_s=%.3f interval_mean_ms=%.3f interval_sd_ms=%.3f "
               "interval_min_ms=%.3f interval_max_ms=%.3f games=%ld cpu_s=%.6f alive_s=%.3f\n",
               program, launch.from_env ? "exec" : "main", mapped_ms, first_frame_ms, ticks,
               span_s > 0 ? intervals / span_s : 0.0, mean,
               intervals > 1 ? std::sqrt(m2 / (intervals - 1)) : 0.0, intervals ? shortest : 0.0,
               longest, games, cpu_s, alive_s);
}

}  // namespace pukonbo::ticklog
