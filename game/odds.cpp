#include "odds.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "arithmetic.h"
#include "draw_rules.h"
#include "rules.h"

namespace ayaboshi {

namespace {

using KindChances = std::array<double, kKindCount>;

// The chance of each kind in a slot that is drawn now, dealt or redrawn. The special card of
// a bonus play counts as kind 0, as the evaluator counts it.
KindChances drawChances(const PlayConditions& play, int16_t slot, int16_t heroineThreshold) {
  std::array<int, kKindCount> ways{};
  int total = 0;
  const RollRange rolls = play.heroineChance ? kHeroineChanceDrawRoll : kDrawRoll;
  for (int16_t rolled = rolls.lo; rolled <= rolls.hi; ++rolled) {
    const int16_t roll =
        decidedRoll(rolled, slot, play.afterRingPlay, play.bonusPlay, play.bonusFaceSelector);
    // Three ways a roll: the charm's memory picks one of its three kinds with a roll of its own.
    if (roll > kBonusRollBase) {
      ways[kind::Kaede] += kCharmMemoryRoll.count();
    } else if (play.charmMemory) {
      for (const CardKind k : play.charmKinds) ++ways[static_cast<std::size_t>(k)];
    } else {
      ways[static_cast<std::size_t>(kindOfRoll(roll, heroineThreshold))] += kCharmMemoryRoll.count();
    }
    total += kCharmMemoryRoll.count();
  }
  KindChances chance{};
  for (std::size_t k = 0; k < chance.size(); ++k) chance[k] = ways[k] / static_cast<double>(total);
  return chance;
}

std::vector<Outcome> prizeOutcomes(const PrizeBands& bands) {
  std::vector<Outcome> out;
  int16_t below = kPrizeRoll.lo - 1;
  for (std::size_t i = 0; i < kPrizeBandTops.size(); ++i) {
    out.push_back({static_cast<double>(bands.values[i]),
                   (kPrizeBandTops[i] - below) / static_cast<double>(kPrizeRoll.count())});
    below = kPrizeBandTops[i];
  }
  return out;
}

// The number cards' factors with their chances, from the rolls 0..99.
std::vector<Outcome> numberCardOutcomes() {
  std::array<int, kFactorOfStep.size()> ways{};
  for (int16_t r = kFactorRoll.lo; r <= kFactorRoll.hi; ++r) ++ways[static_cast<std::size_t>(factorStep(r))];
  std::vector<Outcome> out;
  for (std::size_t step = 1; step < ways.size(); ++step) {
    out.push_back(
        {static_cast<double>(kFactorOfStep[step]), ways[step] / static_cast<double>(kFactorRoll.count())});
  }
  return out;
}

std::vector<Outcome> baseOutcomes(const PlayConditions& play, HandRank rank) {
  const HandRow& row = handRow(rank);
  switch (row.pays) {
    case Pays::Fixed: return {{static_cast<double>(row.points), 1.0}};
    case Pays::TripleHeroinesPrize: return play.tripleHeroinesPrize;
    case Pays::PieDayPrize: return play.pieDayPrize;
    case Pays::PigeonPrize: return play.pigeonPrize;
    case Pays::ProgressivePot: return {{static_cast<double>(play.progressivePot), 1.0}};
    case Pays::BewitchedPot: return {{static_cast<double>(play.bewitchedPot), 1.0}};
    case Pays::Penalty: {
      std::vector<Outcome> out;
      const double chance = 1.0 / kPenaltyRoll.count();
      for (int16_t p = kPenaltyRoll.lo; p <= kPenaltyRoll.hi; ++p)
        out.push_back({-static_cast<double>(p), chance});
      return out;
    }
  }
  return {};
}

HandRank rankOf(const PlayConditions& play, const std::array<CardKind, 3>& hand) {
  KindCounts counts{};
  for (const CardKind k : hand) ++counts[static_cast<std::size_t>(k)];
  if (play.ringInPlay) --counts[kind::Kaede];  // the ring is no 楓
  return rankHand(counts, play.ringInPlay, play.charmInPlay);
}

// What a final hand pays depends only on its rank and its number of gold cards: its class.
constexpr std::size_t kHandClasses = (rankNumber(HandRank::NoHand) + 1) * 4;
std::size_t handClass(const PlayConditions& play, const std::array<CardKind, 3>& hand) {
  const auto golds = static_cast<std::size_t>(std::count(hand.begin(), hand.end(), kind::Kosuke));
  return static_cast<std::size_t>(rankNumber(rankOf(play, hand))) * 4 + golds;
}

// Expected points by class, each worked out once.
class Evaluator {
 public:
  explicit Evaluator(const PlayConditions& play, OddsCache* cache = nullptr) : play_(play), cache_(cache) {}

  double points(const std::array<CardKind, 3>& hand) { return ofClass(handClass(play_, hand)); }

  double ofClass(std::size_t handClass) {
    std::optional<double>& known = memo_[handClass];
    if (!known) known = compute(static_cast<HandRank>(handClass / 4), handClass % 4);
    return *known;
  }

 private:
  // The penalty's and the number cards' sums read no prize and no pot: a cache keeps them.
  template <class Sum>
  double remembered(HandRank rank, int32_t a, int32_t b, Sum&& sum) const {
    if (cache_ == nullptr) return sum();
    std::optional<double>& known = cache_->settled({rankNumber(rank), a, b});
    if (!known) known = sum();
    return *known;
  }

  double compute(HandRank rank, std::size_t golds) const {
    int32_t gold = 1;
    for (std::size_t i = 0; i < golds; ++i) gold *= kGoldCardFactor;
    gold = std::min(gold, kGoldFactorCap);
    if (rank == HandRank::ThreeKaede) {
      return remembered(rank, play_.bonusPlay ? play_.bonusFaceValue : 1, gold,
                        [&] { return threeKaede(gold); });
    }
    int32_t m = repeatMultiplier(play_.savedMultiplier, rank, play_.repeatRank);
    if (play_.bonusPlay) m *= play_.bonusFaceValue;
    if (rank != HandRank::NoHand) m = saturatingMultiply(m, gold);
    const auto overBases = [&] {
      double sum = 0.0;
      for (const Outcome& base : baseOutcomes(play_, rank)) {
        sum += base.chance * settledPoints(m, static_cast<int32_t>(base.value));
      }
      return sum;
    };
    return handRow(rank).pays == Pays::Penalty ? remembered(rank, m, 0, overBases) : overBases();
  }

  // Three 楓: the number cards replace the multiplier (a bonus face still counts).
  double threeKaede(int32_t gold) const {
    static const std::vector<Outcome> cards = numberCardOutcomes();
    const int32_t base = handRow(HandRank::ThreeKaede).points;
    double sum = 0.0;
    for (const Outcome& a : cards)
      for (const Outcome& b : cards)
        for (const Outcome& c : cards) {
          const auto factor = static_cast<int32_t>(a.value * b.value * c.value);
          const int32_t m = play_.bonusPlay ? play_.bonusFaceValue * factor : factor;
          sum += a.chance * b.chance * c.chance * settledPoints(saturatingMultiply(m, gold), base);
        }
    return sum;
  }

  const PlayConditions& play_;
  OddsCache* cache_;
  std::array<std::optional<double>, kHandClasses> memo_{};
};

// Walks every final hand that the dealt cards can become under the holds, with its chance.
template <class Visit>
void forEachRedraw(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                   const std::array<bool, 3>& holds, Visit&& visit) {
  std::array<KindChances, 3> slot{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (holds[i]) {
      slot[i][static_cast<std::size_t>(dealt[i])] = 1.0;
    } else {
      slot[i] = drawChances(play, static_cast<int16_t>(i), kRedrawHeroineThreshold);
    }
  }
  for (int a = 0; a < kKindCount; ++a) {
    const double pa = slot[0][static_cast<std::size_t>(a)];
    if (pa == 0.0) continue;
    for (int b = 0; b < kKindCount; ++b) {
      const double pb = slot[1][static_cast<std::size_t>(b)];
      if (pb == 0.0) continue;
      for (int c = 0; c < kKindCount; ++c) {
        const double pc = slot[2][static_cast<std::size_t>(c)];
        if (pc == 0.0) continue;
        visit(std::array<CardKind, 3>{static_cast<CardKind>(a), static_cast<CardKind>(b),
                                      static_cast<CardKind>(c)},
              pa * pb * pc);
      }
    }
  }
}

// The chance of each class of final hand after Change with the holds, in class order.
std::vector<ClassChance> redrawClasses(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                                       const std::array<bool, 3>& holds) {
  std::array<double, kHandClasses> chance{};
  forEachRedraw(play, dealt, holds, [&](const auto& hand, double p) { chance[handClass(play, hand)] += p; });
  std::vector<ClassChance> out;
  for (std::size_t c = 0; c < chance.size(); ++c)
    if (chance[c] != 0.0) out.push_back({static_cast<uint16_t>(c), chance[c]});
  return out;
}

double expectedOver(Evaluator& evaluator, const std::vector<ClassChance>& classes) {
  double sum = 0.0;
  for (const ClassChance& c : classes) sum += c.chance * evaluator.ofClass(c.handClass);
  return sum;
}

double expectedWith(Evaluator& evaluator, const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                    const std::array<bool, 3>& holds) {
  return expectedOver(evaluator, redrawClasses(play, dealt, holds));
}

std::size_t holdIndex(const std::array<bool, 3>& holds) {
  return (holds[0] ? 1U : 0U) | (holds[1] ? 2U : 0U) | (holds[2] ? 4U : 0U);
}

// Every hold's expectation, and the best of them; the chances of the classes from the cache
// when one is given.
HoldOdds holdOdds(Evaluator& evaluator, const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                  OddsCache* cache) {
  const std::array<std::vector<ClassChance>, 8>* known =
      cache != nullptr ? &cache->classes(play, dealt) : nullptr;
  const auto expected = [&](const std::array<bool, 3>& holds) {
    return known != nullptr ? expectedOver(evaluator, (*known)[holdIndex(holds)])
                            : expectedWith(evaluator, play, dealt, holds);
  };
  HoldOdds odds;
  const std::array<bool, 3> all{true, true, true};
  odds.expected[holdIndex(all)] = expected(all);
  odds.best = {all, odds.expected[holdIndex(all)]};
  for (const bool middle : {true, false}) {
    for (const bool left : {false, true}) {
      for (const bool right : {false, true}) {
        const std::array<bool, 3> holds{left, middle, right};
        if (holds == all) continue;
        const double points = expected(holds);
        odds.expected[holdIndex(holds)] = points;
        // Ties keep the cards: holding more is never worse for the player.
        if (!noBetter(points, odds.best.expectedPoints)) odds.best = {holds, points};
      }
    }
  }
  return odds;
}

HoldChoice bestChoice(Evaluator& evaluator, const PlayConditions& play,
                      const std::array<CardKind, 3>& dealt) {
  return holdOdds(evaluator, play, dealt, nullptr).best;
}

}  // namespace

std::string_view policyName(HoldPolicy policy) {
  switch (policy) {
    case HoldPolicy::None: return "none";
    case HoldPolicy::All: return "all";
    case HoldPolicy::Best: return "best";
    case HoldPolicy::Hint: return "hint";
  }
  return "";
}

KindOdds rolledKindOdds(int16_t heroineThreshold, bool heroineChance) {
  KindOdds odds;
  const RollRange rolls = heroineChance ? kHeroineChanceDrawRoll : kDrawRoll;
  for (int16_t roll = rolls.lo; roll <= rolls.hi; ++roll) {
    ++odds.ways[static_cast<std::size_t>(kindOfRoll(roll, heroineThreshold))];
    ++odds.rolls;
  }
  return odds;
}

PlayConditions averagePlay(Middle middle) {
  PlayConditions play;
  play.bonusPlay = middle != kOrdinaryPlay;
  if (play.bonusPlay) {
    play.bonusFaceSelector = middle;
    play.bonusFaceValue = bonusFace(middle).value;
    play.ringInPlay = middle == kSelectorRing;
    play.charmInPlay = middle == kSelectorCharm;
  }
  play.tripleHeroinesPrize = prizeOutcomes(kTripleHeroinesPrizes);
  play.pieDayPrize = prizeOutcomes(kPieDayPrizes);
  play.pigeonPrize = prizeOutcomes(kPigeonPrizes);
  play.progressivePot = kProgressivePotStart;
  play.bewitchedPot = kBewitchedPotStart;
  return play;
}

PlayConditions currentPlay(const GameState& s) {
  PlayConditions play;
  play.bonusPlay = s.bonusPlay();
  play.bonusFaceSelector = s.bonusFaceSelector;
  play.bonusFaceValue = play.bonusPlay ? s.bonusFaceValue : int16_t{1};
  play.ringInPlay = s.ringPlay();
  play.charmInPlay = s.charmPlay();
  play.afterRingPlay = s.afterRingPlay();
  play.heroineChance = s.heroineChance();
  play.charmMemory = s.charmMemory();
  if (play.charmMemory) play.charmKinds = s.charmKinds;
  play.savedMultiplier = s.savedMultiplier;
  play.repeatRank = s.repeatRank;
  play.tripleHeroinesPrize = {{static_cast<double>(s.tripleHeroinesPrize), 1.0}};
  play.pieDayPrize = {{static_cast<double>(s.pieDayPrize), 1.0}};
  play.pigeonPrize = {{static_cast<double>(s.pigeonPrize), 1.0}};
  play.progressivePot = s.progressivePot;
  play.bewitchedPot = s.bewitchedPot;
  return play;
}

double expectedPoints(const PlayConditions& play, const std::array<CardKind, 3>& hand) {
  Evaluator evaluator(play);
  return evaluator.points(hand);
}

double expectedAfterHolds(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                          const std::array<bool, 3>& holds) {
  Evaluator evaluator(play);
  return expectedWith(evaluator, play, dealt, holds);
}

HoldOdds holdOdds(const PlayConditions& play, const std::array<CardKind, 3>& dealt, OddsCache* cache) {
  Evaluator evaluator(play, cache);
  return holdOdds(evaluator, play, dealt, cache);
}

constexpr std::size_t kCacheBound = 1 << 15;

const std::array<std::vector<ClassChance>, 8>& OddsCache::classes(const PlayConditions& play,
                                                                  const std::array<CardKind, 3>& dealt) {
  // Everything the redrawn cards and the rank read, and nothing the points read.
  Key key{};
  std::size_t i = 0;
  for (const bool flag : {play.bonusPlay, play.ringInPlay, play.charmInPlay, play.afterRingPlay,
                          play.heroineChance, play.charmMemory})
    key[i++] = flag ? 1 : 0;
  key[i++] = play.bonusPlay ? play.bonusFaceSelector : int16_t{0};
  for (const CardKind k : play.charmKinds) key[i++] = play.charmMemory ? static_cast<int16_t>(k) : int16_t{0};
  for (const CardKind k : dealt) key[i++] = static_cast<int16_t>(k);
  // A bound for the charm's many memories: past it, start afresh.
  if (known_.size() >= kCacheBound) known_.clear();
  auto [entry, added] = known_.try_emplace(key);
  if (added) {
    for (std::size_t h = 0; h < 8; ++h)
      entry->second[h] = redrawClasses(play, dealt, {(h & 1U) != 0, (h & 2U) != 0, (h & 4U) != 0});
  }
  return entry->second;
}

double HoldOdds::of(const std::array<bool, 3>& holds) const { return expected[holdIndex(holds)]; }

HoldChoice bestHoldChoice(const PlayConditions& play, const std::array<CardKind, 3>& dealt) {
  Evaluator evaluator(play);
  return bestChoice(evaluator, play, dealt);
}

std::array<bool, 3> bestHolds(Middle middle, const std::array<CardKind, 3>& dealt) {
  return bestHoldChoice(averagePlay(middle), dealt).holds;
}

PlayOdds playOdds(Middle middle, HoldPolicy policy) {
  const PlayConditions play = averagePlay(middle);
  Evaluator evaluator(play);
  std::array<KindChances, 3> deal{};
  for (std::size_t i = 0; i < 3; ++i)
    deal[i] = drawChances(play, static_cast<int16_t>(i), kDealHeroineThreshold);
  PlayOdds odds;
  for (int a = 0; a < kKindCount; ++a) {
    for (int b = 0; b < kKindCount; ++b) {
      for (int c = 0; c < kKindCount; ++c) {
        const double chance = deal[0][static_cast<std::size_t>(a)] * deal[1][static_cast<std::size_t>(b)] *
                              deal[2][static_cast<std::size_t>(c)];
        if (chance == 0.0) continue;
        const std::array<CardKind, 3> dealt{static_cast<CardKind>(a), static_cast<CardKind>(b),
                                            static_cast<CardKind>(c)};
        std::array<bool, 3> holds{false, false, false};
        if (policy == HoldPolicy::All) holds = {true, true, true};
        if (policy == HoldPolicy::Best || policy == HoldPolicy::Hint)
          holds = bestChoice(evaluator, play, dealt).holds;
        forEachRedraw(play, dealt, holds, [&](const auto& hand, double p) {
          odds.rank[rankOf(play, hand)] += chance * p;
          odds.expectedPoints += chance * p * evaluator.points(hand);
        });
      }
    }
  }
  return odds;
}

}  // namespace ayaboshi
