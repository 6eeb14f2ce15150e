// The memory a 16 MB script takes, held whole as --play and the page hold a
// replay: the most the program holds while it reads each script (every
// allocation counted), beside the goal of 64 MB. One line a script; it
// asserts nothing.
#include <cstdio>
#include <string>

#include "replay/script.h"
#include "tests/heap_count.h"
#include "tests/script_text.h"

namespace {

constexpr std::size_t kMB = 1024 * 1024;

// line over and over, then one tick, 16 MB in all.
std::string Of(const std::string& line) {
  std::string text;
  text.reserve(16 * kMB);
  while (text.size() + line.size() + 5 <= 16 * kMB) text += line;
  return text + "tick\n";
}

}  // namespace

int main() {
  std::string draws = "draws";
  while (draws.size() + 2 <= 65536) draws += " 0";
  const struct {
    const char* what;
    std::string line;
  } scripts[] = {
      {"down 1", "down 1\n"},       {"up 0", "up 0\n"},
      {"state", "state\n"},         {"tick, down 1", "tick\ndown 1\n"},
      {"tick", "tick\n"},           {"draws 0 0 ... (64 KiB lines)", draws + "\n"},
      {"draws 0.5", "draws 0.5\n"},
  };
  std::printf("%-30s %12s %10s\n", "16 MB of", "peak MB", "goal MB");
  double worst = 0;
  for (const auto& s : scripts) {
    const std::string text = Of(s.line);
    const std::size_t before = heap_count::Live();
    heap_count::ResetPeak();
    std::string error;
    {
      pukonbo::Script script;
      pukonbo::ReadText(text, script, error);
    }
    const double peak = double(heap_count::Peak() - before) / kMB;
    worst = peak > worst ? peak : worst;
    std::printf("%-30s %12.1f %10d%s\n", s.what, peak, 64, error.empty() ? "" : "  (refused)");
  }
  std::printf("%-30s %12.1f %10d\n", "worst", worst, 64);
  return 0;
}
