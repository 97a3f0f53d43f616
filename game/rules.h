// The rules of the game as numbers: pots, limits and caps, the prize bands and the rate
// drawn at START, the repeat rule, the number cards of the ３カードチャンス, the 楓ぼーなす
// roulette and the special cards of its bonus plays, the final bonus, and every random
// range these are drawn from. The game plays by them and the exact odds, the simulator and
// the tests read them from here, so changing a rule is editing one row.
//
// The cards themselves (kinds, faces, the bonus faces' values) are in card_catalogue.h, how
// a roll becomes a card in draw_rules.h, and the hands and their points in hand_table.h.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "arithmetic.h"
#include "hand_table.h"
#include "random_source.h"

namespace ayaboshi {

// ---- pots ----

inline constexpr int32_t kProgressivePotStart = 10000;
inline constexpr int32_t kBewitchedPotStart = -1000;
inline constexpr int32_t kProgressivePotCeiling = 1000000000;
inline constexpr int32_t kBewitchedPotFloor = -1000000000;
// A paying play grows the progressive pot by points × rate, in the steps of its animation,
// and sinks the bewitched pot at once by this many of those steps.
inline constexpr double kBewitchedPotSinkFactor = 10.0;

// The progressive rate, drawn at START: the last band whose roll is exceeded holds.
inline constexpr RollRange kRateRoll{1, 100};
struct RateBand {
  int16_t aboveRoll;
  int16_t rate;
};
inline constexpr std::array<RateBand, 4> kRateBands{{{0, 1}, {40, 2}, {70, 5}, {90, 50}}};

// ---- limits and caps ----

// One play pays at most ±1000000000.
inline constexpr double kPointsLimit = 1000000000.0;
inline constexpr int32_t kGoldFactorCap = 10000;
// A bonus play ends the game once the score is above this.
inline constexpr int32_t kPayoutLimit = 1500000000;

// ---- prizes, drawn at START ----

// Prize values by a roll of 1..100 in bands: up to 45, up to 90, up to 99, 100.
inline constexpr RollRange kPrizeRoll{1, 100};
inline constexpr std::array<int16_t, 4> kPrizeBandTops{45, 90, 99, 100};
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

// No hand costs a random 30..200 points.
inline constexpr RollRange kPenaltyRoll{30, 200};

// ---- the repeat rule ----

// The multiplier when a repeatable rank comes again in the next play.
inline constexpr int32_t kFirstRepeat = 25;
inline constexpr int32_t kLongRepeat = 500;

constexpr int32_t repeatMultiplier(int32_t savedMultiplier, HandRank rank, HandRank repeatRank) {
  if (rank != repeatRank) return 1;
  return (savedMultiplier == kFirstRepeat || savedMultiplier == kLongRepeat) ? kLongRepeat : kFirstRepeat;
}

// ---- ３カードチャンス ----

// A roll 0..99 lowers the step from 7 while it is below each bound in turn; each step shows
// a number card with its factor (step 1 is the first number card).
inline constexpr RollRange kFactorRoll{0, 99};
inline constexpr std::array<int16_t, 6> kFactorStepBounds{95, 85, 75, 60, 40, 20};
inline constexpr std::array<int32_t, 8> kFactorOfStep{0, 1, 2, 3, 5, 10, 20, 100};
inline constexpr int16_t kNumberCards = kFactorOfStep.size() - 1;

constexpr int16_t factorStep(int16_t r) {
  int16_t step = kNumberCards;
  for (const int16_t bound : kFactorStepBounds) {
    if (r < bound) --step;
  }
  return step;
}

// ---- the 楓ぼーなす roulette ----

// The stop: the roll bound (exclusive) that gives each stop, tested in order; above them all
// the jackpot.
inline constexpr RollRange kStopRoll{1, 1000};
struct StopBand {
  int16_t belowRoll;
  int16_t target;
};
inline constexpr std::array<StopBand, 8> kStopBands{{
    {200, 4},
    {400, 6},
    {500, 2},
    {600, 8},
    {700, 3},
    {800, 7},
    {900, 1},
    {990, 9},
}};
inline constexpr int16_t kJackpotStop = 5;

// What each stop pays: the bonus plays and the category of their special cards.
struct StopAward {
  int16_t bonusPlays;
  int16_t category;
};
// By stop 1..9 (index 0 unused): "20", "10", "10", "10", "JP", "10", "10", "10", "20".
inline constexpr std::array<StopAward, 10> kStopAwards{{
    {0, 0},
    {20, 1},
    {10, 0},
    {10, 0},
    {10, 0},
    {25, 2},
    {10, 0},
    {10, 0},
    {10, 0},
    {20, 1},
}};

// The light starts in the middle, moving up, and takes a number of moves that depends on
// the stop and on a direction drawn 1..2.
inline constexpr int16_t kMiddleLight = 4;
inline constexpr RollRange kDirectionRoll{1, 2};
inline constexpr int16_t kJackpotMoves = 160;
inline constexpr int16_t kUpMovesBelowJackpot = 171;  // plus the stop
inline constexpr int16_t kUpMovesAboveJackpot = 155;  // plus the stop
inline constexpr int16_t kDownMoves = 173;            // less the stop

// Moves that bring the light from the middle, moving up, to light target - 1.
constexpr int16_t rouletteMoves(int16_t target, int16_t direction) {
  if (target == kJackpotStop) return kJackpotMoves;
  if (direction == 1) {
    return static_cast<int16_t>(target +
                                (target > kJackpotStop ? kUpMovesAboveJackpot : kUpMovesBelowJackpot));
  }
  return static_cast<int16_t>(kDownMoves - target);
}

// The light slows down when this many moves are left, each drawn once per roulette.
inline constexpr RollRange kFirstSlowdownRoll{40, 48};
inline constexpr RollRange kSecondSlowdownRoll{10, 13};

// The light rests before its last move when the stop is approached past a "20" or the "JP"
// light, and otherwise on a 1 in this roll.
inline constexpr RollRange kTeaseRoll{1, 3};

constexpr bool teasingApproach(int16_t target, int16_t direction) {
  return (direction == 1 && target == 2) || (direction == 2 && target == 4) ||
         (direction == 1 && target == 6) || (direction == 2 && target == 8);
}

// ---- the special card of a bonus play ----

// By category, the highest roll (1..100) that gives each selector 2..7; a bound of 0 means
// the selector never comes in that category.
inline constexpr RollRange kBonusFaceRoll{1, 100};
inline constexpr std::array<std::array<int16_t, 6>, 3> kBonusFaceRollBounds{{
    {35, 70, 85, 93, 98, 100},  // a "10" stop
    {0, 40, 80, 90, 95, 100},   // a "20" stop
    {0, 0, 30, 60, 85, 100},    // the "JP" stop
}};

// ---- the final bonus ----

// What each of the three counted hands pays at the end of a game: 0 pays 0, otherwise
// 100 × 10^n, with n counted up to the cap.
inline constexpr int16_t kFinalBonusCountCap = 6;
inline constexpr int32_t kFinalBonusBase = 100;
inline constexpr int32_t kFinalBonusGrowth = 10;
// The hands it counts, in the order of its window.
inline constexpr std::array<HandRank, 3> kFinalBonusHands{HandRank::TripleHeroines, HandRank::KaedeLegend,
                                                          HandRank::PieDay};

constexpr int32_t finalBonusValue(int16_t count) {
  if (count <= 0) return 0;
  int32_t value = kFinalBonusBase;
  for (int16_t i = 0; i < count && i < kFinalBonusCountCap; ++i) value *= kFinalBonusGrowth;
  return value;
}

// ---- settling a play ----

// The points of a play: the multiplier held so that one play pays at most kPointsLimit.
inline int32_t settledPoints(int32_t multiplier, int32_t basePoints) {
  // basePoints is never 0 (every rank pays something non-zero); guard the division anyway.
  const double limit = basePoints == 0 ? kPointsLimit : std::fabs(roundHalfEven(kPointsLimit / basePoints));
  if (multiplier > limit) multiplier = static_cast<int32_t>(limit);
  return saturatingMultiply(multiplier, basePoints);
}

// ---- numbers as the window first shows them ----

namespace detail {
constexpr std::size_t decimalLength(int64_t v) {
  std::size_t n = v < 0 ? 2 : 1;
  for (v = v < 0 ? -v : v; v >= 10; v /= 10) ++n;
  return n;
}
template <int64_t V>
inline constexpr auto kDecimalDigits = [] {
  std::array<char, decimalLength(V)> text{};
  int64_t v = V < 0 ? -V : V;
  for (std::size_t i = text.size(); i-- > 0; v /= 10) text[i] = static_cast<char>('0' + v % 10);
  if (V < 0) text[0] = '-';
  return text;
}();
}  // namespace detail

// The decimal text of a constant, made at compile time (for the creation texts of labels, in
// the widget table). By hand, as std::to_chars cannot run at compile time before C++23.
template <int64_t V>
inline constexpr std::string_view kDecimalText{detail::kDecimalDigits<V>.data(),
                                               detail::kDecimalDigits<V>.size()};

}  // namespace ayaboshi
