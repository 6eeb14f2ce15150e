// Fuzzes the one script reader (ScriptInput), as pukonbo-replay streams it
// and as --play and the page hold a script whole (ReadScript): whatever the
// bytes, RunReplay gives either its output (status 0) or one "line N: ..."
// or binary-data error (status 2) that ReadScript gives too; never a
// crash, a hang or memory without bound. Anything else aborts, which the
// fuzzer reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/headless/replay_tool.h"
#include "tests/script_text.h"

namespace {

// Ticks per input at most. The reader accepts "tick 2147483647", which runs
// for minutes by design; such inputs are skipped, not cut short, so the tool
// is fuzzed exactly as it stands.
constexpr std::uint64_t kMaxTicks = 4096;

void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// The ticks a script asks for, read the way the tool splits lines and words;
// a count that the tool would refuse counts as nothing.
std::uint64_t TicksAskedFor(std::string_view script) {
  std::uint64_t total = 0;
  // The reader skips a byte-order mark before the first line.
  if (script.starts_with("\xef\xbb\xbf")) script.remove_prefix(3);
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    auto word = [&line]() {
      const std::size_t start = line.find_first_not_of(" \t");
      if (start == std::string_view::npos) return line = std::string_view();
      line.remove_prefix(start);
      const std::size_t stop = std::min(line.find_first_of(" \t"), line.size());
      std::string_view w = line.substr(0, stop);
      line.remove_prefix(stop);
      return w;
    };
    if (word() != "tick") continue;
    std::string_view count = word();
    if (!count.empty() && count.back() == '\r' && word().empty()) count.remove_suffix(1);
    if (count.empty()) {
      total += 1;
      continue;
    }
    std::uint64_t n = 0;
    for (char c : count) {
      if (c < '0' || c > '9') {
        n = 0;
        break;
      }
      n = std::min<std::uint64_t>(n * 10 + (c - '0'), std::uint64_t{1} << 40);
    }
    if (n <= 2147483647) total += n;
  }
  return total;
}

// Checks each output line as it is written, keeping only the current one.
class LineCheck : public std::streambuf {
 public:
  std::size_t lines = 0;
  bool Partial() const { return !line_.empty(); }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) Put(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) Put(s[i]);
    return n;
  }

 private:
  void Put(char c) {
    if (c != '\n') {
      if (line_.size() > 65536) Fail("an output line without end", line_.substr(0, 200));
      line_ += c;
      return;
    }
    if (line_.size() < 2 || line_.front() != '{' || line_.back() != '}')
      Fail("an output line that is not a JSON object", line_);
    line_.clear();
    ++lines;
  }
  std::string line_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  if (TicksAskedFor(script) > kMaxTicks) return 0;

  pukonbo::TextSource in(script);
  LineCheck out_lines;
  std::ostream out(&out_lines);
  std::ostringstream err;
  const int status = pukonbo::RunReplay(in, out, err);
  const std::string message = err.str();
  if (out_lines.Partial()) Fail("output ends inside a line", "");

  if (status == 0) {
    if (!message.empty()) Fail("status 0 with an error", message);
    return 0;
  }
  // The reader holding the script whole (--play, the page) refuses it in the
  // same words. (A script the tool plays may still be refused whole: after
  // its game is over, or without a tick.)
  pukonbo::Script held;
  std::string held_error;
  pukonbo::ReadText(script, held, held_error);
  if (status != 2) Fail("a status that is neither 0 nor 2", std::to_string(status));
  const std::string named = message.rfind("line ", 0) == 0 ? "" : "pukonbo-replay: ";
  if (message != named + held_error + "\n") Fail("ReadScript refuses it otherwise", held_error);
  if (message == "pukonbo-replay: not a replay: it holds binary data\n") return 0;
  // One line: "line N: reason", N a line of the script.
  const std::size_t colon = message.find(": ");
  if (message.rfind("line ", 0) != 0 || colon == std::string::npos || colon + 2 >= message.size() ||
      message.back() != '\n' || message.find('\n') != message.size() - 1)
    Fail("an error that is not one line N: ...", message);
  const std::string number = message.substr(5, colon - 5);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
      number[0] == '0')
    Fail("an error without its line number", message);
  std::size_t script_lines = 0;
  for (char c : script) script_lines += c == '\n';
  if (!script.empty() && script.back() != '\n') ++script_lines;
  if (std::stoull(number) > script_lines) Fail("an error past the last line", message);
  return 0;
}
