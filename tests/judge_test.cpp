// Skill and luck: a play held worse than the hint gives up what the odds say, every play of a
// game is judged and its points are the game's score, and over many games the cards are fair
// to every hold policy (the mean luck within its measured error of 0).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "auto_player.h"
#include "game.h"
#include "judge.h"
#include "judging_port.h"
#include "stats.h"

namespace ayaboshi {
namespace {

TEST(PlayJudge, AWorseHoldGivesUpWhatTheOddsSay) {
  GameState s;
  s.pigeonPrize = 4000;
  s.slotKinds = {kind::Pigeon, kind::Kaede, kind::Yoshihiro};  // ハト楓 as dealt
  const PlayConditions play = currentPlay(s);
  const HoldChoice best = bestHoldChoice(play, s.slotKinds);
  const double none = expectedAfterHolds(play, s.slotKinds, {false, false, false});
  ASSERT_LT(none, best.expectedPoints - 1.0);

  GameJudge judge;
  const PlayJudgement& j = judge.changePressed(s, {false, false, false});
  EXPECT_FALSE(j.bestHold);
  EXPECT_EQ(j.bestHolds, best.holds);
  EXPECT_DOUBLE_EQ(j.bestExpectation, best.expectedPoints);
  EXPECT_DOUBLE_EQ(j.skill(), none - best.expectedPoints);
  judge.playSettled(-120);
  EXPECT_DOUBLE_EQ(judge.lastPlay()->luck(), -120 - none);

  // The hint's own holds: nothing given up.
  const PlayJudgement& held = judge.changePressed(s, best.holds);
  EXPECT_TRUE(held.bestHold);
  EXPECT_EQ(held.skill(), 0.0);
  judge.playSettled(4000);

  const GameJudgement game = judge.gameEnded();
  EXPECT_EQ(game.plays, 2);
  EXPECT_EQ(game.bestHolds, 1);
  EXPECT_EQ(game.points, 4000 - 120);
  EXPECT_DOUBLE_EQ(game.skill, none - best.expectedPoints);
  EXPECT_DOUBLE_EQ(game.luck, 4000 - best.expectedPoints - 120 - none);
  EXPECT_DOUBLE_EQ(game.accuracy(), 0.5);
  EXPECT_EQ(judge.game().plays, 0);  // the next game starts afresh
}

TEST(PlayJudge, TheCacheChangesNoFigure) {
  GameState s;
  s.tripleHeroinesPrize = 2000;
  s.pieDayPrize = 8000;
  s.pigeonPrize = 4000;
  s.bonusPlaysLeft = 3;
  s.bonusFaceSelector = 2;
  s.bonusFaceValue = bonusFace(2).value;
  OddsCache cache;
  for (CardKind a = 0; a < kKindCount; ++a) {
    for (int mask = 0; mask < 8; ++mask) {
      const std::array<bool, 3> holds{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
      s.slotKinds = {a, kind::Kaede, kind::Kosuke};
      for (int twice = 0; twice < 2; ++twice) {
        const PlayJudgement plain = judgePlay(s, holds);
        const PlayJudgement cached = judgePlay(s, holds, &cache);
        EXPECT_EQ(cached.bestHolds, plain.bestHolds);
        EXPECT_EQ(cached.bestExpectation, plain.bestExpectation);
        EXPECT_EQ(cached.chosenExpectation, plain.chosenExpectation);
        EXPECT_EQ(cached.bestHolds, bestHoldChoice(currentPlay(s), s.slotKinds).holds);
      }
    }
  }
}

// Whole games with a judge beside them (JudgingPort): every START is judged and settled, and
// the judged points are the score the game reports.
TEST(GameJudge, EveryPlayIsJudgedAndItsPointsAreTheScore) {
  HoldTable table;
  for (const HoldPolicy policy : {HoldPolicy::None, HoldPolicy::Best}) {
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      RandomSource random = RandomSource::seeded(seed);
      JudgingPort port;
      Game game(port, random);
      game.load();
      AutoPlayer player(game, policy, table);
      while (!port.summary && player.step()) {
      }
      ASSERT_TRUE(port.summary) << "seed " << seed;
      EXPECT_EQ(port.judged.plays, port.summary->plays) << "seed " << seed;
      if (std::llabs(port.judged.points) < std::numeric_limits<int32_t>::max()) {  // the score saturates
        EXPECT_EQ(port.judged.points, port.summary->score) << "seed " << seed;
      }
    }
  }
}

// Over many games of each policy: points = best expectation + skill + luck in every game,
// skill never positive (0 for the hint's holds, held every time), and the mean luck within
// its standard error, measured from the games, of 0.
void expectFairLuck(HoldPolicy policy, int64_t games, uint64_t seed) {
  StatsOptions options;
  options.games = games;
  options.seed = seed;
  options.holds = policy;
  options.jobs = 2;
  std::vector<std::pair<int64_t, GameJudgement>> judgements;
  // Every game once, in game order, whichever thread played it.
  options.eachJudgedGame = [&](int64_t index, const GameJudgement& g) {
    EXPECT_EQ(index, static_cast<int64_t>(judgements.size()));
    judgements.emplace_back(index, g);
  };
  const StatsResult r = runStats(options);
  ASSERT_EQ(static_cast<int64_t>(judgements.size()), games);
  ASSERT_EQ(r.judged.games, games);
  double sum = 0, squares = 0;
  for (const auto& [index, g] : judgements) {
    const double scale = std::fabs(g.bestExpectation) + std::fabs(g.skill) + std::fabs(g.luck) + 1.0;
    EXPECT_NEAR(static_cast<double>(g.points), g.bestExpectation + g.skill + g.luck, 1e-12 * scale * g.plays)
        << "game " << index;
    EXPECT_LE(g.skill, 0.0) << "game " << index;
    if (policy == HoldPolicy::Hint) {
      EXPECT_EQ(g.skill, 0.0) << "game " << index;
      EXPECT_EQ(g.bestHolds, g.plays) << "game " << index;
    }
    sum += g.luck;
    squares += g.luck * g.luck;
  }
  const double n = static_cast<double>(games);
  const double mean = sum / n;
  const double error = std::sqrt((squares / n - mean * mean) / (n - 1));
  EXPECT_LT(std::fabs(mean), 4.5 * error)
      << "holds " << policyName(policy) << ": mean luck " << mean << " ± " << error;
}

TEST(GameJudge, LuckIsFairToEveryPolicy) {
  for (const HoldPolicy policy : {HoldPolicy::None, HoldPolicy::All, HoldPolicy::Best, HoldPolicy::Hint})
    expectFairLuck(policy, 10000, 21 + static_cast<uint64_t>(policy));
}

// The same over a hundred thousand games each: run by the ctest luck_is_fair_long (label
// long), skipped otherwise.
TEST(GameJudge, LuckIsFairOverAHundredThousandGames) {
  if (std::getenv("AYABOSHI_LONG_CHECKS") == nullptr) GTEST_SKIP() << "AYABOSHI_LONG_CHECKS not set";
  for (const HoldPolicy policy : {HoldPolicy::None, HoldPolicy::All, HoldPolicy::Best, HoldPolicy::Hint})
    expectFairLuck(policy, 100000, 1);
}

}  // namespace
}  // namespace ayaboshi
