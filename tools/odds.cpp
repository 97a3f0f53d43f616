#include "odds.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "draw_rules.h"

namespace ayaboshi {

namespace {

constexpr double kPointsLimit = 1e9;
constexpr int32_t kGoldFactorCap = 10000;

struct Outcome {
  double value;
  double chance;
};

// The base points a rank can pay, with their chances.
std::vector<Outcome> basePointOutcomes(HandRank rank) {
  // Prize bands by roll 1-45, 46-90, 91-99, 100.
  constexpr double kBandChance[] = {0.45, 0.45, 0.09, 0.01};
  auto bands = [&](std::array<double, 4> values) {
    std::vector<Outcome> out;
    for (int i = 0; i < 4; ++i) out.push_back({values[static_cast<std::size_t>(i)], kBandChance[i]});
    return out;
  };
  const HandRow& row = handRow(rank);
  switch (row.pays) {
    case Pays::Fixed: return {{static_cast<double>(row.points), 1.0}};
    case Pays::TripleHeroinesPrize: return bands({2000, 4000, 10000, 100000});
    case Pays::PieDayPrize: return bands({8000, 16000, 40000, 400000});
    case Pays::PigeonPrize: return bands({4000, 2000, 50000, 50000});
    case Pays::ProgressivePot: return {{10000.0, 1.0}};
    case Pays::BewitchedPot: return {{-1000.0, 1.0}};
    case Pays::Penalty: return {{-115.0, 1.0}};  // the average of -30..-200; no limit reaches it
  }
  return {};
}

// The product of the three number cards of the ３カードチャンス, with its chance.
std::vector<Outcome> threeCardFactors() {
  constexpr std::array<Outcome, 7> kCard{{{1, 0.20}, {2, 0.20}, {3, 0.20}, {5, 0.15}, {10, 0.10}, {20, 0.10}, {100, 0.05}}};
  std::vector<Outcome> out;
  for (const auto& a : kCard)
    for (const auto& b : kCard)
      for (const auto& c : kCard) out.push_back({a.value * b.value * c.value, a.chance * b.chance * c.chance});
  return out;
}

double limited(double multiplier, double basePoints) {
  const double limit = std::fabs(std::nearbyint(kPointsLimit / basePoints));
  return std::min(multiplier, limit) * basePoints;
}

int16_t faceValue(Middle middle) { return middle == kOrdinaryPlay ? int16_t{1} : bonusFace(middle).value; }

HandRank rankOf(Middle middle, const std::array<CardKind, 3>& hand) {
  KindCounts counts{};
  for (const CardKind k : hand) ++counts[static_cast<std::size_t>(k)];
  const bool ring = middle == kSelectorRing;
  if (ring) --counts[kind::Kaede];
  return rankHand(counts, ring, middle == kSelectorCharm);
}

}  // namespace

std::string_view policyName(HoldPolicy policy) {
  switch (policy) {
    case HoldPolicy::None: return "none";
    case HoldPolicy::All: return "all";
    case HoldPolicy::Best: return "best";
  }
  return "";
}

KindOdds rolledKindOdds(int16_t heroineThreshold, bool heroineChance) {
  KindOdds odds;
  const int16_t lowest = heroineChance ? kLowestHeroineChanceRoll : kLowestRoll;
  for (int16_t roll = lowest; roll <= kHighestRoll; ++roll) {
    ++odds.ways[static_cast<std::size_t>(kindOfRoll(roll, heroineThreshold))];
    ++odds.rolls;
  }
  return odds;
}

double expectedPoints(Middle middle, const std::array<CardKind, 3>& hand) {
  const HandRank rank = rankOf(middle, hand);
  const double face = faceValue(middle);
  if (rank == 2) {
    // Three 楓: the number cards replace the multiplier (a bonus face still counts).
    double sum = 0.0;
    for (const Outcome& f : threeCardFactors()) sum += f.chance * limited(face * f.value, 4000.0);
    return sum;
  }
  double gold = 1.0;
  if (rank != kNoHand) {
    for (const CardKind k : hand) gold *= k == kind::Kosuke ? kGoldCardFactor : 1;
    gold = std::min(gold, static_cast<double>(kGoldFactorCap));
  }
  double sum = 0.0;
  for (const Outcome& base : basePointOutcomes(rank)) sum += base.chance * limited(face * gold, base.value);
  return sum;
}

namespace {

// Walks every final hand that a dealt hand can become under the given holds, with its chance.
template <class Visit>
void forEachRedraw(Middle middle, const std::array<CardKind, 3>& dealt, const std::array<bool, 3>& holds,
                   Visit&& visit) {
  const KindOdds redraw = rolledKindOdds(kRedrawHeroineThreshold);
  const double perRoll = 1.0 / redraw.rolls;
  // The middle card, and outside bonus plays the right one too, come back the same.
  const bool rightFixed = middle == kOrdinaryPlay;
  const bool redrawLeft = !holds[0];
  const bool redrawRight = !holds[2] && !rightFixed;
  for (int a = 0; a < kKindCount; ++a) {
    if (redrawLeft ? redraw.ways[static_cast<std::size_t>(a)] == 0 : a != dealt[0]) continue;
    for (int c = 0; c < kKindCount; ++c) {
      if (redrawRight ? redraw.ways[static_cast<std::size_t>(c)] == 0 : c != dealt[2]) continue;
      const double chance = (redrawLeft ? redraw.ways[static_cast<std::size_t>(a)] * perRoll : 1.0) *
                            (redrawRight ? redraw.ways[static_cast<std::size_t>(c)] * perRoll : 1.0);
      visit(std::array<CardKind, 3>{static_cast<CardKind>(a), dealt[1], static_cast<CardKind>(c)}, chance);
    }
  }
}

double expectedAfterHolds(Middle middle, const std::array<CardKind, 3>& dealt, const std::array<bool, 3>& holds) {
  double sum = 0.0;
  forEachRedraw(middle, dealt, holds, [&](const auto& hand, double chance) { sum += chance * expectedPoints(middle, hand); });
  return sum;
}

}  // namespace

std::array<bool, 3> bestHolds(Middle middle, const std::array<CardKind, 3>& dealt) {
  std::array<bool, 3> best{true, true, true};
  double bestPoints = expectedAfterHolds(middle, dealt, best);
  for (const bool left : {false, true}) {
    for (const bool right : {false, true}) {
      const std::array<bool, 3> holds{left, true, right};
      const double points = expectedAfterHolds(middle, dealt, holds);
      // Ties keep the cards: holding more is never worse for the player.
      if (points > bestPoints + 1e-9) {
        best = holds;
        bestPoints = points;
      }
    }
  }
  return best;
}

PlayOdds playOdds(Middle middle, HoldPolicy policy) {
  PlayOdds odds;
  const KindOdds deal = rolledKindOdds(kDealHeroineThreshold);
  const CardKind middleKind = kind::Kaede;  // 楓, a bonus face, the charm or the ring: all kind 0
  for (int a = 0; a < kKindCount; ++a) {
    for (int c = 0; c < kKindCount; ++c) {
      const bool rightFixed = middle == kOrdinaryPlay;
      if (rightFixed && c != kind::Yoshihiro) continue;
      const double chance = deal.ways[static_cast<std::size_t>(a)] / static_cast<double>(deal.rolls) *
                            (rightFixed ? 1.0 : deal.ways[static_cast<std::size_t>(c)] / static_cast<double>(deal.rolls));
      if (chance == 0.0) continue;
      const std::array<CardKind, 3> dealt{static_cast<CardKind>(a), middleKind, static_cast<CardKind>(c)};
      std::array<bool, 3> holds{false, false, false};
      if (policy == HoldPolicy::All) holds = {true, true, true};
      if (policy == HoldPolicy::Best) holds = bestHolds(middle, dealt);
      forEachRedraw(middle, dealt, holds, [&](const auto& hand, double p) {
        odds.rank[rankOf(middle, hand)] += chance * p;
        odds.expectedPoints += chance * p * expectedPoints(middle, hand);
      });
    }
  }
  return odds;
}

int oddsMain(std::ostream& out) {
  constexpr std::array<std::string_view, 8> kMiddleNames{"ordinary play", "", "bonus 楓×2", "bonus 楓×5",
                                                         "bonus 楓×50", "bonus 500", "bonus charm", "bonus ring"};
  constexpr std::array<HoldPolicy, 3> kPolicies{HoldPolicy::None, HoldPolicy::All, HoldPolicy::Best};
  out.setf(std::ios::fixed);
  out.precision(6);
  for (const Middle middle : {Middle{0}, Middle{2}, Middle{3}, Middle{4}, Middle{5}, Middle{6}, Middle{7}}) {
    out << "# " << kMiddleNames[static_cast<std::size_t>(middle)] << '\n';
    for (const HoldPolicy policy : kPolicies) {
      const PlayOdds odds = playOdds(middle, policy);
      out << "holds " << policyName(policy) << "  expected points " << odds.expectedPoints << '\n';
      for (const auto& [rank, chance] : odds.rank) {
        out << "  " << rank << ' ' << chance << ' ' << handRow(rank).text << '\n';
      }
    }
    out << '\n';
  }
  out << "Expected points are for one play on its own: no repeat series, pots at 10000 and -1000,\n"
         "prizes and the penalty at their average, the ３カードチャンス factors averaged.\n";
  return 0;
}

}  // namespace ayaboshi
