// A recording's file on Linux, the BSDs and every other POSIX system (the
// page's build compiles it too, and never calls it). A new recording is made
// beside the old one under a short hidden name, with the old one's mode
// before its first byte, and renamed over it while it stays open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file/recording_file.h"

namespace pukonbo {
namespace {

namespace fs = std::filesystem;

constexpr int kFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;

bool Digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether folder (resolved) lists a process's open descriptors by number:
// /proc/PID/fd or /proc/PID/task/TID/fd on Linux, /dev/fd where it is a
// file system of its own (the BSDs; on Linux it leads into /proc). ours:
// this process's own.
bool DescriptorFolder(std::string_view folder, bool& ours) {
  if (folder == "/dev/fd") {
    ours = true;
    return true;
  }
  if (!folder.starts_with("/proc/") || !folder.ends_with("/fd")) return false;
  std::string_view rest = folder.substr(6, folder.size() - 9);
  const std::string_view pid = rest.substr(0, rest.find('/'));
  rest.remove_prefix(pid.size());
  if (!Digits(pid)) return false;
  if (!rest.empty() && !(rest.starts_with("/task/") && Digits(rest.substr(6)))) return false;
  ours = std::string(pid) == std::to_string(getpid());
  return true;
}

// A new file in target's folder: ".pukonbo-" and six letters, short enough
// that any name the folder takes for the recording leaves room for it, and
// never an existing file (O_EXCL: not even a link someone left there).
int MakeBeside(const std::string& target, mode_t mode, std::string& name) {
  const std::string::size_type slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long x = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(now.tv_sec) << 30) ^
                           (static_cast<unsigned long long>(getpid()) << 12) ^
                           (++serial * 2654435761ULL);
    char tail[7] = {};
    for (int i = 0; i < 6; ++i, x >>= 5) tail[i] = "0123456789abcdefghijklmnopqrstuv"[x & 31];
    name = folder + ".pukonbo-" + tail;
    const int fd = open(name.c_str(), kFlags | O_CREAT | O_EXCL, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

int RecordingFile::Check(const std::string& path) {
  path_ = path;
  way_ = Way::kReplace;
  exists_ = false;
  // The file the name leads to through its links: the new recording takes
  // that file's place, so the links go on to it. A link into a folder of
  // descriptors names a file already open (/dev/stdout, /dev/fd/1), which is
  // written into, not replaced.
  fs::path at = path;
  bool elsewhere = false;  // another process's descriptor
  std::error_code ec;
  for (int hop = 0;; ++hop) {
    const fs::path folder = at.has_parent_path() ? at.parent_path() : fs::path(".");
    bool ours = false;
    const fs::path resolved = fs::canonical(folder, ec);
    if (!ec && DescriptorFolder(resolved.native(), ours)) {
      if (!ours) {
        elsewhere = true;
        break;
      }
      const std::string number = at.filename().native();
      if (!Digits(number) || number.size() > 9) return ENOENT;
      descriptor_ = std::atoi(number.c_str());
      const int flags = fcntl(descriptor_, F_GETFL);
      if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return EBADF;
      way_ = Way::kDescriptor;
      return 0;
    }
    if (hop == 40 || !fs::is_symlink(fs::symlink_status(at, ec))) break;
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) break;
    at = next.is_absolute() ? next : folder / next;
  }
  target_ = at.native();
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) {
    if (errno != ENOENT) return errno;
  } else if (S_ISFIFO(named.st_mode)) {
    // Opened only when the game starts, once: a reader waiting at the
    // other end reads one recording, not an empty one first.
    way_ = Way::kInPlace;
    return access(path.c_str(), W_OK) != 0 ? errno : 0;
  } else {
    // It must be ours to write; appending fails where writing would, and
    // changes nothing.
    const int fd = open(path.c_str(), kFlags | O_APPEND);
    if (fd < 0) return errno;
    close(fd);
    struct stat end {};
    const bool own = S_ISREG(named.st_mode) && named.st_nlink == 1 && !elsewhere &&
                     stat(target_.c_str(), &end) == 0 && end.st_dev == named.st_dev &&
                     end.st_ino == named.st_ino;
    if (!own) {
      // A device, a file of several names, another process's descriptor:
      // written as it is, as before.
      way_ = elsewhere ? Way::kAppend : Way::kInPlace;
      return 0;
    }
    exists_ = true;
    mode_ = named.st_mode & 07777;
  }
  // The folder must take the new file beside the old one; where it cannot
  // but the old file can be written, it is written in place.
  std::string probe;
  const int fd = MakeBeside(target_, 0600, probe);
  if (fd < 0) {
    if (!exists_) return errno;
    way_ = Way::kInPlace;
    return 0;
  }
  close(fd);
  unlink(probe.c_str());
  return 0;
}

int RecordingFile::Create() {
  int fd = -1;
  switch (way_) {
    case Way::kDescriptor:
      fd = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
      break;
    case Way::kAppend:
      fd = open(path_.c_str(), kFlags | O_APPEND);
      break;
    case Way::kInPlace:
      fd = open(path_.c_str(), kFlags | O_CREAT | O_TRUNC, 0666);
      break;
    case Way::kReplace:
      // Never wider than the old file's mode, and exactly its mode before
      // the first byte: the umask may have taken bits that chmod gives back
      // (which a file system without modes may refuse; the file then stays
      // narrower).
      fd = MakeBeside(target_, exists_ ? mode_ & 0777 : 0666, temporary_);
      if (fd >= 0 && exists_) fchmod(fd, mode_);
      break;
  }
  if (fd < 0) {
    temporary_.clear();
    return errno;
  }
  handle_ = fd;
  struct stat file {};
  cuttable_ = (way_ == Way::kReplace || way_ == Way::kInPlace) && fstat(fd, &file) == 0 &&
              S_ISREG(file.st_mode);
  return 0;
}

int RecordingFile::Write(const char* data, std::size_t n, std::size_t& done) {
  done = 0;
  if (handle_ < 0) return EBADF;
  while (done < n) {
    const ssize_t wrote = write(static_cast<int>(handle_), data + done, n - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    if (wrote == 0) return EIO;
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

int RecordingFile::Commit() {
  if (temporary_.empty()) return 0;
  const int error = rename(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno;
  if (error != 0) unlink(temporary_.c_str());
  temporary_.clear();
  return error;
}

void RecordingFile::CutTo(std::uintmax_t n) {
  if (handle_ >= 0 && cuttable_) {
    [[maybe_unused]] const int ignored =
        ftruncate(static_cast<int>(handle_), static_cast<off_t>(n));
  }
}

int RecordingFile::Close() {
  int error = 0;
  if (handle_ >= 0 && close(static_cast<int>(handle_)) != 0 && errno != EINTR) error = errno;
  handle_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  return error;
}

}  // namespace pukonbo
