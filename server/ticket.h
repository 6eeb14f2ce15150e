// Tickets: a seed and the time it was issued, bound by a MAC under the
// deployment's key, so any server process holding the key can check one.
// A ticket is spent by the score stored with it (the scores table holds
// each ticket once), never by a process's memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pukonbo::server {

using Key = std::array<unsigned char, 32>;

// The key in the file at path, made (mode 0600, from the system's random
// source) when there is none: false and words on failure. The key is never
// logged or shown.
bool LoadOrMakeKey(const std::string& path, Key& key, std::string& error);

struct Ticket {
  std::uint32_t seed = 0;
  std::int64_t issued_ms = 0;  // since 1970, UTC
};

// A fresh ticket for a seed from the system's random source.
std::string IssueTicket(const Key& key, std::int64_t now_ms, Ticket& ticket);

enum class TicketCheck { kGood, kForged, kExpired };
// Checks text: kGood and ticket filled in, else why not. Tickets last 24 h.
TicketCheck CheckTicket(const Key& key, const std::string& text, std::int64_t now_ms,
                        Ticket& ticket);

}  // namespace pukonbo::server
