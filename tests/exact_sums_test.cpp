// The judge's sums take shortcuts: each hand's class looked up in a table, the points that read
// no prize and no pot looked up, the redrawn cards' chances kept by the draw rules they come
// from, and holds that change no chance summed once. Each is there for speed alone, so every
// expectation must come out as the plain enumeration sums it, to the last bit: for every final
// hand, for plays drawn at random over everything a play's conditions can say, and for every
// play of whole games, with and without a cache kept from play to play.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "auto_player.h"
#include "game.h"
#include "judge.h"
#include "null_port.h"
#include "odds.h"

namespace ayaboshi {
namespace {

std::array<bool, 3> holdsOf(unsigned mask) { return {(mask & 1U) != 0, (mask & 2U) != 0, (mask & 4U) != 0}; }

std::string describe(const PlayConditions& play, const std::array<CardKind, 3>& dealt) {
  std::ostringstream out;
  out << "dealt " << dealt[0] << ' ' << dealt[1] << ' ' << dealt[2] << ", bonus " << play.bonusPlay
      << " face " << play.bonusFaceSelector << " ×" << play.bonusFaceValue << ", ring " << play.ringInPlay
      << " charm " << play.charmInPlay << " after ring " << play.afterRingPlay << " heroine chance "
      << play.heroineChance << ", memory " << play.charmMemory << ' ' << play.charmKinds[0] << ' '
      << play.charmKinds[1] << ' ' << play.charmKinds[2] << ", repeat " << play.repeatRank << " ×"
      << play.savedMultiplier << ", pots " << play.progressivePot << ' ' << play.bewitchedPot;
  return out.str();
}

// Where the judge's sums part from the plain enumeration for this play, if they do: every
// hold's expectation without a cache and with `cache`, and the cache's lists of class chances.
std::optional<std::string> firstDifference(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                                           OddsCache& cache) {
  const HoldOdds fresh = holdOdds(play, dealt);
  const HoldOdds kept = holdOdds(play, dealt, &cache);
  for (unsigned mask = 0; mask < 8; ++mask) {
    const std::array<bool, 3> holds = holdsOf(mask);
    const double plain = expectedAfterHolds(play, dealt, holds);
    for (const auto& [way, odds] :
         {std::pair{"without a cache", &fresh}, std::pair{"with the cache", &kept}}) {
      if (std::bit_cast<uint64_t>(odds->of(holds)) != std::bit_cast<uint64_t>(plain)) {
        std::ostringstream out;
        out.precision(17);
        out << way << ", holds " << mask << ": " << odds->of(holds) << " where the plain sum is " << plain;
        return out.str();
      }
    }
    const std::span<const ClassChance> classes = cache.classes(play, dealt, holds);
    if (!std::ranges::equal(classes, redrawClasses(play, dealt, holds)))
      return "the cache's class chances, holds " + std::to_string(mask);
  }
  if (kept.best.holds != fresh.best.holds) return std::string("the best holds with the cache");
  return std::nullopt;
}

// Every hand held whole is its own class, in every plane of the table.
TEST(ExactSums, EveryFinalHandIsItsOwnClass) {
  OddsCache cache;
  for (const bool ring : {false, true}) {
    for (const bool charm : {false, true}) {
      PlayConditions play;
      play.ringInPlay = ring;
      play.charmInPlay = charm;
      for (CardKind a = 0; a < kKindCount; ++a) {
        for (CardKind b = 0; b < kKindCount; ++b) {
          for (CardKind c = 0; c < kKindCount; ++c) {
            const std::array<CardKind, 3> hand{a, b, c};
            const std::span<const ClassChance> held = cache.classes(play, hand, {true, true, true});
            ASSERT_TRUE(std::ranges::equal(held, redrawClasses(play, hand, {true, true, true})))
                << describe(play, hand);
          }
        }
      }
    }
  }
}

// A play's conditions drawn at random: the game's bonus faces and others, the ring, the charm
// and its memory, the play after a ring, the ヒロインチャンス, repeat series, prizes as single
// values or over their bands, pots up to the payout limit.
class RandomPlays {
 public:
  explicit RandomPlays(uint64_t seed) : random_(seed) {}

  std::pair<PlayConditions, std::array<CardKind, 3>> next() {
    const bool bonus = chance(0.7);
    const Middle middle = bonus ? static_cast<Middle>(pick(2, 7)) : kOrdinaryPlay;
    PlayConditions play = averagePlay(middle);
    if (bonus && chance(0.1)) play.bonusFaceValue = static_cast<int16_t>(pick(1, 600));
    if (chance(0.05)) play.ringInPlay = !play.ringInPlay;
    if (chance(0.05)) play.charmInPlay = !play.charmInPlay;
    play.afterRingPlay = chance(0.1);
    play.heroineChance = chance(0.1);
    play.charmMemory = chance(0.15);
    for (CardKind& k : play.charmKinds) k = anyKind();
    if (chance(0.4)) {
      play.repeatRank = kHandTable[static_cast<std::size_t>(pick(0, std::ssize(kHandTable) - 1))].rank;
      play.savedMultiplier = std::array{0, kFirstRepeat, kLongRepeat, pick(2, 40)}[pick(0, 3)];
    }
    for (PrizeOdds* prize : {&play.tripleHeroinesPrize, &play.pieDayPrize, &play.pigeonPrize})
      if (chance(0.5)) *prize = {{static_cast<double>(pick(1000, 2000000)), 1.0}};
    play.progressivePot = pick(kProgressivePotStart, chance(0.2) ? kProgressivePotCeiling : 500000);
    play.bewitchedPot = pick(chance(0.2) ? kBewitchedPotFloor : -500000, kBewitchedPotStart);
    std::array<CardKind, 3> dealt{anyKind(), anyKind(), anyKind()};
    if (bonus && chance(0.7)) dealt[1] = kind::Kaede;  // the special card counts as 楓
    return {play, dealt};
  }

 private:
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  int32_t pick(int64_t lo, int64_t hi) {
    return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(random_));
  }
  CardKind anyKind() { return static_cast<CardKind>(pick(0, kKindCount - 1)); }

  std::mt19937_64 random_;
};

TEST(ExactSums, RandomPlaysSumAsThePlainEnumeration) {
  RandomPlays plays(20240601);
  OddsCache cache;  // shared by all, so that kept lists meet other prizes, pots and series
  for (int i = 0; i < 1500; ++i) {
    const auto [play, dealt] = plays.next();
    const auto difference = firstDifference(play, dealt, cache);
    ASSERT_FALSE(difference) << "play " << i << ", " << describe(play, dealt) << ": " << *difference;
  }
}

// The plays of whole games as they stood when Change was pressed.
class ChangeRecorder final : public NullPort {
 public:
  void changePressed(const GameState& state, const std::array<bool, 3>& holds) override {
    plays.emplace_back(state, holds);
  }
  std::vector<std::pair<GameState, std::array<bool, 3>>> plays;
};

// Every Change of whole games judged as the window and stats judge it, with one cache for the
// session, against the plain sums; the judgement the same with and without the cache.
TEST(ExactSums, EveryChangeOfWholeGamesIsJudgedAsThePlainSumsSay) {
  HoldTable table;
  for (const HoldPolicy policy : {HoldPolicy::None, HoldPolicy::Best, HoldPolicy::Hint}) {
    RandomSource random = RandomSource::seeded(11 + static_cast<uint64_t>(policy));
    ChangeRecorder port;
    Game game(port, random);
    game.load();
    AutoPlayer player(game, policy, table);
    while (port.gamesEnded < 25 && player.step()) {
    }
    OddsCache cache;
    for (std::size_t i = 0; i < port.plays.size(); ++i) {
      const auto& [s, holds] = port.plays[i];
      const std::string where = std::string(policyName(policy)) + ", play " + std::to_string(i);
      const auto difference = firstDifference(currentPlay(s), s.slotKinds, cache);
      ASSERT_FALSE(difference) << where << ", " << describe(currentPlay(s), s.slotKinds) << ": "
                               << *difference;
      const PlayJudgement plain = judgePlay(s, holds);
      const PlayJudgement kept = judgePlay(s, holds, &cache);
      EXPECT_EQ(kept.bestHolds, plain.bestHolds) << where;
      EXPECT_EQ(std::bit_cast<uint64_t>(kept.bestExpectation), std::bit_cast<uint64_t>(plain.bestExpectation))
          << where;
      EXPECT_EQ(std::bit_cast<uint64_t>(kept.chosenExpectation),
                std::bit_cast<uint64_t>(plain.chosenExpectation))
          << where;
      EXPECT_EQ(kept.bestHold, plain.bestHold) << where;
    }
  }
}

}  // namespace
}  // namespace ayaboshi
