// Exact odds of one play, by enumerating the rolls: every card that is rolled comes from
// equally likely rolls (101, or 13 in the ヒロインチャンス), through the draw rules of the game
// and the hand table. The rules window, the hint and ayaboshi-sim odds all read these.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "card_catalogue.h"
#include "game_state.h"
#include "hand_table.h"
#include "rules.h"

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

struct Outcome {
  double value;
  double chance;
};

// Everything besides the three cards that decides what a play pays and which cards come.
struct PlayConditions {
  bool bonusPlay = false;
  int16_t bonusFaceSelector = 0;
  int16_t bonusFaceValue = 1;
  bool ringInPlay = false;     // the ring in the middle
  bool charmInPlay = false;    // the charm in the middle
  bool afterRingPlay = false;  // 椿 and 千草 come on the left and right
  bool heroineChance = false;
  bool charmMemory = false;  // every rolled card is one of the remembered kinds
  std::array<CardKind, 3> charmKinds{};
  int32_t savedMultiplier = 0;
  HandRank repeatRank = HandRank::Unranked;  // no repeat series
  // The prizes as chances of their values: at START a single value each.
  std::vector<Outcome> tripleHeroinesPrize, pieDayPrize, pigeonPrize;
  int32_t progressivePot = kProgressivePotStart;
  int32_t bewitchedPot = kBewitchedPotStart;
};

// One play on its own, as the odds table shows it: no repeat series, pots at their start
// values, the prizes over their bands.
PlayConditions averagePlay(Middle middle);
// The play that is waiting for Change: its rules, its prizes, the pots as they stand.
PlayConditions currentPlay(const GameState& s);

// Expected points of a final hand: over the prizes not yet known, the penalty and the
// ３カードチャンス number cards, with the payout limit of one play.
double expectedPoints(const PlayConditions& play, const std::array<CardKind, 3>& hand);

// Expected points of the play after Change with these holds.
double expectedAfterHolds(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                          const std::array<bool, 3>& holds);

struct HoldChoice {
  std::array<bool, 3> holds{};
  double expectedPoints = 0.0;
};
// The holds with the most expected points; of equal ones, the one that keeps more cards.
HoldChoice bestHoldChoice(const PlayConditions& play, const std::array<CardKind, 3>& dealt);
std::array<bool, 3> bestHolds(Middle middle, const std::array<CardKind, 3>& dealt);

struct PlayOdds {
  std::map<HandRank, double> rank;  // probability of each rank that can come
  double expectedPoints = 0.0;
};
PlayOdds playOdds(Middle middle, HoldPolicy policy);

}  // namespace ayaboshi
