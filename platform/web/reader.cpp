// The page's replay reader, a module of its own that the page loads only
// when a replay is opened: reads a whole file with the one script reader and
// hands back its commands as bytes (commands.h), or why it is no replay.
#include <emscripten/emscripten.h>

#include <string>
#include <string_view>

#include "platform/web/commands.h"
#include "replay/script.h"

namespace {

std::string input, output, error;

// "" and the commands in output, or why the text is not a replay.
std::string Read(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return "not a replay: it holds binary data";
  pukonbo::ScriptReader reader;
  bool ticks = false;
  output.assign(1, pukonbo::commands::kFormat);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    pukonbo::Command c;
    if (!reader.Read(line, c)) return reader.Error();
    if (c.kind == pukonbo::Command::Kind::kNothing) continue;
    ticks = ticks || c.kind == pukonbo::Command::Kind::kTick;
    pukonbo::commands::Put(c, output);
  }
  if (!ticks) return "not a replay: it has no tick to play";
  return "";
}

}  // namespace

extern "C" {

// Room for a file of size bytes, for the page to copy it into.
EMSCRIPTEN_KEEPALIVE char* pk_reader_input(int size) {
  input.assign(static_cast<std::size_t>(size), '\0');
  return input.data();
}

// Reads the file copied in: "" when it is a replay (its commands are then at
// pk_reader_output, pk_reader_output_size bytes), else the reason.
EMSCRIPTEN_KEEPALIVE const char* pk_reader_read() {
  output.clear();
  error = Read(input);
  input = std::string();
  if (!error.empty()) output = std::string();
  return error.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pk_reader_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE int pk_reader_output_size() { return static_cast<int>(output.size()); }

}  // extern "C"
