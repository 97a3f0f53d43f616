// How a roll becomes a card. Shared by the game's draw and by the exact odds.
#pragma once

#include <cstdint>

#include "card_catalogue.h"
#include "random_source.h"

namespace ayaboshi {

inline constexpr int16_t kDealHeroineThreshold = 86;
inline constexpr int16_t kRedrawHeroineThreshold = 81;

// Ordinary rolls are 0..100; during the ヒロインチャンス 88..100.
inline constexpr RollRange kDrawRoll{0, 100};
inline constexpr RollRange kHeroineChanceDrawRoll{88, 100};
// The charm's memory picks one of its three kinds by a roll 0..2.
inline constexpr RollRange kCharmMemoryRoll{0, kSlotCount - 1};

// Rolls that fix a card: outside bonus plays the middle card is 楓 and the right one 義弘;
// after a ring play the left card is 椿 and the right one 千草.
inline constexpr int16_t kFixedMiddleRoll = 90;          // heroine path, 90 mod 3 = 楓
inline constexpr int16_t kFixedRightRoll = 6;            // ordinary path, 6 mod 12 + 3 = 義弘
inline constexpr int16_t kRingLeftRoll = 89;             // 89 mod 3 = 椿
inline constexpr int16_t kRingRightRoll = 91;            // 91 mod 3 = 千草
inline constexpr int16_t kBonusRollBase = kDrawRoll.hi;  // rolls above it take the bonus-face path

// The kind a roll of 0..100 gives: a heroine from the threshold up, else an ordinary kind.
constexpr CardKind kindOfRoll(int16_t roll, int16_t heroineThreshold) {
  return roll >= heroineThreshold ? static_cast<CardKind>(roll % 3) : static_cast<CardKind>(roll % 12 + 3);
}

// The roll that decides a slot's card, from the roll drawn: the fixed cards of ordinary plays
// and of the play after a ring play, and the special card in a bonus play's middle (a roll
// above 100).
constexpr int16_t decidedRoll(int16_t rolled, int16_t slot, bool afterRingPlay, bool bonusPlay,
                              int16_t bonusFaceSelector) {
  int16_t roll = rolled;
  if (afterRingPlay) {
    if (slot == 0) roll = kRingLeftRoll;
    if (slot == 2) roll = kRingRightRoll;
  }
  if (bonusPlay && slot == 1) roll = static_cast<int16_t>(bonusFaceSelector + kBonusRollBase);
  if (!bonusPlay) {
    if (slot == 1) roll = kFixedMiddleRoll;
    if (slot == 2) roll = kFixedRightRoll;
  }
  return roll;
}

}  // namespace ayaboshi
