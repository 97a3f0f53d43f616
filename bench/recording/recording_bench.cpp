// The size of a kept game: whole games of one session played with the automatic player's best
// holds at a quick player's pace (each click 150 to 600 ms, in whole ms, after its button can
// be clicked, as the window's timers put it), recorded as the window records them, and each
// game's recording written as the history keeps it. The session is then played again from its
// recordings, which must give every game exactly. docs/benchmarks.md has its figures.
//
//   ayaboshi-recording-bench [GAMES [SEED]]    (1000 games, seed 1, by default)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "auto_player.h"
#include "game.h"
#include "null_port.h"
#include "random_source.h"
#include "recording.h"
#include "review.h"

namespace {

using namespace ayaboshi;

// Tells of each game's end as it comes, and declines a quit (a replay's kept quits).
class EndPort final : public NullPort {
 public:
  std::function<void()> onEnd;
  MessageAnswer messageBox(const MessageBox& box) override {
    return box.kind == MessageKind::ConfirmQuit ? MessageAnswer::No : NullPort::messageBox(box);
  }
  void gameEnded(const GameSummary& summary) override {
    NullPort::gameEnded(summary);
    if (onEnd) onEnd();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const long games = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  if (games < 1 || argc > 3) {
    std::fprintf(stderr, "usage: ayaboshi-recording-bench [GAMES [SEED]]\n");
    return 2;
  }
  EndPort port;
  RandomSource random = RandomSource::reseeding(seed);
  Game game(port, random);
  SessionRecorder recorder(random.state());
  std::vector<GameRecording> kept;
  port.onEnd = [&] { kept.push_back(recorder.gameEnded(game.scheduler().now(), random.state()).recording); };
  std::mt19937_64 hand(seed);
  std::uniform_int_distribution<int64_t> delay(150, 600);
  HoldTable table;
  int64_t plays = 0;
  const auto press = [&](InputKind kind) {
    game.advanceTo(game.scheduler().now() + delay(hand));
    if (!applyInput(game, kind)) return false;
    recorder.input(game.scheduler().now(), kind);
    return true;
  };
  game.load();
  const Screen& screen = game.screen();
  const auto clickable = [&] {
    return screen.clickable(Widget::StartButton) || screen.clickable(Widget::ChangeButton);
  };
  while (std::ssize(kept) < games) {
    if (!clickable() && !game.advanceUntil(clickable)) {
      std::fprintf(stderr, "stuck at %lld ms\n", static_cast<long long>(game.scheduler().now()));
      return 1;
    }
    if (screen.clickable(Widget::StartButton)) {
      if (press(InputKind::Start)) ++plays;
      continue;
    }
    const GameState& s = game.state();
    const std::array<bool, 3> holds =
        table.holds(s.bonusPlay() ? s.bonusFaceSelector : kOrdinaryPlay, s.slotKinds);
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if (holds[static_cast<std::size_t>(slot)]) press(cardInput(slot));
    }
    press(InputKind::Change);
  }
  kept.resize(static_cast<std::size_t>(games));  // a game that ended on the last click's wait

  std::vector<std::size_t> sizes;
  for (const GameRecording& g : kept) sizes.push_back(encodeRecording(g).size());
  std::size_t total = 0;
  for (const std::size_t n : sizes) total += n;
  std::vector<std::size_t> sorted = sizes;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t mid = sorted.size() / 2;
  const double median = sorted.size() % 2 == 1 ? static_cast<double>(sorted[mid])
                                               : (static_cast<double>(sorted[mid - 1]) + sorted[mid]) / 2;

  EndPort again;
  RandomSource replayed = RandomSource::reseeding(kept.front().randomState);
  Game replay(again, replayed);
  const RerunOutcome outcome = rerunSession(replay, replayed, kept);

  std::printf("games %ld, seed %llu\n", games, static_cast<unsigned long long>(seed));
  std::printf("plays per game: mean %.1f\n", static_cast<double>(plays) / static_cast<double>(games));
  std::printf("bytes per game: mean %.1f, median %.1f, max %zu\n",
              static_cast<double>(total) / static_cast<double>(games), median, sorted.back());
  std::printf("played again exactly: %s (%zu games)\n", outcome.exact ? "yes" : "NO", outcome.gamesPlayed);

  // What 振り返り waits for: the review of a game, its session's games before it played again
  // first, with a cache of its own as the window's review has. The game with the most plays,
  // and the session's last game after all the others.
  std::vector<int64_t> gamePlays;
  for (const GameRecording& g : kept)
    gamePlays.push_back(std::count_if(g.inputs.begin(), g.inputs.end(),
                                      [](const PlayerInput& i) { return i.kind == InputKind::Start; }));
  const auto longest =
      static_cast<std::size_t>(std::max_element(gamePlays.begin(), gamePlays.end()) - gamePlays.begin());
  const auto timeReview = [&](std::size_t last) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
      OddsCache cache;
      const auto began = std::chrono::steady_clock::now();
      const auto review = reviewGame(std::span<const GameRecording>(kept.data(), last + 1), nullptr, &cache);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
      if (!review) return -1.0;
      best = std::min(best, took.count());
    }
    return best;
  };
  std::printf("review of the longest game (%lld plays, game %zu of the session): %.1f ms\n",
              static_cast<long long>(gamePlays[longest]), longest + 1, timeReview(longest));
  std::printf("review of the session's last game (game %zu): %.1f ms\n", kept.size(),
              timeReview(kept.size() - 1));
  return outcome.exact ? 0 : 1;
}
