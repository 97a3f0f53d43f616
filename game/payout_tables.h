// What a play pays besides the hand table: the prize bands drawn at START, the pots' start
// values, the repeat rule, the gold cards' cap, the number cards of the ３カードチャンス, the
// penalty of no hand and the limit of one play. The game settles with them and the exact
// odds average over them, so each lives here once.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "arithmetic.h"

namespace ayaboshi {

inline constexpr int32_t kProgressivePotStart = 10000;
inline constexpr int32_t kBewitchedPotStart = -1000;
inline constexpr double kPointsLimit = 1000000000.0;
inline constexpr int32_t kGoldFactorCap = 10000;

// Prize values by a roll of 1..100 in bands: up to 45, up to 90, up to 99, 100.
inline constexpr std::array<int16_t, 4> kPrizeBandTops{45, 90, 99, 100};
inline constexpr int16_t kPrizeRolls = 100;
struct PrizeBands {
  std::array<int32_t, 4> values;
};
inline constexpr PrizeBands kPieDayPrizes{{8000, 16000, 40000, 400000}};
inline constexpr PrizeBands kPigeonPrizes{{4000, 2000, 50000, 50000}};
inline constexpr PrizeBands kTripleHeroinesPrizes{{2000, 4000, 10000, 100000}};

constexpr int32_t prizeFor(const PrizeBands& bands, int16_t roll) {
  for (std::size_t i = 0; i < kPrizeBandTops.size(); ++i) {
    if (roll <= kPrizeBandTops[i]) return bands.values[i];
  }
  return bands.values.back();
}

// No hand costs a random -30..-200 points.
inline constexpr int16_t kPenaltyLowest = 30;
inline constexpr int16_t kPenaltyHighest = 200;

// The multiplier of the repeat rule: a repeatable rank again in the next play.
inline constexpr int32_t kFirstRepeat = 25;
inline constexpr int32_t kLongRepeat = 500;

constexpr int32_t repeatMultiplier(int32_t savedMultiplier, int16_t rank, int16_t repeatRank) {
  if (rank != repeatRank) return 1;
  return (savedMultiplier == kFirstRepeat || savedMultiplier == kLongRepeat) ? kLongRepeat : kFirstRepeat;
}

// ３カードチャンス: a roll 0..99 lowers the step from 7 while it is below each bound in turn;
// each step shows a number card with its factor.
inline constexpr std::array<int16_t, 6> kFactorStepBounds{95, 85, 75, 60, 40, 20};
inline constexpr std::array<int32_t, 8> kFactorOfStep{0, 1, 2, 3, 5, 10, 20, 100};
inline constexpr int16_t kFactorRolls = 100;

constexpr int16_t factorStep(int16_t r) {
  int16_t step = 7;
  for (const int16_t bound : kFactorStepBounds) {
    if (r < bound) --step;
  }
  return step;
}

// The points of a play: the multiplier held so that one play pays at most ±1000000000.
inline int32_t settledPoints(int32_t multiplier, int32_t basePoints) {
  // basePoints is never 0 (every rank pays something non-zero); guard the division anyway.
  const double limit = basePoints == 0 ? kPointsLimit : std::fabs(roundHalfEven(kPointsLimit / basePoints));
  if (multiplier > limit) multiplier = static_cast<int32_t>(limit);
  return saturatingMultiply(multiplier, basePoints);
}

}  // namespace ayaboshi
