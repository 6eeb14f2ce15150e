// pukonbo-replay run on a script held in memory, for the tests.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "platform/headless/replay_tool.h"
#include "tests/script_text.h"

namespace pukonbo {

struct Outcome {
  int status;
  std::string out, err;
};

// pukonbo-replay on script, read as it comes.
inline Outcome Replay(std::string_view script) {
  TextSource in(script);
  std::ostringstream out, err;
  const int status = RunReplay(in, out, err);
  return {status, out.str(), err.str()};
}

inline int Lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace pukonbo
