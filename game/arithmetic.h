// Whole-number helpers for the settlement: rounding as the game rounds, and 32-bit
// results that stop at the ends of their range instead of wrapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ayaboshi {

// To the nearest whole number, halves to the even neighbour. Done in whole numbers, for the
// pot animation calls it at every tick; the game's values lie far inside ±2^62.
inline double roundHalfEven(double x) {
  auto r = static_cast<int64_t>(x + 0.5);     // truncates toward zero
  if (static_cast<double>(r) > x + 0.5) --r;  // so r = floor(x + 0.5)
  // Above x by more than a half only when x + 0.5 itself rounded up; exactly a half above
  // is a tie, which goes to the even neighbour.
  const double above = static_cast<double>(r) - x;
  if (above > 0.5 || (above == 0.5 && (r & 1) != 0)) --r;
  return static_cast<double>(r);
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
