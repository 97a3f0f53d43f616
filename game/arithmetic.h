// Whole-number helpers for the settlement: rounding as the game rounds, and 32-bit
// results that stop at the ends of their range instead of wrapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ayaboshi {

// To the nearest whole number, halves to the even neighbour, for 0 <= x < 2^52. It lets the
// floating-point unit round: in its default mode it rounds every sum to the nearest
// representable value, halves to even, and from 2^52 on only whole numbers are
// representable. The pot's count-up rounds at every step, hundreds of times a game.
inline double roundHalfEvenNonNegative(double x) {
  constexpr double kWholeFrom = 0x1p52;
  return (x + kWholeFrom) - kWholeFrom;
}

// The same for any x: halves to even is the same rule on both sides of zero, and from 2^52
// on every double is whole already.
inline double roundHalfEven(double x) {
  if (!(std::fabs(x) < 0x1p52)) return x;  // whole already (or not a number)
  return x < 0 ? -roundHalfEvenNonNegative(-x) : roundHalfEvenNonNegative(x);
}

inline int32_t saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Products of two 32-bit values fit in 64 bits, so these never overflow on the way.
inline int32_t saturatingMultiply(int32_t a, int32_t b) { return saturate(static_cast<int64_t>(a) * b); }
inline int32_t saturatingAdd(int32_t a, int32_t b) { return saturate(static_cast<int64_t>(a) + b); }

}  // namespace ayaboshi
