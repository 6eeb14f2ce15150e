/*
 * Reads or makes a key file of exactly n bytes. ReadSecretFile fills secret and then tries one
 * byte more: an extra byte, a short file or a read error each fail it. KeepSecretFile reads the
 * file when one exists. Otherwise it writes secret under a name holding the process id, syncs it
 * and links it to path. When another process linked first, link fails with EEXIST and that
 * process's secret is read into secret instead.
 */
#include "platform/file/secret_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pukonbo {
namespace {

// Up to n bytes: false only when reading failed.
bool ReadAll(int fd, unsigned char* to, std::size_t n, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t r = read(fd, to + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    // Reads until n bytes or end of file. For n = 32 and a 20-byte file, got is 20 and the call
    // still returns true; the caller rejects the short count.
    if (r == 0 || (got += static_cast<std::size_t>(r)) == n) return true;
  }
}

}  // namespace

bool ReadSecretFile(const std::string& path, unsigned char* secret, std::size_t n,
                    std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read the secret file " + path + ": " + std::strerror(errno);
    return false;
  }
  unsigned char extra;
  std::size_t got = 0, more = 0;
  const bool ok = ReadAll(fd, secret, n, got) && ReadAll(fd, &extra, 1, more);
  close(fd);
  if (!ok || got != n || more != 0) {
    error = "the secret file " + path + " is not a key of " + std::to_string(n) + " bytes";
    return false;
  }
  return true;
}

bool KeepSecretFile(const std::string& path, unsigned char* secret, std::size_t n,
                    std::string& error) {
  if (access(path.c_str(), F_OK) == 0) return ReadSecretFile(path, secret, n, error);
  // Written whole beside it, then linked into place: a second process
  // starting at the same moment reads the one secret, never half of one.
  const std::string temporary = path + ".new." + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot make the secret file " + path + ": " + std::strerror(errno);
    return false;
  }
  // errno is saved before close, which could change it.
  const bool written = write(fd, secret, n) == static_cast<ssize_t>(n) && fsync(fd) == 0;
  const int write_error = errno;
  close(fd);
  if (!written) {
    unlink(temporary.c_str());
    error = "cannot write the secret file " + path + ": " + std::strerror(write_error);
    return false;
  }
  // Unlike rename, link never replaces an existing path, so only the first of several processes
  // puts its key in place.
  const bool linked = link(temporary.c_str(), path.c_str()) == 0;
  const int link_error = errno;
  // The temporary name goes either way; after a link, path keeps the data under its own name.
  unlink(temporary.c_str());
  if (!linked && link_error != EEXIST) {
    error = "cannot make the secret file " + path + ": " + std::strerror(link_error);
    return false;
  }
  return linked || ReadSecretFile(path, secret, n, error);
}

}  // namespace pukonbo
