// Whole-number helpers for the settlement: rounding as the game rounds, and 32-bit
// results that stop at the ends of their range instead of wrapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ayaboshi {

// To the nearest whole number, halves to the even neighbour. The pot animation calls it at
// every tick, so it lets the floating-point unit round: in its default mode it rounds every
// sum to the nearest representable value, halves to even, and from 2^52 on only whole
// numbers are representable.
inline double roundHalfEven(double x) {
  constexpr double kWholeFrom = 0x1p52;
  if (!(std::fabs(x) < kWholeFrom)) return x;  // whole already (or not a number)
  const double shift = x < 0 ? -kWholeFrom : kWholeFrom;
  return (x + shift) - shift;
}

// roundHalfEven for 0 <= x < 2^52, where it is just the addition and the subtraction: for
// the pot's count-up, which runs hundreds of steps per game.
inline double roundHalfEvenNonNegative(double x) {
  constexpr double kWholeFrom = 0x1p52;
  return (x + kWholeFrom) - kWholeFrom;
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
