#include "replay/decimal.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pukonbo {
namespace {

// A halfway point between two doubles has at most 767 significant digits, so
// digits past the 800th can only say whether the rest is zero.
constexpr std::size_t kMostDigits = 800;

constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A whole number of any size, for the exact comparisons of the slow path.
class Big {
 public:
  explicit Big(std::uint32_t n) {
    if (n) limbs_.push_back(n);
  }

  void MulAdd(std::uint32_t m, std::uint32_t add) {
    std::uint64_t carry = add;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * m + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void TimesPow10(long long n) {
    for (; n >= 9; n -= 9) MulAdd(1000000000, 0);
    std::uint32_t m = 1;
    while (n-- > 0) m *= 10;
    MulAdd(m, 0);
  }

  void ShiftLeft(long long bits) {
    if (limbs_.empty() || bits <= 0) return;
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const int part = static_cast<int>(bits % 32);
    if (part) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint32_t next = limb >> (32 - part);
        limb = limb << part | carry;
        carry = next;
      }
      if (carry) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole, 0);
  }

  void ShiftRightOne() {
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0;
      limbs_[i] = limbs_[i] >> 1 | high;
    }
    Trim();
  }

  long long Bits() const {
    if (limbs_.empty()) return 0;
    long long bits = 32 * static_cast<long long>(limbs_.size() - 1);
    for (std::uint32_t top = limbs_.back(); top; top >>= 1) ++bits;
    return bits;
  }

  bool Zero() const { return limbs_.empty(); }

  int Compare(const Big& other) const {
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() < other.limbs_.size() ? -1 : 1;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  // this -= other, where other <= this.
  void Subtract(const Big& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t t = std::int64_t{limbs_[i]} - borrow -
                       (i < other.limbs_.size() ? std::int64_t{other.limbs_[i]} : 0);
      borrow = t < 0;
      if (t < 0) t += std::int64_t{1} << 32;
      limbs_[i] = static_cast<std::uint32_t>(t);
    }
    Trim();
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;  // least significant first
};

double FromBits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// digits (no leading zero) times 10 to the power e, rounded to the nearest
// double by exact arithmetic: false when that is zero or too large.
bool Slow(const std::string& digits, long long e, double& value) {
  Big num(0), den(1);
  // Nine digits at a time.
  for (std::size_t at = 0; at < digits.size(); at += 9) {
    std::uint32_t chunk = 0, scale = 1;
    for (std::size_t i = at; i < digits.size() && i < at + 9; ++i) {
      chunk = 10 * chunk + static_cast<std::uint32_t>(digits[i] - '0');
      scale *= 10;
    }
    num.MulAdd(scale, chunk);
  }
  if (e >= 0) {
    num.TimesPow10(e);
  } else {
    den.TimesPow10(-e);
  }
  // value * 2^s falls in [2^52, 2^54) with this s; a double's last place is
  // at least 2^-1074.
  long long s = 53 - (num.Bits() - den.Bits());
  if (s > 1074) s = 1074;
  std::uint64_t q = 0;
  Big rest(0);
  for (;;) {
    rest = num;
    Big part = den;
    if (s >= 0) {
      rest.ShiftLeft(s);
    } else {
      part.ShiftLeft(-s);
    }
    const Big whole = part;
    part.ShiftLeft(53);
    q = 0;
    for (int bit = 53; bit >= 0; --bit) {
      if (rest.Compare(part) >= 0) {
        rest.Subtract(part);
        q |= std::uint64_t{1} << bit;
      }
      if (bit) part.ShiftRightOne();
    }
    if (q < std::uint64_t{1} << 53) {
      // Round to nearest, ties to even: twice the remainder against the divisor.
      rest.ShiftLeft(1);
      const int half = rest.Compare(whole);
      if (half > 0 || (half == 0 && (q & 1))) ++q;
      break;
    }
    --s;  // 54 bits: one place less
  }
  if (q == std::uint64_t{1} << 53) {
    q >>= 1;
    --s;
  }
  if (q == 0) return false;
  if (q < std::uint64_t{1} << 52) {  // below the smallest normal: s is 1074
    value = FromBits(q);
    return true;
  }
  const long long biased = 1075 - s;
  if (biased >= 2047) return false;
  value = FromBits(static_cast<std::uint64_t>(biased) << 52 | (q & ((std::uint64_t{1} << 52) - 1)));
  return true;
}

}  // namespace

bool ReadDecimal(std::string_view word, double& value) {
  // The value is 0.DIGITS times 10 to the power point; leading zeros dropped.
  std::string digits;
  long long point = 0;
  bool any = false, seen_point = false, rest_nonzero = false;
  for (const char c : word) {
    if (c == '.') {
      if (seen_point) return false;
      seen_point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    any = true;
    if (digits.empty() && c == '0') {
      if (seen_point) --point;
      continue;
    }
    if (!seen_point) ++point;
    if (digits.size() < kMostDigits) {
      digits.push_back(c);
    } else if (c != '0') {
      rest_nonzero = true;
    }
  }
  if (!any) return false;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) {
    value = 0;
    return true;
  }
  // At least 10^309, above the largest double; below 10^-324, under half the
  // smallest.
  if (point > 309 || point < -323) return false;
  if (rest_nonzero) digits.push_back('1');  // strictly between its neighbours, as the rest is
  const long long e = point - static_cast<long long>(digits.size());
  // Few digits and a small power of ten: both exact as doubles, so one
  // correctly rounded division or product gives the nearest double.
  if (digits.size() <= 16 && e >= -22 && e <= 22) {
    std::uint64_t w = 0;
    for (const char c : digits) w = 10 * w + static_cast<std::uint64_t>(c - '0');
    if (w <= std::uint64_t{1} << 53) {
      const double d = static_cast<double>(w);
      value = e < 0 ? d / kExactPowers[-e] : d * kExactPowers[e];
      return true;
    }
  }
  return Slow(digits, e, value);
}

}  // namespace pukonbo
