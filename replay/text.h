// Text from outside (a word of a script, a file's name, the game's own text)
// as a message or a state line shows it: one line that cannot steer the
// terminal, read with one UTF-8 decoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pukonbo {

// The well-formed UTF-8 character at the start of s (no overlong form, no
// surrogate, nothing past U+10FFFF): its length in bytes, its code point in
// c. 0 when s starts with anything else, or is empty.
std::size_t DecodeUtf8(std::string_view s, char32_t& c);

// A character that is no glyph but acts on the terminal or on the text
// around it: C0 and DEL, C1 (U+0080 to U+009F, which some terminals obey even
// in UTF-8), the line and paragraph separators, every bidirectional control
// (the Arabic letter mark, the left-to-right and right-to-left marks, the
// embeddings, overrides and isolates) and the byte-order mark.
bool Steers(char32_t c);

// text with every such character escaped byte by byte as \xNN, and so any
// byte that is not part of valid UTF-8; a backslash becomes \\, so that an
// escape and the same characters typed are told apart. Other characters stay
// as they are. Longer than longest bytes, it is cut after a whole character
// and ends in "...".
std::string Printable(std::string_view text, std::size_t longest = std::string_view::npos);

}  // namespace pukonbo
