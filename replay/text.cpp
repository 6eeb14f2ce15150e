#include "replay/text.h"

namespace pukonbo {
namespace {

// The length of the valid UTF-8 character at the start of s, or 0.
std::size_t CharacterLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t n = 0;
  char32_t c = 0;
  if (lead < 0x80) return 1;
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
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10ffff))) return 0;
  if (c >= 0xd800 && c <= 0xdfff) return 0;
  return n;
}

// A valid character that is no glyph but would act on the terminal or on
// the text around it: C1 (U+0080 to U+009F), the line and paragraph
// separators, the bidirectional overrides and isolates, the byte-order mark.
bool Hidden(std::string_view utf8) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.size() == 2) return b(0) == 0xc2 && b(1) < 0xa0;
  if (utf8.size() != 3) return false;
  const char32_t c = (b(0) & 0x0f) << 12 | (b(1) & 0x3f) << 6 | (b(2) & 0x3f);
  return (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}

void Escape(std::string& shown, unsigned char c) {
  constexpr char kHex[] = "0123456789abcdef";
  shown += "\\x";
  shown += kHex[c >> 4];
  shown += kHex[c & 15];
}

}  // namespace

std::string Printable(std::string_view text, std::size_t longest) {
  std::string shown;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = CharacterLength(text.substr(i));
    if (i + (n ? n : 1) > longest) break;
    if (n == 0 || c < 0x20 || c == 0x7f) {
      Escape(shown, c);
      ++i;
      continue;
    }
    if (Hidden(text.substr(i, n))) {
      for (std::size_t k = 0; k < n; ++k) Escape(shown, static_cast<unsigned char>(text[i + k]));
    } else {
      shown.append(text.substr(i, n));
    }
    i += n;
  }
  if (i < text.size()) shown += "...";
  return shown;
}

}  // namespace pukonbo
