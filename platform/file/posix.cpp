// A recording's file on Linux, the BSDs and every other POSIX system (the
// page's build compiles it too, and never calls it). A new recording is made
// beside the old one under a short hidden name, with the old one's owner,
// group, extended attributes and mode before its first byte, and renamed
// over it while it stays open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

#if defined(__linux__)
// An extended attribute's names (a list) or value, of the file at path or,
// where path is null, of the open fd; 0 or errno. A file system without
// extended attributes has none.
template <typename Get>
int Attribute(Get get, std::string& out) {
  for (;;) {
    ssize_t n = get(nullptr, 0);
    if (n < 0) return errno == ENOTSUP ? (out.clear(), 0) : errno;
    out.resize(static_cast<std::size_t>(n));
    n = get(out.data(), out.size());
    if (n >= 0) {
      out.resize(static_cast<std::size_t>(n));
      return 0;
    }
    if (errno != ERANGE) return errno;  // ERANGE: it grew meanwhile
  }
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    names.push_back(list.substr(at, end - at));
    at = end == std::string::npos ? list.size() : end + 1;
  }
  return names;
}

// The new file (fd) gets exactly the extended attributes of the old one at
// path: its POSIX ACL (system.posix_acl_access), user.* and the rest. A
// default ACL of the folder may have given it one the old file lacks.
int CopyAttributes(const std::string& path, int fd) {
  std::string list, ours;
  if (int e = Attribute([&](char* to, size_t n) { return listxattr(path.c_str(), to, n); }, list))
    return e;
  if (int e = Attribute([&](char* to, size_t n) { return flistxattr(fd, to, n); }, ours)) return e;
  const std::vector<std::string> names = Split(list);
  for (const std::string& name : names) {
    std::string value, had;
    if (int e = Attribute(
            [&](char* to, size_t n) { return getxattr(path.c_str(), name.c_str(), to, n); }, value))
      return e;
    // Already so (a security label the system gave it): nothing to ask for.
    if (Attribute([&](char* to, size_t n) { return fgetxattr(fd, name.c_str(), to, n); }, had) ==
            0 &&
        had == value)
      continue;
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
  }
  for (const std::string& name : Split(ours)) {
    bool kept = false;
    for (const std::string& old : names) kept = kept || old == name;
    if (!kept && fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) return errno;
  }
  return 0;
}
#else
int CopyAttributes(const std::string&, int) { return 0; }
#endif

// The new file (fd) takes on what the old one at path had besides its
// bytes: owner and group, then extended attributes, then the mode (which
// chown may narrow and an ACL sets with it). 0, or why it cannot: not
// allowed to give the file away or to set an attribute.
int Dress(int fd, const std::string& path, uid_t owner, gid_t group, mode_t mode) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return errno;
  const uid_t to_owner = now.st_uid == owner ? static_cast<uid_t>(-1) : owner;
  const gid_t to_group = now.st_gid == group ? static_cast<gid_t>(-1) : group;
  if ((to_owner != static_cast<uid_t>(-1) || to_group != static_cast<gid_t>(-1)) &&
      fchown(fd, to_owner, to_group) != 0)
    return errno;
  if (const int e = CopyAttributes(path, fd)) return e;
  // A file system without modes may refuse; the file then stays narrower.
  fchmod(fd, mode);
  return 0;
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
    owner_ = named.st_uid;
    group_ = named.st_gid;
  }
  // The folder must take the new file beside the old one, and the new file
  // everything the old one has, tried on a probe; where either cannot be,
  // but the old file can be written, it is written in place. This covers
  // someone else's file in a sticky folder (/tmp), whose rename would fail
  // mid-game: the runner, not its owner (nor root), cannot give the new file
  // its owner either.
  std::string probe;
  const int fd = MakeBeside(target_, 0600, probe);
  if (fd < 0) {
    if (!exists_) return errno;
    way_ = Way::kInPlace;
    return 0;
  }
  const bool dressed = !exists_ || Dress(fd, target_, owner_, group_, mode_) == 0;
  close(fd);
  unlink(probe.c_str());
  if (!dressed) way_ = Way::kInPlace;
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
      // Not created where it is (O_CREAT): in a sticky folder Linux may
      // refuse that for someone else's file, which opens without it
      // (protected_regular, protected_fifos).
      fd = open(path_.c_str(), kFlags | O_TRUNC);
      if (fd < 0 && errno == ENOENT) fd = open(path_.c_str(), kFlags | O_CREAT | O_TRUNC, 0666);
      break;
    case Way::kReplace:
      // Never wider than the old file's mode, and everything the old file
      // has before the first byte: the umask may have taken bits that chmod
      // gives back. Where that fails now though it did not when checked, the
      // old file is written in place.
      fd = MakeBeside(target_, exists_ ? mode_ & 0777 : 0666, temporary_);
      if (fd >= 0 && exists_ && Dress(fd, target_, owner_, group_, mode_) != 0) {
        close(fd);
        unlink(temporary_.c_str());
        temporary_.clear();
        way_ = Way::kInPlace;
        return Create();
      }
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
