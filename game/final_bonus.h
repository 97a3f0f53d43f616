// The final bonus: what each of the three counted hands pays at the end of a game.
#pragma once

#include <cstdint>

namespace ayaboshi {

inline constexpr int16_t kFinalBonusCountCap = 6;

// 0 pays 0; otherwise 100 × 10^n, with n counted up to 6.
constexpr int32_t finalBonusValue(int16_t count) {
  if (count <= 0) return 0;
  int32_t value = 100;
  for (int16_t i = 0; i < count && i < kFinalBonusCountCap; ++i) value *= 10;
  return value;
}

}  // namespace ayaboshi
