// Exact odds of one play, by enumerating the rolls: every card that is rolled comes from
// equally likely rolls (101, or 13 in the ヒロインチャンス), through the draw rules of the game
// and the hand table. The rules window, the hint and ayaboshi-sim odds all read these.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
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

// The values a prize can have, with their chances: one at START, one per band over the bands.
// Kept in place, as a play's conditions are made at every Change.
class PrizeOdds {
 public:
  PrizeOdds() = default;
  PrizeOdds(std::initializer_list<Outcome> outcomes) {
    for (const Outcome& o : outcomes) add(o);
  }
  void add(const Outcome& o) { outcomes_.at(size_++) = o; }
  const Outcome* begin() const { return outcomes_.data(); }
  const Outcome* end() const { return outcomes_.data() + size_; }

 private:
  std::array<Outcome, kPrizeBandTops.size()> outcomes_{};
  std::size_t size_ = 0;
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
  PrizeOdds tripleHeroinesPrize, pieDayPrize, pigeonPrize;
  int32_t progressivePot = kProgressivePotStart;
  int32_t bewitchedPot = kBewitchedPotStart;
};

// One play on its own, as the odds table shows it: no repeat series, pots at their start
// values, the prizes over their bands.
PlayConditions averagePlay(Middle middle);
// The play that is waiting for Change: its rules, its prizes, the pots as they stand.
PlayConditions currentPlay(const GameState& s);

// ---- the sums worked out plainly ----
// These walk every final hand and work every sum out from the rules, each time they are
// asked: the definition of the odds, which the judge's sums below are held to by the tests.

// Expected points of a final hand: over the prizes not yet known, the penalty and the
// ３カードチャンス number cards, with the payout limit of one play.
double expectedPoints(const PlayConditions& play, const std::array<CardKind, 3>& hand);

// The chance of one class of final hands after Change. A class is what decides a hand's
// points, its rank and its number of gold cards: rankNumber(rank) * 4 + gold cards.
struct ClassChance {
  uint16_t handClass;
  double chance;
  bool operator==(const ClassChance&) const = default;
};

// The chance of each class after Change with these holds, in class order.
std::vector<ClassChance> redrawClasses(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                                       const std::array<bool, 3>& holds);

// Expected points of the play after Change with these holds.
double expectedAfterHolds(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                          const std::array<bool, 3>& holds);

// ---- the judge's sums ----
// The hint, the judge, the odds table and the automatic player ask for these. They come to
// the same figures as the plain sums above, to the last bit, with the work that does not
// change from play to play looked up instead of done again.

struct HoldChoice {
  std::array<bool, 3> holds{};
  double expectedPoints = 0.0;
};

// `points` is not above `than` beyond the rounding of the sums (equal ones are a tie).
inline bool noBetter(double points, double than) {
  return points <= than + 1e-9 + 1e-12 * (than < 0 ? -than : than);
}

// Every hold's expectation, and the best holds among them: of equal ones, the holds that keep
// more cards.
struct HoldOdds {
  std::array<double, 8> expected{};  // by holds, left card the lowest bit
  HoldChoice best;
  double of(const std::array<bool, 3>& holds) const;
};

// The chances of the classes after Change, kept for a caller that judges many plays (one per
// thread). They depend on the cards and the draw rules, never on the prizes or pots, so they
// are kept by what decides the redrawn cards and the rank (the play's flags, its bonus face,
// the charm's memory) and by the one card held, for the holds that keep at most one card
// that would change; with more held at most one card is redrawn, which is quickly summed.
// The sums are the same with it as without it.
class OddsCache {
 public:
  OddsCache();
  ~OddsCache();
  OddsCache(OddsCache&&) noexcept;
  OddsCache& operator=(OddsCache&&) noexcept;

  // redrawClasses' list, as the judge sums over it; valid until the next call.
  std::span<const ClassChance> classes(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                                       const std::array<bool, 3>& holds);

  struct Draw;  // one set of draw rules: its redrawn cards and the lists made for it

 private:
  friend HoldOdds holdOdds(const PlayConditions&, const std::array<CardKind, 3>&, OddsCache*);
  Draw& draw(const PlayConditions& play);

  std::unordered_map<uint64_t, std::unique_ptr<Draw>> draws_;
  std::vector<ClassChance> scratch_;  // a list made for one call
};

HoldOdds holdOdds(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                  OddsCache* cache = nullptr);

// holdOdds' best holds.
HoldChoice bestHoldChoice(const PlayConditions& play, const std::array<CardKind, 3>& dealt);

std::array<bool, 3> bestHolds(Middle middle, const std::array<CardKind, 3>& dealt);

struct PlayOdds {
  std::map<HandRank, double> rank;  // probability of each rank that can come
  double expectedPoints = 0.0;
};
PlayOdds playOdds(Middle middle, HoldPolicy policy);

}  // namespace ayaboshi
