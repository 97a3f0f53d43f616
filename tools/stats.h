// ayaboshi-sim stats: whole games with the real game logic on the virtual clock, played by a
// player who presses START as soon as it can and Change right after the deal.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "judge.h"
#include "odds.h"

namespace ayaboshi {

// The judged games' figures, added in game order so that the sums are the same for any
// number of jobs: the counts, the sums of skill and luck, and the luck's spread as a running
// mean and a running sum of squared differences from it (Welford's), so that no game's
// figures need be kept.
struct JudgedGames {
  int64_t games = 0;
  int64_t plays = 0;
  int64_t bestHolds = 0;
  double skill = 0.0;
  double luck = 0.0;
  double luckMean = 0.0;
  double luckSquares = 0.0;
  void add(const GameJudgement& game);
};

struct StatsOptions {
  int64_t games = 1000;
  uint64_t seed = 1;
  HoldPolicy holds = HoldPolicy::Best;
  bool json = false;
  bool progress = false;  // a progress bar on standard error
  bool check = false;     // the game's invariants after every tick and click (tools/invariants.h)
  int64_t jobs = 1;       // threads playing the games; the figures are the same for any number
  // Called with every judged game's figures, in game order.
  std::function<void(int64_t index, const GameJudgement& game)> eachJudgedGame;
};

struct StatsResult {
  int64_t games = 0;
  int64_t plays = 0;
  int64_t bonusPlays = 0;
  // The recorded score of every game, sorted: the exact median needs them all, 4 bytes a game
  // (scores are many and nearly all different, so counts of each would take more).
  std::vector<int32_t> scores;
  std::map<int, int64_t> ranks;
  // Ranks of ordinary plays dealt without the ヒロインチャンス: what the exact odds predict.
  std::map<int, int64_t> ordinaryRanks;
  std::map<int, int64_t> rouletteStops;
  std::map<int, int64_t> bonusFaces;            // by selector 2..7
  std::map<int, int64_t> threeCardFactors;      // by factor 1..100, one count per card
  std::map<int64_t, int64_t> finalBonusValues;  // by value, one count per hand of the window
  JudgedGames judged;
  int64_t limitStops = 0;
  int64_t invalidRecords = 0;
  uint64_t ticks = 0;
  double seconds = 0.0;
  std::string fault;  // the invariant broken in the first game that broke one, with --check
  std::string error;  // why the games were not played (a thread that could not start)
};

// The most threads stats plays on: a few per core, beyond which more only cost memory.
int64_t maxStatsJobs();

StatsResult runStats(const StatsOptions& options);
void printStats(const StatsResult& result, const StatsOptions& options, std::ostream& out);

// The command; arguments after "stats".
int statsMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ayaboshi
