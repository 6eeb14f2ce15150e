/*
 * Decodes UTF-8 one character at a time, tells which characters act on a terminal, and builds an
 * escaped, length-capped copy of outside text from them. DecodeUtf8 is the one decoder: Printable
 * walks the text with it and escapes each byte it refuses or each character Steers flags. It cuts
 * only between whole characters.
 */
#include "replay/text.h"

namespace pukonbo {

std::size_t DecodeUtf8(std::string_view s, char32_t& c) {
  if (s.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t n = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  // Leads 0xc0 and 0xc1 fall to the refusal below, since they could only start an overlong
  // two-byte form; leads from 0xf5 up would pass U+10FFFF.
  if (lead >= 0xc2 && lead <= 0xdf) {
    n = 2, c = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    n = 3, c = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    n = 4, c = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    c = c << 6 | (byte(i) & 0x3f);
  }
  // E0 80 80, for one, decodes to 0, below 0x800, so this overlong three-byte form is refused.
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10ffff))) return 0;
  if (c >= 0xd800 && c <= 0xdfff) return 0;
  return n;
}

bool Steers(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
         (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}

std::string Printable(std::string_view text, std::size_t longest) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    const std::size_t n = DecodeUtf8(text.substr(i), c);
    // An undecodable byte is taken alone, so it is escaped as one \xNN and decoding resumes at the
    // next byte.
    const std::size_t length = n ? n : 1;
    // longest counts input bytes, not the escaped output, which can be up to four times longer.
    if (i + length > longest) break;
    if (n == 0 || Steers(c)) {
      for (std::size_t k = i; k < i + length; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[k]);
        shown += "\\x";
        shown += kHex[b >> 4];
        shown += kHex[b & 15];
      }
    } else if (c == '\\') {
      shown += "\\\\";
    } else {
      shown.append(text.substr(i, n));
    }
    i += length;
  }
  if (i < text.size()) shown += "...";
  return shown;
}

}  // namespace pukonbo
