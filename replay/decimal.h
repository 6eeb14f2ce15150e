// Decimal numbers as scripts write them: digits with at most one point
// ("0.25", "7", ".5", "5."), read to the nearest double, ties to even, with
// no strtod (it would double the page's code) and the same result on every
// platform.
#pragma once

#include <string_view>

namespace pukonbo {

// The nearest double to word: true, or false when word is not digits with at
// most one point, or when its value is too large for a double or so small
// (but not zero) that it rounds to zero.
bool ReadDecimal(std::string_view word, double& value);

}  // namespace pukonbo
