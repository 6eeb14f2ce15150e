/*
 * Reads a replay script whole into memory, keeps only the commands that do something, then plays
 * them back one tick at a time. Load must run first. BeforeTick then runs commands until a tick
 * command gives it a count, and uses up one tick of that count per call.
 */
#include "platform/sdl/playback.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace pukonbo {

bool Playback::Load(const std::string& path, std::string& error) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file) {
    char chunk[4096];
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, n);
  }
  if (!file || std::ferror(file)) {  // a directory opens, then fails to read
    error = "cannot read " + path + ": " + std::strerror(errno);
    if (file) std::fclose(file);
    return false;
  }
  std::fclose(file);
  std::istringstream lines(text);
  std::string line, reason;
  long long number = 0;
  // Every line is counted, including those that yield kNothing, so an error names the script's own
  // line.
  while (std::getline(lines, line)) {
    ++number;
    Command command;
    if (!ReadCommand(line, command, reason)) {
      error = path + ": line " + std::to_string(number) + ": " + reason;
      return false;
    }
    if (command.kind != Command::Kind::kNothing) commands_.push_back(std::move(command));
  }
  return true;
}

bool Playback::BeforeTick(Form& form, ScriptedDraws& draws) {
  // A tick command of 0 leaves ticks_left_ at 0, so the loop reads on. After "tick 3", the next
  // three calls return true without reading a command.
  while (ticks_left_ == 0) {
    if (next_ == commands_.size()) return false;
    const Command& c = commands_[next_++];
    switch (c.kind) {
      case Command::Kind::kDraws:
        for (double r : c.draws) draws.Queue(r);
        break;
      case Command::Kind::kSeed:
        draws.Seed(static_cast<std::uint32_t>(c.number));
        break;
      case Command::Kind::kDown:
        form.Form_KeyDown(static_cast<int>(c.number), c.shift);
        break;
      case Command::Kind::kUp:
        form.Form_KeyUp(static_cast<int>(c.number), c.shift);
        break;
      case Command::Kind::kTick:
        ticks_left_ = c.number;
        break;
      default:  // state and trace print nothing in the window
        break;
    }
  }
  --ticks_left_;
  return true;
}

}  // namespace pukonbo
