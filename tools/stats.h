// ayaboshi-sim stats: whole games with the real game logic on the virtual clock, played by a
// player who presses START as soon as it can and Change right after the deal.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "judge.h"
#include "odds.h"

namespace ayaboshi {

struct StatsOptions {
  int64_t games = 1000;
  uint64_t seed = 1;
  HoldPolicy holds = HoldPolicy::Best;
  bool json = false;
  bool progress = false;  // a progress bar on standard error
  bool check = false;     // the game's invariants after every tick and click (tools/invariants.h)
  int64_t jobs = 1;       // threads playing the games; the figures are the same for any number
};

struct StatsResult {
  int64_t games = 0;
  int64_t plays = 0;
  int64_t bonusPlays = 0;
  std::vector<int64_t> scores;  // the recorded score of every game
  std::map<int, int64_t> ranks;
  // Ranks of ordinary plays dealt without the ヒロインチャンス: what the exact odds predict.
  std::map<int, int64_t> ordinaryRanks;
  std::map<int, int64_t> rouletteStops;
  std::map<int, int64_t> bonusFaces;            // by selector 2..7
  std::map<int, int64_t> threeCardFactors;      // by factor 1..100, one count per card
  std::map<int64_t, int64_t> finalBonusValues;  // by value, one count per hand of the window
  // Every game's skill and luck, by game number (summed in that order, the same for any
  // number of jobs).
  std::vector<std::pair<int64_t, GameJudgement>> judgements;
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
