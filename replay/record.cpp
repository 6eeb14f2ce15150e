#include "replay/record.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>

#include "generated/version.h"

namespace pukonbo {
namespace {

// The file's name as UTF-8, whatever the system's code page (on Windows a
// plain std::string would be read as the ANSI code page).
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Ticks per second of play: the most a crash can lose.
constexpr int kFlushEvery = 64;

std::string Reason(const std::string& path) {
  return "cannot write the recording " + path + ": " + std::strerror(errno);
}

}  // namespace

Recorder::~Recorder() {
  std::string ignored;
  if (file_) {
    Close(ignored);
  } else if (created_) {
    std::remove(path_.c_str());
  }
}

bool Recorder::Open(const std::string& path, std::string& error) {
  path_ = path;
  // Appending creates a missing file and fails on a directory, a missing
  // folder or a file we may not write, without touching what is there.
  // Asked the way fopen opens it: on Windows std::filesystem would read a
  // UTF-8 name as another code page, miss the file, and remove it later.
  // When in doubt, it existed: never remove what may not be ours.
  struct stat info;
  const bool existed = stat(path.c_str(), &info) == 0 || errno != ENOENT;
  std::FILE* probe = std::fopen(path.c_str(), "ab");
  if (!probe) {
    error = Reason(path);
    return false;
  }
  std::fclose(probe);
  created_ = !existed;
  return true;
}

bool Recorder::Start(std::string& error) {
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) {
    error = Reason(path_);
    return false;  // a file Open created goes with the recorder
  }
  std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
  lines_.Header();
  Flush();
  if (failure_ == 0) {
    created_ = false;  // the game's own now, kept whatever happens
    return true;
  }
  std::fclose(file_);
  file_ = nullptr;
  errno = failure_;
  error = Reason(path_);
  return false;
}

void RecordingWriter::Header() {
  constexpr char kHeader[] = "# pukonbo " PUKONBO_VERSION
                             ": a recorded game. Play it with pukonbo --play FILE (in the window)\n"
                             "# or pukonbo-replay FILE (the state as JSON Lines).\n";
  sink_.Write(kHeader, sizeof kHeader - 1);
}

void RecordingWriter::Seed(std::uint32_t n) {
  char line[32] = "seed ";
  char* end = std::to_chars(line + 5, line + sizeof line - 1, n).ptr;
  *end++ = '\n';
  WriteTicks();
  sink_.Write(line, end - line);
}

void RecordingWriter::Key(const char* word, int code, int shift) {
  char line[48];
  const std::size_t n = std::strlen(word);
  std::memcpy(line, word, n);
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
  if (pending_ticks_ > 1) {
    *end++ = ' ';
    end = std::to_chars(end, line + sizeof line - 1, pending_ticks_).ptr;
  }
  *end++ = '\n';
  pending_ticks_ = 0;
  sink_.Write(line, end - line);
}

void Recorder::Seed(std::uint32_t n) { lines_.Seed(n); }

void Recorder::Tick() {
  lines_.Tick();
  if (++ticks_since_flush_ >= kFlushEvery) Flush();
}

// After a failed write nothing more is written: a disk that has room again
// must not leave a gap in the middle of the game.
void Recorder::Write(const char* text, std::size_t n) {
  if (!file_ || failure_ != 0) return;
  if (std::fwrite(text, 1, n, file_) != n) Failed();
  written_ += n;
}

void Recorder::Flush() {
  ticks_since_flush_ = 0;
  if (!file_ || failure_ != 0) return;
  lines_.WriteTicks();
  if (std::fflush(file_) != 0) {
    Failed();
  } else {
    saved_ = written_;  // whole lines, all on disk
  }
}

bool Recorder::Close(std::string& error) {
  if (!file_) return true;
  Flush();
  if (std::fclose(file_) != 0) Failed();
  file_ = nullptr;
  if (failure_ == 0) return true;
  // What reached the disk before the failure is kept, cut back to its last
  // whole line so that it still plays.
  std::error_code ignored;
  std::filesystem::resize_file(PathOf(path_), WholeLines(), ignored);
  error = "the recording " + path_ + " is incomplete: " + std::strerror(failure_);
  return false;
}

std::uintmax_t Recorder::WholeLines() const {
  // The disk holds a beginning of what was written, at least saved_ bytes:
  // look back from its end for the last line break past saved_.
  std::error_code error;
  std::uintmax_t end = std::filesystem::file_size(PathOf(path_), error);
  if (error || end <= saved_) return saved_;
  std::FILE* file = std::fopen(path_.c_str(), "rb");
  if (!file) return saved_;
  char chunk[512];
  std::uintmax_t cut = saved_;
  while (end > saved_ && cut == saved_) {
    const std::uintmax_t from = end - std::min<std::uintmax_t>(end - saved_, sizeof chunk);
    if (std::fseek(file, static_cast<long>(from), SEEK_SET) != 0) break;
    const std::size_t n = std::fread(chunk, 1, static_cast<std::size_t>(end - from), file);
    if (n != end - from) break;
    for (std::size_t i = n; i > 0; --i) {
      if (chunk[i - 1] == '\n') {
        cut = from + i;
        break;
      }
    }
    end = from;
  }
  std::fclose(file);
  return cut;
}

void Recorder::Failed() {
  if (failure_ == 0) failure_ = errno != 0 ? errno : EIO;
}

}  // namespace pukonbo
