#include "server/ticket.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pukonbo::server {
namespace {

// seed (4 bytes), issue time in ms (8), a random nonce (8), big-endian,
// then the MAC: two tickets never look alike.
constexpr std::size_t kPayload = 4 + 8 + 8;
constexpr std::size_t kRaw = kPayload + crypto_auth_BYTES;
constexpr std::int64_t kLifetimeMs = 24LL * 60 * 60 * 1000;
static_assert(crypto_auth_KEYBYTES == 32);

void PutBig(unsigned char* at, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) at[i] = static_cast<unsigned char>(v);
}
std::uint64_t GetBig(const unsigned char* at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | at[i];
  return v;
}

bool ReadAll(int fd, unsigned char* to, std::size_t n, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t r = read(fd, to + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0 || (got += static_cast<std::size_t>(r)) == n) return true;
  }
}

bool ReadKey(const std::string& path, Key& key, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read the secret file " + path + ": " + std::strerror(errno);
    return false;
  }
  unsigned char extra;
  std::size_t got = 0, more = 0;
  const bool ok = ReadAll(fd, key.data(), key.size(), got) && ReadAll(fd, &extra, 1, more);
  close(fd);
  if (!ok || got != key.size() || more != 0) {
    error = "the secret file " + path + " is not a key of 32 bytes";
    return false;
  }
  return true;
}

}  // namespace

bool LoadOrMakeKey(const std::string& path, Key& key, std::string& error) {
  if (sodium_init() < 0) {
    error = "libsodium cannot start";
    return false;
  }
  if (access(path.c_str(), F_OK) == 0) return ReadKey(path, key, error);
  // Written whole beside it, then linked into place: a second process
  // starting at the same moment reads the one key, never half of one.
  const std::string temporary = path + ".new." + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot make the secret file " + path + ": " + std::strerror(errno);
    return false;
  }
  randombytes_buf(key.data(), key.size());
  const bool written =
      write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(fd) == 0;
  const int write_error = errno;
  close(fd);
  if (!written) {
    unlink(temporary.c_str());
    error = "cannot write the secret file " + path + ": " + std::strerror(write_error);
    return false;
  }
  const bool linked = link(temporary.c_str(), path.c_str()) == 0;
  const int link_error = errno;
  unlink(temporary.c_str());
  if (!linked && link_error != EEXIST) {
    error = "cannot make the secret file " + path + ": " + std::strerror(link_error);
    return false;
  }
  return linked || ReadKey(path, key, error);
}

std::string IssueTicket(const Key& key, std::int64_t now_ms, Ticket& ticket) {
  ticket.seed = randombytes_random();
  ticket.issued_ms = now_ms;
  unsigned char raw[kRaw];
  PutBig(raw, ticket.seed, 4);
  PutBig(raw + 4, static_cast<std::uint64_t>(now_ms), 8);
  randombytes_buf(raw + 12, 8);
  crypto_auth(raw + kPayload, raw, kPayload, key.data());
  char text[sodium_base64_ENCODED_LEN(kRaw, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, raw, kRaw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return text;
}

TicketCheck CheckTicket(const Key& key, const std::string& text, std::int64_t now_ms,
                        Ticket& ticket) {
  unsigned char raw[kRaw];
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(raw, sizeof raw, text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length != kRaw || end != text.data() + text.size())
    return TicketCheck::kForged;
  if (crypto_auth_verify(raw + kPayload, raw, kPayload, key.data()) != 0)
    return TicketCheck::kForged;
  ticket.seed = static_cast<std::uint32_t>(GetBig(raw, 4));
  ticket.issued_ms = static_cast<std::int64_t>(GetBig(raw + 4, 8));
  if (now_ms - ticket.issued_ms > kLifetimeMs) return TicketCheck::kExpired;
  return TicketCheck::kGood;
}

}  // namespace pukonbo::server
