#include "server/name.h"

#include <vector>

namespace pukonbo::server {
namespace {

// The next code point of valid UTF-8 at s[i], or -1.
long Next(const std::string& s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  int more;
  long cp;
  if (b < 0x80) {
    ++i;
    return b;
  } else if (b >= 0xC2 && b < 0xE0) {
    more = 1, cp = b & 0x1F;
  } else if (b >= 0xE0 && b < 0xF0) {
    more = 2, cp = b & 0x0F;
  } else if (b >= 0xF0 && b < 0xF5) {
    more = 3, cp = b & 0x07;
  } else {
    return -1;
  }
  for (int k = 1; k <= more; ++k) {
    if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  static const long kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return -1;
  i += static_cast<std::size_t>(more) + 1;
  return cp;
}

bool Control(long c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

bool Bidirectional(long c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Characters that show nothing, or nothing on their own: a name made of
// them, or hiding them, looks like another.
bool Invisible(long c) {
  return c == 0x00AD || c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
         c == 0x180E || (c >= 0x180B && c <= 0x180F) || (c >= 0x2000 && c <= 0x200D) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0x206A && c <= 0x206F) || c == 0x3000 || c == 0x3164 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
         (c >= 0xFFF0 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE0FFF) || c == 0x00A0 ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 ||
         (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF);
}

}  // namespace

bool CheckName(const std::string& in, std::string& out, std::string& error) {
  std::size_t first = in.find_first_not_of(' ');
  if (first == std::string::npos) {
    error = "the name is empty";
    return false;
  }
  const std::size_t last = in.find_last_not_of(' ');
  const std::string name = in.substr(first, last - first + 1);
  int count = 0;
  for (std::size_t i = 0; i < name.size();) {
    const long c = Next(name, i);
    if (c < 0) {
      error = "the name is not UTF-8";
      return false;
    }
    if (Control(c)) {
      error = "the name holds a control character";
      return false;
    }
    if (Bidirectional(c)) {
      error = "the name holds a bidirectional mark";
      return false;
    }
    if (Invisible(c)) {
      error = "the name holds an invisible character or an odd space";
      return false;
    }
    ++count;
  }
  if (count > 20) {
    error = "the name is longer than 20 characters";
    return false;
  }
  out = name;
  return true;
}

}  // namespace pukonbo::server
