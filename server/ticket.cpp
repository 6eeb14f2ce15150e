/*
 * Makes and checks tickets. IssueTicket packs a random seed, the issue time and a random nonce
 * into 20 big-endian bytes, appends libsodium's MAC of them under the key and returns the 52 bytes
 * as unpadded URL-safe base64. CheckTicket reverses each step, refusing on the MAC before reading
 * any field and then on age.
 */
#include "server/ticket.h"

#include <sodium.h>

#include "platform/file/secret_file.h"

namespace pukonbo::server {
namespace {

// seed (4 bytes), issue time in ms (8), a random nonce (8), big-endian,
// then the MAC: two tickets never look alike.
constexpr std::size_t kPayload = 4 + 8 + 8;
constexpr std::size_t kRaw = kPayload + crypto_auth_BYTES;
// 24 h in milliseconds: 86,400,000.
constexpr std::int64_t kLifetimeMs = 24LL * 60 * 60 * 1000;
static_assert(crypto_auth_KEYBYTES == 32);

// Most significant byte first: PutBig(at, 0x0102, 2) writes 0x01 then 0x02, and GetBig reads it
// back.
void PutBig(unsigned char* at, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) at[i] = static_cast<unsigned char>(v);
}
std::uint64_t GetBig(const unsigned char* at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | at[i];
  return v;
}

}  // namespace

bool LoadOrMakeKey(const std::string& path, Key& key, std::string& error) {
  if (sodium_init() < 0) {
    error = "libsodium cannot start";
    return false;
  }
  // A fresh key, kept only when the file has none yet.
  randombytes_buf(key.data(), key.size());
  return KeepSecretFile(path, key.data(), key.size(), error);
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
  // The text must decode to exactly 52 bytes with nothing left over; any extra character, or a
  // shorter text, counts as forged.
  if (sodium_base642bin(raw, sizeof raw, text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length != kRaw || end != text.data() + text.size())
    return TicketCheck::kForged;
  if (crypto_auth_verify(raw + kPayload, raw, kPayload, key.data()) != 0)
    return TicketCheck::kForged;
  ticket.seed = static_cast<std::uint32_t>(GetBig(raw, 4));
  ticket.issued_ms = static_cast<std::int64_t>(GetBig(raw + 4, 8));
  // An age of exactly 86,400,000 ms still passes; one more millisecond makes it expired.
  if (now_ms - ticket.issued_ms > kLifetimeMs) return TicketCheck::kExpired;
  return TicketCheck::kGood;
}

}  // namespace pukonbo::server
