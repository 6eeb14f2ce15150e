#include "replay/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "generated/version.h"
#include "replay/text.h"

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
  return "cannot write the recording " + Printable(path) + ": " + std::strerror(errno);
}

}  // namespace

Recorder::~Recorder() {
  std::string ignored;
  if (file_) Close(ignored);
}

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// Where a new recording is made before it takes the old one's place: beside
// it, so that the rename stays on one file system, hidden, and never an
// existing file (O_EXCL: not even a link someone left there).
std::FILE* CreateBeside(const fs::path& target, std::string& temporary) {
#ifdef S_IRGRP
  constexpr int kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
#else
  constexpr int kNewFileMode = S_IREAD | S_IWRITE;  // all there is on Windows
#endif
  int flags = O_WRONLY | O_CREAT | O_EXCL;
#ifdef O_BINARY
  flags |= O_BINARY;
#endif
  static unsigned serial = 0;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tail[48];
    std::snprintf(tail, sizeof tail, ".%lx%x", static_cast<unsigned long>(now & 0xffffffff),
                  ++serial);
    const fs::path name = target.parent_path() / ("." + Utf8(target.filename()) + tail + ".tmp");
    temporary = Utf8(name);
    const int fd = open(temporary.c_str(), flags, kNewFileMode);
    if (fd >= 0) {
      if (std::FILE* file = fdopen(fd, "wb")) return file;
      close(fd);
      std::remove(temporary.c_str());
      return nullptr;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

bool Recorder::Open(const std::string& path, std::string& error) {
  path_ = path;
  replace_ = false;
  std::error_code ec;
  const fs::file_status named = fs::status(PathOf(path), ec);
  // The file the name leads to through its symbolic links: the new
  // recording takes that file's place, so the links go on to it. Links
  // into /proc name an open file (/dev/stdout), not a place in a folder.
  fs::path target = PathOf(path);
  bool through_proc = false;
  for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++hop) {
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
    through_proc = through_proc || Utf8(target).starts_with("/proc/");
  }
  if (target.parent_path().empty()) target = "." / target;
  if (fs::is_regular_file(named) && !through_proc && fs::equivalent(PathOf(path), target, ec) &&
      fs::hard_link_count(target, ec) == 1) {
    // An existing recording: it must be ours to write, and is replaced
    // whole once the game has started.
    std::FILE* probe = std::fopen(path.c_str(), "ab");
    if (!probe) {
      error = Reason(path);
      return false;
    }
    std::fclose(probe);
    mode_ = named.permissions();
    replace_ = true;
  } else if (named.type() == fs::file_type::not_found) {
    replace_ = true;
  } else if (fs::is_fifo(named)) {
    // Opened only when the game starts, once: a reader waiting at the
    // other end reads one recording, not an empty one first.
    if (access(path.c_str(), W_OK) != 0) {
      error = Reason(path);
      return false;
    }
    return true;
  } else {
    // A device, a directory, a file of several names (kept in place as
    // before): appending fails where writing would, and changes nothing.
    std::FILE* probe = std::fopen(path.c_str(), "ab");
    if (!probe) {
      error = Reason(path);
      return false;
    }
    std::fclose(probe);
    return true;
  }
  // The folder must take the new file beside the old one; where it cannot
  // but the old file can be written, it is written in place, as before.
  std::string temporary;
  std::FILE* probe = CreateBeside(target, temporary);
  if (!probe) {
    const int reason = errno;
    if (named.type() != fs::file_type::not_found) {
      replace_ = false;
      return true;
    }
    errno = reason;
    error = Reason(path);
    return false;
  }
  std::fclose(probe);
  std::remove(temporary.c_str());
  target_ = target;
  return true;
}

bool Recorder::Start(std::string& error) {
  std::string temporary;
  file_ = replace_ ? CreateBeside(target_, temporary) : std::fopen(path_.c_str(), "wb");
  if (!file_) {
    error = Reason(path_);
    return false;
  }
  std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
  lines_.Header();
  Flush();
  if (replace_) {
    // Written: the old recording gives way. Closed for the rename (Windows
    // renames no open file), then opened again at its end.
    if (std::fclose(file_) != 0) Failed();
    file_ = nullptr;
    std::error_code ec;
    if (failure_ == 0 && mode_ != fs::perms::unknown) fs::permissions(PathOf(temporary), mode_, ec);
    if (failure_ == 0) {
      fs::rename(PathOf(temporary), target_, ec);
      if (ec) Failed(ec.default_error_condition().value());
    }
    if (failure_ != 0) {
      std::remove(temporary.c_str());
    } else if ((file_ = std::fopen(Utf8(target_).c_str(), "ab"))) {
      std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
    } else {
      Failed();
    }
  }
  if (failure_ == 0) return true;
  if (file_) std::fclose(file_);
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
  error = "the recording " + Printable(path_) + " is incomplete: " + std::strerror(failure_);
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

void Recorder::Failed(int error) {
  if (failure_ == 0) failure_ = error != 0 ? error : EIO;
}

}  // namespace pukonbo
