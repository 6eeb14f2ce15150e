// A script's commands as bytes: what the reader module (reader.cpp, loaded
// only when a replay is opened) hands the game module (replays.cpp), so the
// page's first load carries no script reader. A format byte comes first;
// then each command is its kind, then its number (seed, keys, ticks) as
// 7-bit groups, a key's shift, and a draws line's count and doubles.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "replay/script.h"

namespace pukonbo::commands {

// A reader from another build (a page updated while open) is refused.
constexpr char kFormat = 1;

inline void PutNumber(std::uint64_t n, std::string& out) {
  for (; n >= 0x80; n >>= 7) out.push_back(static_cast<char>((n & 0x7f) | 0x80));
  out.push_back(static_cast<char>(n));
}

inline void Put(const Command& c, std::string& out) {
  out.push_back(static_cast<char>(c.kind));
  switch (c.kind) {
    case Command::Kind::kDraws:
      PutNumber(c.draws.size(), out);
      for (const double r : c.draws) {
        char bytes[sizeof r];
        std::memcpy(bytes, &r, sizeof r);
        out.append(bytes, sizeof bytes);
      }
      break;
    case Command::Kind::kDown:
    case Command::Kind::kUp:
      PutNumber(c.number, out);
      out.push_back(static_cast<char>(c.shift));
      break;
    case Command::Kind::kSeed:
    case Command::Kind::kTick:
      PutNumber(c.number, out);
      break;
    default:
      break;
  }
}

// Reads the commands one by one.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  // The next command: false at the end, or on bytes that are no command
  // (then Bad() says so).
  bool Next(Command& c) {
    c = Command();
    if (at_ >= bytes_.size()) return false;
    if (Take(c)) return true;
    bad_ = true;
    at_ = bytes_.size();
    return false;
  }
  bool Bad() const { return bad_; }

 private:
  bool Take(Command& c) {
    const int kind = static_cast<unsigned char>(bytes_[at_++]);
    if (kind > static_cast<int>(Command::Kind::kTraceOff)) return false;
    c.kind = static_cast<Command::Kind>(kind);
    switch (c.kind) {
      case Command::Kind::kDraws: {
        std::uint64_t count = 0;
        if (!Number(count) || count > (bytes_.size() - at_) / sizeof(double)) return false;
        c.draws.resize(count);
        std::memcpy(c.draws.data(), bytes_.data() + at_, count * sizeof(double));
        at_ += count * sizeof(double);
        return true;
      }
      case Command::Kind::kDown:
      case Command::Kind::kUp:
        if (!Number(c.number) || at_ >= bytes_.size()) return false;
        c.shift = static_cast<unsigned char>(bytes_[at_++]);
        return true;
      case Command::Kind::kSeed:
      case Command::Kind::kTick:
        return Number(c.number);
      default:
        return true;
    }
  }

  bool Number(std::uint64_t& n) {
    n = 0;
    for (int shift = 0; shift < 64 && at_ < bytes_.size(); shift += 7) {
      const auto b = static_cast<unsigned char>(bytes_[at_++]);
      n |= std::uint64_t{b & 0x7fu} << shift;
      if (b < 0x80) return true;
    }
    return false;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

}  // namespace pukonbo::commands
