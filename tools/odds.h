// Exact odds of one play, by enumerating the rolls: 101 equally likely rolls for every card
// that is rolled, the draw rules of the game, and the hand table.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string_view>

#include "card_catalogue.h"
#include "hand_table.h"

namespace ayaboshi {

enum class HoldPolicy : uint8_t { None, All, Best };

std::string_view policyName(HoldPolicy policy);

// Chance of each kind for one rolled card, as a count of the 101 rolls (or 13 in the
// ヒロインチャンス).
struct KindOdds {
  std::array<int, kKindCount> ways{};
  int rolls = 0;
};
KindOdds rolledKindOdds(int16_t heroineThreshold, bool heroineChance = false);

// The special card in the middle: 0 for an ordinary play (楓 and 義弘 fixed), else the
// bonus-face selector 2..7 of a bonus play.
using Middle = int16_t;
inline constexpr Middle kOrdinaryPlay = 0;

// Expected points of a final hand for one play on its own: no repeat series, pots at their
// start values, prizes and penalty at their average, the ３カードチャンス factors averaged.
double expectedPoints(Middle middle, const std::array<CardKind, 3>& hand);

// Which of slots 0 and 2 to hold after a deal to get the most expected points. The middle
// card comes back the same whether it is held or not.
std::array<bool, 3> bestHolds(Middle middle, const std::array<CardKind, 3>& dealt);

struct PlayOdds {
  std::map<HandRank, double> rank;  // probability of each rank that can come
  double expectedPoints = 0.0;
};
PlayOdds playOdds(Middle middle, HoldPolicy policy);

// The command: prints every table.
int oddsMain(std::ostream& out);

}  // namespace ayaboshi
