// Whole games per second and timer ticks per second of the game engine, with a port that
// shows nothing (the trace off); what judging a play costs at the Change click, as the
// window judges every play; and what the hint's best holds cost, as the hint window works
// them out for every deal it shows.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "auto_player.h"
#include "judge.h"
#include "null_port.h"
#include "odds.h"

namespace {

using namespace ayaboshi;

void wholeGames(benchmark::State& state, HoldPolicy policy) {
  RandomSource random = RandomSource::seeded(1);
  NullPort port;
  Game game(port, random);
  game.load();
  HoldTable table;
  AutoPlayer player(game, policy, table);
  for (auto _ : state) {
    const int64_t target = port.gamesEnded + 1;
    while (port.gamesEnded < target) {
      if (!player.step()) state.SkipWithError("the game got stuck");
    }
  }
  state.counters["games/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["ticks/s"] =
      benchmark::Counter(static_cast<double>(game.scheduler().ticksDelivered()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(wholeGames, holds_none, HoldPolicy::None);
BENCHMARK_CAPTURE(wholeGames, holds_best, HoldPolicy::Best);

// The plays of whole seeded games as they stood when Change was pressed.
class ChangeRecorder final : public NullPort {
 public:
  void changePressed(const GameState& state, const std::array<bool, 3>& holds) override {
    plays.emplace_back(state, holds);
  }
  std::vector<std::pair<GameState, std::array<bool, 3>>> plays;
};

const std::vector<std::pair<GameState, std::array<bool, 3>>>& playsAtChange() {
  static const auto plays = [] {
    RandomSource random = RandomSource::seeded(7);
    ChangeRecorder port;
    Game game(port, random);
    game.load();
    HoldTable table;
    AutoPlayer player(game, HoldPolicy::Best, table);
    while (port.gamesEnded < 20 && player.step()) {
    }
    return port.plays;
  }();
  return plays;
}

// One Change judged, the plays taken in turn. `cache`: the window's, kept for the session, so
// that a deal seen before costs less; without it every play is enumerated afresh, which is
// what a deal never seen costs.
void judgeAtChange(benchmark::State& state, bool cache) {
  const auto& plays = playsAtChange();
  OddsCache odds;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto& [s, holds] = plays[next];
    next = (next + 1) % plays.size();
    benchmark::DoNotOptimize(judgePlay(s, holds, cache ? &odds : nullptr));
  }
  state.counters["plays"] = static_cast<double>(plays.size());
}

BENCHMARK_CAPTURE(judgeAtChange, no_cache, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(judgeAtChange, session_cache, true)->Unit(benchmark::kMicrosecond);

// The hint's best holds for every dealt hand with 楓 in the middle, in a bonus play
// of 楓 ×2 (five plays left): the enumeration the hint runs for each deal it shows.
void hintBestHolds(benchmark::State& state) {
  GameState s;
  s.bonusPlaysLeft = 5;
  s.bonusFaceSelector = 2;
  s.bonusFaceValue = bonusFace(2).value;
  const PlayConditions play = currentPlay(s);
  for (auto _ : state) {
    for (CardKind a = 0; a < kKindCount; ++a)
      for (CardKind c = 0; c < kKindCount; ++c)
        benchmark::DoNotOptimize(bestHoldChoice(play, {a, kind::Kaede, c}));
  }
  // The time of one dealt hand, which is what the player waits for.
  state.counters["per_hand"] =
      benchmark::Counter(static_cast<double>(kKindCount * kKindCount),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(hintBestHolds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
