// Whole games per second and timer ticks per second of the game engine, with a port that
// shows nothing (the trace off).
#include <benchmark/benchmark.h>

#include "auto_player.h"
#include "null_port.h"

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

}  // namespace

BENCHMARK_MAIN();
