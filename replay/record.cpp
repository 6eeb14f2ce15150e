/*
 * Formats each recording line in a stack buffer and hands it to the sink whole. Tick only counts;
 * WriteTicks turns the pending run into one line, and Seed and Key call it before writing their
 * own line. That keeps ticks in order with the keys around them.
 */
#include "replay/record.h"

#include <charconv>
#include <cstring>

#include "generated/version.h"

namespace pukonbo {

void RecordingWriter::Header() {
  constexpr char kHeader[] = "# pukonbo " PUKONBO_VERSION
                             ": a recorded game. Play it with pukonbo --play FILE (in the window)\n"
                             "# or pukonbo-replay FILE (the state as JSON Lines).\n";
  sink_.Write(kHeader, sizeof kHeader - 1);
}

void RecordingWriter::Seed(std::uint32_t n) {
  char line[32] = "seed ";
  // to_chars stops one byte short of the buffer's end, so the newline always fits: "seed " and at
  // most ten digits use 15 of the 32 bytes.
  char* end = std::to_chars(line + 5, line + sizeof line - 1, n).ptr;
  *end++ = '\n';
  WriteTicks();
  sink_.Write(line, end - line);
}

void RecordingWriter::Key(const char* word, int code, int shift) {
  char line[48];
  const std::size_t n = std::strlen(word);
  std::memcpy(line, word, n);
  // The limits 40 and 46 keep room after the code for a space, a shift digit and the newline.
  char* end = std::to_chars(line + n, line + 40, code).ptr;
  if (shift != 0) {
    *end++ = ' ';
    end = std::to_chars(end, line + 46, shift).ptr;
  }
  *end++ = '\n';
  WriteTicks();
  sink_.Write(line, end - line);
}

void RecordingWriter::WriteTicks() {
  if (pending_ticks_ == 0) return;
  char line[32] = "tick";
  char* end = line + 4;
  // One pending tick is written as a bare "tick", which the reader takes as one; five give "tick
  // 5".
  if (pending_ticks_ > 1) {
    *end++ = ' ';
    end = std::to_chars(end, line + sizeof line - 1, pending_ticks_).ptr;
  }
  *end++ = '\n';
  pending_ticks_ = 0;
  sink_.Write(line, end - line);
}

}  // namespace pukonbo
