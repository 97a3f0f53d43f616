// The tables the game promises, checked against what it draws: many draws with fixed seeds,
// compared with the published chances by a chi-square test at the 0.1 % level. The seeds are
// fixed, so a pass is repeatable; a wrong threshold or band shows as a huge statistic.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <vector>

#include "auto_player.h"
#include "game.h"
#include "null_port.h"
#include "odds.h"
#include "stats.h"

namespace ayaboshi::testing {
namespace {

// Upper 0.1 % points of the chi-square distribution, by degrees of freedom 1..14.
constexpr std::array<double, 15> kCritical{0,      10.828, 13.816, 16.266, 18.467, 20.515, 22.458, 24.322,
                                           26.124, 27.877, 29.588, 31.264, 32.909, 34.528, 36.123};

// Observed counts by category against expected weights (any scale). Categories expected
// to be empty must stay empty.
void expectFits(const std::map<int, int64_t>& observed, const std::map<int, double>& weights,
                const std::string& what) {
  const double totalWeight = std::accumulate(weights.begin(), weights.end(), 0.0,
                                             [](double sum, const auto& w) { return sum + w.second; });
  int64_t n = 0;
  for (const auto& [category, count] : observed) {
    n += count;
    EXPECT_TRUE(weights.count(category) == 1 && weights.at(category) > 0)
        << what << ": " << category << " came " << count << " times but should never come";
  }
  double chi = 0.0;
  int categories = 0;
  for (const auto& [category, weight] : weights) {
    if (weight <= 0) continue;
    const double expected = static_cast<double>(n) * weight / totalWeight;
    ASSERT_GE(expected, 5.0) << what << ": too few draws for category " << category;
    const auto it = observed.find(category);
    const double o = it == observed.end() ? 0.0 : static_cast<double>(it->second);
    chi += (o - expected) * (o - expected) / expected;
    ++categories;
  }
  ASSERT_GE(categories, 2);
  ASSERT_LT(categories - 1, static_cast<int>(kCritical.size()));
  EXPECT_LT(chi, kCritical[static_cast<std::size_t>(categories - 1)])
      << what << ": chi-square " << chi << " with " << categories - 1 << " degrees of freedom over " << n
      << " draws";
}

// A fresh game for each sample: the draws of START and of the deal come from a shared
// seeded source, so the samples are independent draws of one fixed sequence.
struct Sampler {
  RandomSource random = RandomSource::seeded(20261213);
  NullPort port;

  template <class Setup, class Read>
  std::map<int, int64_t> sample(int n, Setup&& setup, Read&& read) {
    std::map<int, int64_t> counts;
    for (int i = 0; i < n; ++i) {
      Game game(port, random);
      game.load();
      setup(game);
      for (const int value : read(game)) ++counts[value];
    }
    return counts;
  }
};

constexpr int kSamples = 20000;

std::vector<int> dealtLeftCard(Game& g) {
  g.clickStart();
  g.advanceTo(g.scheduler().now() + 1500);
  return {g.state().slotKinds[0]};
}

std::vector<int> redrawnLeftCard(Game& g) {
  g.clickStart();
  g.advanceTo(g.scheduler().now() + 1500);
  g.clickChange();
  g.advanceTo(g.scheduler().now() + 2600);
  return {g.state().slotKinds[0]};
}

TEST(DrawTables, TheKindsOfADealtCard) {
  Sampler s;
  const std::map<int, double> deal{{0, 5}, {1, 5}, {2, 5},  {3, 8},  {4, 8},  {5, 7},  {6, 7}, {7, 7},
                                   {8, 7}, {9, 7}, {10, 7}, {11, 7}, {12, 7}, {13, 7}, {14, 7}};
  expectFits(s.sample(
                 kSamples, [](Game&) {}, dealtLeftCard),
             deal, "dealt card");
}

TEST(DrawTables, TheKindsOfARedrawnCard) {
  Sampler s;
  const std::map<int, double> redraw{{0, 7}, {1, 7}, {2, 6},  {3, 7},  {4, 7},  {5, 7},  {6, 7}, {7, 7},
                                     {8, 7}, {9, 7}, {10, 7}, {11, 7}, {12, 6}, {13, 6}, {14, 6}};
  expectFits(s.sample(
                 kSamples, [](Game&) {}, redrawnLeftCard),
             redraw, "redrawn card");
}

TEST(DrawTables, TheHeroineChanceDealsOnlyHeroines) {
  Sampler s;
  const auto heroineChance = [](Game& g) { g.mutableState().heroineChanceActive = 1; };
  const std::map<int, double> heroines{{0, 4}, {1, 5}, {2, 4}};
  expectFits(s.sample(kSamples, heroineChance, dealtLeftCard), heroines, "dealt in the ヒロインチャンス");
  expectFits(s.sample(kSamples, heroineChance, redrawnLeftCard), heroines, "redrawn in the ヒロインチャンス");
}

TEST(StartTables, TheProgressiveRate) {
  Sampler s;
  const auto rate = [](Game& g) {
    g.clickStart();
    return std::vector<int>{g.state().progressiveRate};
  };
  expectFits(s.sample(
                 kSamples, [](Game&) {}, rate),
             {{1, 40}, {2, 30}, {5, 20}, {50, 10}}, "progressive rate");
}

TEST(StartTables, TheThreePrizeBands) {
  Sampler s;
  std::array<std::map<int, int64_t>, 3> prizes;
  s.sample(
      kSamples, [](Game&) {},
      [&](Game& g) {
        g.clickStart();
        ++prizes[0][g.state().pieDayPrize];
        ++prizes[1][g.state().pigeonPrize];
        ++prizes[2][g.state().tripleHeroinesPrize];
        return std::vector<int>{};
      });
  expectFits(prizes[0], {{8000, 45}, {16000, 45}, {40000, 9}, {400000, 1}}, "pie-day prize");
  expectFits(prizes[1], {{4000, 45}, {2000, 45}, {50000, 10}}, "pigeon prize");
  expectFits(prizes[2], {{2000, 45}, {4000, 45}, {10000, 9}, {100000, 1}}, "triple-heroines prize");
}

TEST(BonusTables, TheSpecialCardOfABonusPlayByCategory) {
  const std::array<std::map<int, double>, 3> tables{{
      {{2, 35}, {3, 35}, {4, 15}, {5, 8}, {6, 5}, {7, 2}},
      {{3, 40}, {4, 40}, {5, 10}, {6, 5}, {7, 5}},
      {{4, 30}, {5, 30}, {6, 25}, {7, 15}},
  }};
  for (int16_t category = 0; category < 3; ++category) {
    Sampler s;
    const auto bonusPlay = [category](Game& g) {
      g.mutableState().bonusCategory = category;
      g.mutableState().bonusPlaysLeft = 5;
    };
    const auto face = [](Game& g) {
      g.clickStart();
      return std::vector<int>{g.state().bonusFaceSelector};
    };
    expectFits(s.sample(kSamples, bonusPlay, face), tables[static_cast<std::size_t>(category)],
               "bonus face, category " + std::to_string(category));
  }
}

// Three 楓 through a charm memory of 楓 only: the ３カードチャンス reveals its number cards.
TEST(BonusTables, TheNumberCardsOfTheThreeCardChance) {
  Sampler s;
  const auto allKaede = [](Game& g) { g.mutableState().charmKinds = {0, 0, 0}; };
  const auto factors = [](Game& g) {
    g.clickStart();
    g.advanceTo(g.scheduler().now() + 1500);
    g.clickCard(0);
    g.clickCard(1);
    g.clickCard(2);
    g.clickChange();
    g.advanceTo(g.scheduler().now() + 1 + 3600);  // tally, then the reveal of all three
    EXPECT_EQ(g.state().handRank, HandRank::ThreeKaede);
    std::vector<int> faces;
    for (int slot = 0; slot < 3; ++slot) faces.push_back(g.screen().state(cardSlot(slot)).picture.index);
    return faces;
  };
  const std::map<int, double> steps{{15, 20}, {16, 20}, {17, 20}, {18, 15}, {19, 10}, {20, 10}, {21, 5}};
  expectFits(s.sample(kSamples / 3, allKaede, factors), steps, "３カードチャンス number cards");
}

// Whole games: the stops of the roulette, and the ranks of ordinary plays against the exact
// odds of each hold policy.
TEST(WholeGames, RouletteStopsAndOrdinaryRanksMatchTheTables) {
  for (const HoldPolicy policy : {HoldPolicy::None, HoldPolicy::All, HoldPolicy::Best}) {
    StatsOptions options;
    options.games = 4000;
    options.seed = 11 + static_cast<uint64_t>(policy);
    options.holds = policy;
    const StatsResult result = runStats(options);
    ASSERT_EQ(result.games, options.games);
    EXPECT_EQ(result.invalidRecords, 0);
    expectFits(result.rouletteStops,
               {{1, 100}, {2, 100}, {3, 100}, {4, 199}, {5, 11}, {6, 200}, {7, 100}, {8, 100}, {9, 90}},
               "roulette stops");
    std::map<int, double> exact;
    for (const auto& [rank, chance] : playOdds(kOrdinaryPlay, policy).rank) exact[rankNumber(rank)] = chance;
    expectFits(result.ordinaryRanks, exact, "ordinary ranks, holds " + std::string(policyName(policy)));
  }
}

}  // namespace
}  // namespace ayaboshi::testing
