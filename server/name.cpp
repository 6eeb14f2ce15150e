/*
 * Checks a submitted name and hands back its trimmed form: spaces at both ends are cut, then the
 * rest is walked one UTF-8 character at a time through NextCharacter. The first control,
 * bidirectional mark or invisible character refuses the name with words, and only a name that
 * passes is counted against the limit of 20.
 */
#include "server/name.h"

#include <string_view>

#include "server/verify.h"

namespace pukonbo::server {
namespace {

// C0 controls below 0x20, plus DEL and the C1 range from 0x7F up to 0x9F.
bool Control(long c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

bool Bidirectional(long c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Characters that show nothing, or nothing on their own: a name made of
// them, or hiding them, looks like another.
bool Invisible(long c) {
  // The test (c & 0xFFFE) == 0xFFFE catches the last two code points of every plane: 0x1FFFF &
  // 0xFFFE is 0xFFFE.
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
  // Only the space character is trimmed, so an empty name or one of spaces alone is refused here,
  // while a tab is refused later as a control.
  std::size_t first = in.find_first_not_of(' ');
  if (first == std::string::npos) {
    error = "the name is empty";
    return false;
  }
  const std::size_t last = in.find_last_not_of(' ');
  const std::string name = in.substr(first, last - first + 1);
  int count = 0;
  for (std::size_t i = 0; i < name.size();) {
    char32_t character;
    const std::size_t length = NextCharacter(std::string_view(name).substr(i), character);
    if (length == 0) {
      error = "the name is not UTF-8";
      return false;
    }
    i += length;
    const long c = static_cast<long>(character);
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
  // Counts characters, not bytes: 20 three-byte characters, 60 bytes in all, still pass.
  if (count > 20) {
    error = "the name is longer than 20 characters";
    return false;
  }
  out = name;
  return true;
}

}  // namespace pukonbo::server
