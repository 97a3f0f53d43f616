// Exact odds of one play, by enumerating the rolls: every card that is rolled comes from
// equally likely rolls (101, or 13 in the ヒロインチャンス), through the draw rules of the game
// and the hand table. The rules window, the hint and ayaboshi-sim odds all read these.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "card_catalogue.h"
#include "game_state.h"
#include "hand_table.h"
#include "rules.h"

namespace ayaboshi {

// Best: the odds table's best holds for the middle card (one play on its own); Hint: the
// hint's, from the play as it stands (its prizes, pots and series).
enum class HoldPolicy : uint8_t { None, All, Best, Hint };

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

// `points` is not above `than` beyond the rounding of the sums (equal ones are a tie).
inline bool noBetter(double points, double than) {
  return points <= than + 1e-9 + 1e-12 * (than < 0 ? -than : than);
}

// Every hold's expectation from one enumeration, and the best holds among them.
struct HoldOdds {
  std::array<double, 8> expected{};  // by holds, left card the lowest bit
  HoldChoice best;
  double of(const std::array<bool, 3>& holds) const;
};

// The chance of one class of final hands (rank and number of gold cards: what decides its
// points) after Change.
struct ClassChance {
  uint16_t handClass;
  double chance;
};

// The chances of the classes after each hold, kept by the dealt cards and what decides the
// redrawn cards and the rank, for a caller that judges many plays (one per thread). The sums
// are the same with it as without it.
class OddsCache {
 public:
  const std::array<std::vector<ClassChance>, 8>& classes(const PlayConditions& play,
                                                         const std::array<CardKind, 3>& dealt);
  // The expected points of a rank that pays the same whatever the prizes and pots (the
  // penalty, the number cards), by rank and what multiplies it.
  std::optional<double>& settled(const std::array<int32_t, 3>& key) { return settled_[key]; }

 private:
  using Key = std::array<int16_t, 13>;
  std::map<Key, std::array<std::vector<ClassChance>, 8>> known_;
  std::map<std::array<int32_t, 3>, std::optional<double>> settled_;
};

HoldOdds holdOdds(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                  OddsCache* cache = nullptr);

std::array<bool, 3> bestHolds(Middle middle, const std::array<CardKind, 3>& dealt);

struct PlayOdds {
  std::map<HandRank, double> rank;  // probability of each rank that can come
  double expectedPoints = 0.0;
};
PlayOdds playOdds(Middle middle, HoldPolicy policy);

}  // namespace ayaboshi
