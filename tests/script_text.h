// A script held in memory, for the tests and the fuzzer: the bytes of a
// string as a ByteSource, read by the one reader.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "replay/script.h"

namespace pukonbo {

using TextSource = TextBytes;

// ReadScript from text.
inline bool ReadText(std::string_view text, Script& script, std::string& error) {
  TextSource source(text);
  return ReadScript(source, script, error);
}

// Every command script holds, taken out in order.
inline std::vector<Command> TakeAll(Script& script) {
  std::vector<Command> commands;
  for (Command c; script.Take(c);) commands.push_back(c);
  return commands;
}

}  // namespace pukonbo
