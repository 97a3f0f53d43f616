// Whole-number helpers for the settlement: rounding as the game rounds, and 32-bit
// results that stop at the ends of their range instead of wrapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ayaboshi {

// To the nearest whole number, halves to the even neighbour: the floating-point unit's
// rounding in its default mode, which nothing in the program changes.
inline double roundHalfEven(double x) { return std::nearbyint(x); }

inline int32_t saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Products of two 32-bit values fit in 64 bits, so these never overflow on the way.
inline int32_t saturatingMultiply(int32_t a, int32_t b) { return saturate(static_cast<int64_t>(a) * b); }
inline int32_t saturatingAdd(int32_t a, int32_t b) { return saturate(static_cast<int64_t>(a) + b); }

// A game's total, its score after the final bonus, held at the ends of the score's range as the
// game holds its score. Wider values (a history file written by something else) are held the
// same way, never wrapped.
inline int32_t gameTotal(int64_t score, int64_t finalBonus) {
  int64_t sum = 0;
  if (__builtin_add_overflow(score, finalBonus, &sum))
    return score < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  return saturate(sum);
}

}  // namespace ayaboshi
