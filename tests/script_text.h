// A script held in memory, for the tests and the fuzzer: the bytes of a
// string as a ByteSource, read by the one reader.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "replay/script.h"

namespace pukonbo {

// A given text (held by the caller), then the end.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::size_t Read(char* to, std::size_t n) override {
    n = std::min(n, text_.size());
    std::copy_n(text_.data(), n, to);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
};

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
