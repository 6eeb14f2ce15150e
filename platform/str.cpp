#include <charconv>

#include "platform/platform.h"

namespace pukonbo {

std::string Str(int n) {
  char buf[16] = {' '};
  char* first = n < 0 ? buf : buf + 1;
  auto [end, ec] = std::to_chars(first, buf + sizeof buf, n);
  (void)ec;  // 16 bytes always hold an int
  return std::string(buf, end);
}

}  // namespace pukonbo
