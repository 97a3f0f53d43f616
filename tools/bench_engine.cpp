// Whole games per second and timer ticks per second of the game engine, with a port that
// shows nothing (the trace off).
#include <benchmark/benchmark.h>

#include "auto_player.h"

namespace {

using namespace ayaboshi;

class SilentPort final : public Port {
 public:
  int64_t games = 0;
  void setText(Widget, std::string_view) override {}
  void setVisible(Widget, bool) override {}
  void setEnabled(Widget, bool) override {}
  void setPicture(Widget, Picture) override {}
  void setValue(Widget, bool) override {}
  void windowCreated(Window) override {}
  void windowDestroyed(Window) override {}
  void setWindowOpen(Window, bool) override {}
  MessageAnswer messageBox(const MessageBox& box) override {
    if (box.text == "おわりです") ++games;
    return MessageAnswer::Ok;
  }
  WriteError writeResultsFile(std::string_view) override { return WriteError::None; }
  void exitProgram() override {}
};

void wholeGames(benchmark::State& state, HoldPolicy policy) {
  RandomSource random = RandomSource::seeded(1);
  SilentPort port;
  Game game(port, random);
  game.load();
  AutoPlayer player(game, policy);
  for (auto _ : state) {
    const int64_t target = port.games + 1;
    while (port.games < target) {
      if (!player.step()) state.SkipWithError("the game got stuck");
    }
  }
  state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["ticks/s"] =
      benchmark::Counter(static_cast<double>(game.scheduler().ticksDelivered()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(wholeGames, holds_none, HoldPolicy::None);
BENCHMARK_CAPTURE(wholeGames, holds_best, HoldPolicy::Best);

}  // namespace

BENCHMARK_MAIN();
