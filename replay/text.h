// Text from outside (a word of a script, a file's name) as a message shows
// it: one line that cannot steer the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pukonbo {

// text with every control byte escaped as \xNN: C0 and DEL, C1 (U+0080 to
// U+009F, which some terminals obey even in UTF-8), any byte that is not
// part of valid UTF-8, and the invisible characters that reorder or break
// the text around them (bidirectional controls, line separators, the
// byte-order mark). Other characters stay as they are. Longer than longest
// bytes, it is cut after a whole character and ends in "...".
std::string Printable(std::string_view text, std::size_t longest = std::string_view::npos);

}  // namespace pukonbo
