/*
 * Reads a script from a file. Each OS gets small open, read and close wrappers, and FileBytes
 * passes their bytes to ReadScript. LoadScript opens the path and refuses an oversized regular
 * file before any read. It turns an open, read or parse failure into one message. A read error is
 * kept inside FileBytes and checked only after ReadScript returns.
 */
#include "platform/file/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/i18n.h"
#include "replay/text.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace pukonbo {
namespace {

#ifdef _WIN32
int ReadSome(int fd, char* to, std::size_t n) {
  // _read takes an unsigned count, so each call asks for at most 2^30 bytes; a larger request just
  // returns less.
  return _read(fd, to, static_cast<unsigned>(n > 1u << 30 ? 1u << 30 : n));
}
int OpenToRead(const char* path) { return _open(path, _O_RDONLY | _O_BINARY); }
int CloseFile(int fd) { return _close(fd); }
#else
ssize_t ReadSome(int fd, char* to, std::size_t n) { return read(fd, to, n); }
int OpenToRead(const char* path) { return open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC); }
int CloseFile(int fd) { return close(fd); }
#endif

}  // namespace

std::size_t FileBytes::Read(char* to, std::size_t n) {
  if (error_ != 0) return 0;
  for (;;) {
    const auto got = ReadSome(fd_, to, n);
    // Zero means end of file. A read cut short by a signal is retried; any other error is kept,
    // and every later call returns 0, which the reader sees as an end.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    error_ = errno;
    return 0;
  }
}

// Only regular files are judged by size: pipes, devices and a failed fstat pass, since their
// length shows only by reading.
bool LargerThanAScript(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) == S_IFREG &&
         static_cast<std::uintmax_t>(info.st_size) > kLargestScript;
}

bool LoadScript(const std::string& path, Script& script, std::string& error) {
  // UTF-8 names on Windows: the game's manifest makes narrow strings UTF-8.
  const int fd = OpenToRead(path.c_str());
  if (fd < 0) {
    // Windows refuses to open a folder as "Permission denied": a folder is
    // named as one on every system.
    const int open_error = errno;
    std::error_code ignored;
    const std::filesystem::path name(reinterpret_cast<const char8_t*>(path.c_str()));
    const int reason = std::filesystem::is_directory(name, ignored) ? EISDIR : open_error;
    error = Tr("cannot read %s: %s", {Printable(path), std::strerror(reason)});
    return false;
  }
  // Refused before anything is read, as the page refuses it.
  if (LargerThanAScript(fd)) {
    CloseFile(fd);
    error = Printable(path) + ": " + Tr(ScriptLines::kTooLarge);
    return false;
  }
  FileBytes bytes(fd);
  std::string reason;
  const bool good = ReadScript(bytes, script, reason);
  CloseFile(fd);
  // The read error is checked first, so the system's reason is reported rather than the reader's
  // complaint about input that stopped short.
  if (bytes.Error() != 0) {
    error = Tr("cannot read %s: %s", {Printable(path), std::strerror(bytes.Error())});
  } else if (!good) {
    error = Printable(path) + ": " + reason;
  } else {
    return true;
  }
  // On any failure script is emptied, so nothing half-read is left to play.
  script = Script();
  return false;
}

}  // namespace pukonbo
