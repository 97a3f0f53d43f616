#include "stats.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

#include "auto_player.h"
#include "game.h"
#include "judging_port.h"
#include "results_file.h"
#include "rules.h"
#include "statistics.h"

namespace ayaboshi {

namespace {

// A port with no screen: it counts the events the game reports, judges every hold, answers
// every message box with its default and keeps the results file in memory.
class CountingPort final : public JudgingPort {
 public:
  CountingPort(StatsResult& result, OddsCache& cache) : JudgingPort(&cache), r_(result) {}
  void checkWith(InvariantTracker* tracker) { tracker_ = tracker; }

  void handEvaluated(HandRank rank, bool ordinaryPlay) override {
    ++r_.ranks[rankNumber(rank)];
    if (ordinaryPlay) ++r_.ordinaryRanks[rankNumber(rank)];
  }
  void rouletteStopped(int16_t stop) override { ++r_.rouletteStops[stop]; }
  void threeCardRevealed(int32_t factor) override { ++r_.threeCardFactors[factor]; }
  void payoutLimitReached(int32_t score) override {
    ++r_.limitStops;
    r_.scores.push_back(score);
  }
  void gameEnded(const GameSummary& summary) override {
    JudgingPort::gameEnded(summary);
    ++r_.games;
    for (const int32_t value : summary.finalBonusValues) ++r_.finalBonusValues[value];
  }
  WriteError writeResultsFile(const GameRecord& record) override {
    if (tracker_ != nullptr) tracker_->recordWritten(record.text);
    // Read back as any reader of the file would: a record that does not check is counted.
    const RecordCheck check = checkRecord(record.text);
    if (!check.valid) ++r_.invalidRecords;
    // A record's number is checked to be a 32-bit score before its tag is read.
    if (check.tag == 'B') r_.scores.push_back(static_cast<int32_t>(check.number));
    return WriteError::None;
  }

 private:
  StatsResult& r_;
  InvariantTracker* tracker_ = nullptr;
};

void drawProgress(int64_t done, int64_t total) {
  constexpr int kWidth = 40;
  const int filled = total > 0 ? static_cast<int>(kWidth * done / total) : kWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '.');
  std::fprintf(stderr, "\r[%s] %lld/%lld games", bar.c_str(), static_cast<long long>(done),
               static_cast<long long>(total));
  std::fflush(stderr);
}

}  // namespace

namespace {

// Game `index`'s own seed: a full mix of the seed and the index, so that the games' random
// sequences neither depend on which thread plays them nor run into each other.
uint64_t gameSeed(uint64_t seed, int64_t index) {
  return splitMixOutput(seed ^ ((static_cast<uint64_t>(index) + 1) * kSplitMixIncrement));
}

// Plays game `index` whole, from the window's load to its end, adding its figures to r.
// Returns the first broken invariant found, if any ("T: what"); a game that breaks one
// or gets stuck stops there, uncounted.
std::optional<std::string> playGame(const StatsOptions& options, int64_t index, HoldTable& table,
                                    OddsCache& cache, StatsResult& r, std::optional<GameJudgement>& judged) {
  RandomSource random = RandomSource::seeded(gameSeed(options.seed, index));
  CountingPort port(r, cache);
  Game game(port, random);
  InvariantTracker tracker;
  port.checkWith(options.check ? &tracker : nullptr);
  game.load();
  AutoPlayer player(game, options.holds, table, &cache);
  if (options.check) player.checkWith(tracker);
  const int64_t gamesBefore = r.games;
  while (r.games == gamesBefore) {
    if (!player.step()) break;  // stuck: nothing runs and nothing can be clicked
    if (player.fault()) break;
    if (player.startedPlay()) {
      ++r.plays;
      if (game.state().bonusPlay()) {
        ++r.bonusPlays;
        ++r.bonusFaces[game.state().bonusFaceSelector];
      }
    }
  }
  r.ticks += game.scheduler().ticksDelivered();
  if (port.summary) judged = port.judged;
  return player.fault();
}

template <class Map>
void addCounts(Map& into, const Map& from) {
  for (const auto& [key, count] : from) into[key] += count;
}

// Sums: they do not depend on which thread played which game (the scores are sorted before
// anything is worked out from them). The thread's scores are let go as they are taken.
void add(StatsResult& into, StatsResult& from) {
  into.games += from.games;
  into.plays += from.plays;
  into.bonusPlays += from.bonusPlays;
  into.scores.insert(into.scores.end(), from.scores.begin(), from.scores.end());
  from.scores = {};
  addCounts(into.ranks, from.ranks);
  addCounts(into.ordinaryRanks, from.ordinaryRanks);
  addCounts(into.rouletteStops, from.rouletteStops);
  addCounts(into.bonusFaces, from.bonusFaces);
  addCounts(into.threeCardFactors, from.threeCardFactors);
  addCounts(into.finalBonusValues, from.finalBonusValues);
  into.limitStops += from.limitStops;
  into.invalidRecords += from.invalidRecords;
  into.ticks += from.ticks;
}

struct Fault {
  int64_t game = -1;  // -1: none
  std::string what;
};

// The games' judgements, added to the figures in game order as the threads finish them. A
// game that ends before an earlier one waits here, and no thread starts a game more than
// kAhead past the first one not yet added, so that the waiting games stay few however many
// games are played.
class InGameOrder {
 public:
  static constexpr int64_t kAhead = 4096;

  InGameOrder(JudgedGames& into, const StatsOptions& options) : into_(into), options_(options) {}

  // Waits until game `index` is near enough to the first game not yet added; false if the
  // games were abandoned meanwhile.
  bool mayStart(int64_t index) {
    std::unique_lock lock(mutex_);
    if (index >= next_ + kAhead) {
      // Too far ahead: wait until half the way is free again, rather than be woken game by game.
      const int64_t resumeAt = index - kAhead / 2 + 1;
      ++sleeping_;
      while (!abandoned_ && next_ < resumeAt) {
        wakeAt_ = std::min(wakeAt_, resumeAt);
        room_.wait(lock);
      }
      --sleeping_;
    }
    return !abandoned_;
  }
  // Game `index` is over: judged, or not (it broke down first).
  void finished(int64_t index, const std::optional<GameJudgement>& judged) {
    const std::scoped_lock lock(mutex_);
    if (index != next_) {
      waiting_.emplace(index, judged);
      return;
    }
    add(judged);
    for (auto first = waiting_.begin(); first != waiting_.end() && first->first == next_;
         first = waiting_.erase(first))
      add(first->second);
    if (sleeping_ > 0 && next_ >= wakeAt_) {
      wakeAt_ = kNever;
      room_.notify_all();
    }
  }
  void abandon() {
    const std::scoped_lock lock(mutex_);
    abandoned_ = true;
    room_.notify_all();
  }

 private:
  void add(const std::optional<GameJudgement>& judged) {
    if (judged) {
      into_.add(*judged);
      if (options_.eachJudgedGame) options_.eachJudgedGame(next_, *judged);
    }
    ++next_;
  }

  JudgedGames& into_;
  const StatsOptions& options_;
  std::mutex mutex_;
  std::condition_variable room_;
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  int64_t next_ = 0;         // the first game not yet added
  int sleeping_ = 0;         // threads waiting in mayStart
  int64_t wakeAt_ = kNever;  // the smallest next_ at which one of them may go on
  bool abandoned_ = false;
  std::map<int64_t, std::optional<GameJudgement>> waiting_;
};

}  // namespace

void JudgedGames::add(const GameJudgement& game) {
  ++games;
  plays += game.plays;
  bestHolds += game.bestHolds;
  skill += game.skill;
  luck += game.luck;
  const double fromOld = game.luck - luckMean;
  luckMean += fromOld / static_cast<double>(games);
  luckSquares += fromOld * (game.luck - luckMean);
}

int64_t maxStatsJobs() { return 4 * static_cast<int64_t>(std::max(1U, std::thread::hardware_concurrency())); }

StatsResult runStats(const StatsOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  const auto jobs =
      static_cast<std::size_t>(std::clamp<int64_t>(options.jobs, 1, std::max<int64_t>(options.games, 1)));
  std::atomic<int64_t> nextGame{0};
  std::atomic<int64_t> gamesDone{0};
  std::atomic<bool> abandoned{false};
  std::vector<StatsResult> results(jobs);
  std::vector<Fault> faults(jobs);
  JudgedGames judged;
  InGameOrder inOrder(judged, options);
  auto work = [&](std::size_t job) {
    HoldTable table;  // worked out once per thread
    OddsCache cache;
    for (int64_t index = nextGame++; index < options.games && !abandoned; index = nextGame++) {
      if (!inOrder.mayStart(index)) break;
      std::optional<GameJudgement> game;
      auto fault = playGame(options, index, table, cache, results[job], game);
      inOrder.finished(index, game);
      if (fault && (faults[job].game < 0 || index < faults[job].game))
        faults[job] = {index, std::move(*fault)};
      ++gamesDone;
    }
  };

  std::string error;
  {
    // With a progress bar this thread draws it and every job gets a thread of its own.
    const std::size_t firstThread = options.progress ? 0 : 1;
    std::vector<std::jthread> threads;
    try {
      for (std::size_t job = firstThread; job < jobs; ++job) threads.emplace_back(work, job);
    } catch (const std::system_error& e) {
      // The threads already playing stop after their game, and nothing is counted.
      abandoned = true;
      inOrder.abandon();
      error = "thread " + std::to_string(firstThread + threads.size() + 1) + " of " + std::to_string(jobs) +
              " could not start (" + e.what() + ")";
    }
    if (!abandoned && !options.progress) {
      work(0);
    } else if (!abandoned) {
      // One bar, drawn here from the shared count while the threads play.
      int64_t shown = -1;
      while (true) {
        const int64_t done = gamesDone.load();
        if (done != shown) drawProgress(done, options.games);
        shown = done;
        if (done >= options.games) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      std::fputc('\n', stderr);
    }
  }
  if (!error.empty()) {
    StatsResult r;
    r.error = std::move(error);
    return r;
  }

  StatsResult r;
  r.judged = judged;
  Fault first;
  std::size_t scores = 0;
  for (const StatsResult& result : results) scores += result.scores.size();
  r.scores.reserve(scores);
  for (std::size_t job = 0; job < jobs; ++job) {
    add(r, results[job]);
    if (faults[job].game >= 0 && (first.game < 0 || faults[job].game < first.game)) first = faults[job];
  }
  std::sort(r.scores.begin(), r.scores.end());
  if (first.game >= 0) r.fault = "game " + std::to_string(first.game) + " at " + first.what;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return r;
}

namespace {

struct Summary {
  double mean = 0, median = 0, spread = 0;
  int64_t lowest = 0, highest = 0;
};

Summary summarise(const std::vector<int32_t>& v) {
  Summary s;
  if (v.empty()) return s;
  s.mean = mean(v);
  s.median = medianOfSorted(v);
  double squares = 0;
  for (const int32_t x : v) squares += (static_cast<double>(x) - s.mean) * (static_cast<double>(x) - s.mean);
  s.spread = std::sqrt(squares / static_cast<double>(v.size()));
  s.lowest = v.front();
  s.highest = v.back();
  return s;
}

// Per game: the mean skill, the mean luck with its standard error, and the share of plays
// held as the hint holds.
struct Judged {
  int64_t plays = 0, bestHolds = 0;
  double skill = 0, luck = 0, luckError = 0, accuracy = 1;
};

Judged summariseJudgements(const JudgedGames& g) {
  Judged j;
  if (g.games == 0) return j;
  const auto n = static_cast<double>(g.games);
  j.plays = g.plays;
  j.bestHolds = g.bestHolds;
  j.skill = g.skill / n;
  j.luck = g.luck / n;
  j.luckError = g.games > 1 ? std::sqrt(g.luckSquares / (n - 1) / n) : 0.0;
  j.accuracy = j.plays > 0 ? static_cast<double>(j.bestHolds) / static_cast<double>(j.plays) : 1.0;
  return j;
}

template <class Map>
void printCounts(std::ostream& out, std::string_view title, const Map& counts, bool json, bool& first) {
  if (json) {
    out << (first ? "" : ",\n") << "  \"" << title << "\": {";
    bool firstEntry = true;
    for (const auto& [key, count] : counts) {
      out << (firstEntry ? "" : ", ") << '"' << key << "\": " << count;
      firstEntry = false;
    }
    out << '}';
    first = false;
    return;
  }
  out << title << ":\n";
  int64_t total = 0;
  for (const auto& entry : counts) total += entry.second;
  for (const auto& [key, count] : counts) {
    out << "  " << key << '\t' << count << '\t'
        << (total > 0 ? 100.0 * static_cast<double>(count) / static_cast<double>(total) : 0.0) << " %\n";
  }
}

}  // namespace

void printStats(const StatsResult& r, const StatsOptions& options, std::ostream& out) {
  const Summary s = summarise(r.scores);
  out.setf(std::ios::fixed);
  out.precision(2);
  if (options.json) {
    out << "{\n  \"games\": " << r.games << ",\n  \"plays\": " << r.plays
        << ",\n  \"bonusPlays\": " << r.bonusPlays << ",\n  \"holds\": \"" << policyName(options.holds)
        << "\",\n  \"seed\": " << options.seed << ",\n  \"score\": {\"mean\": " << s.mean
        << ", \"median\": " << s.median << ", \"spread\": " << s.spread << ", \"lowest\": " << s.lowest
        << ", \"highest\": " << s.highest << "},\n  \"limitStops\": " << r.limitStops
        << ",\n  \"invalidRecords\": " << r.invalidRecords << ",\n";
  } else {
    out << "games " << r.games << "  plays " << r.plays << "  bonus plays " << r.bonusPlays << "  holds "
        << policyName(options.holds) << "  seed " << options.seed << '\n'
        << "score per game: mean " << s.mean << "  median " << s.median << "  spread " << s.spread
        << "  lowest " << s.lowest << "  highest " << s.highest << '\n'
        << "payout-limit stops " << r.limitStops << "  invalid records " << r.invalidRecords << '\n';
  }
  const Judged j = summariseJudgements(r.judged);
  if (options.json) {
    out << "  \"judged\": {\"plays\": " << j.plays << ", \"bestHolds\": " << j.bestHolds
        << ", \"skill\": " << j.skill << ", \"luck\": " << j.luck << ", \"luckError\": " << j.luckError
        << ", \"accuracy\": " << j.accuracy << "},\n";
  } else {
    out << "per game: skill (腕) mean " << j.skill << "  luck (運) mean " << j.luck << " ± " << j.luckError
        << "  hold accuracy " << 100.0 * j.accuracy << " % of " << j.plays << " plays\n";
  }
  if (options.check && !options.json)
    out << "invariants: " << (r.fault.empty() ? "held" : "broken at " + r.fault) << '\n';
  bool first = true;
  printCounts(out, "ranks", r.ranks, options.json, first);
  printCounts(out, "rouletteStops", r.rouletteStops, options.json, first);
  printCounts(out, "bonusFaces", r.bonusFaces, options.json, first);
  printCounts(out, "threeCardFactors", r.threeCardFactors, options.json, first);
  printCounts(out, "finalBonusValues", r.finalBonusValues, options.json, first);
  if (options.json) out << "\n}\n";
}

int statsMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  StatsOptions options;
  options.progress = ::isatty(2) == 1;
  options.jobs = std::max(1U, std::thread::hardware_concurrency());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    auto number = [&](auto& target) {
      const std::string& v = args[++i];
      const auto res = std::from_chars(v.data(), v.data() + v.size(), target);
      return res.ec == std::errc{} && res.ptr == v.data() + v.size();
    };
    if (a == "--games" && hasValue) {
      if (!number(options.games) || options.games < 0) {
        err << "stats: --games takes a whole number\n";
        return 2;
      }
    } else if (a == "--seed" && hasValue) {
      if (!number(options.seed)) {
        err << "stats: --seed takes a whole number\n";
        return 2;
      }
    } else if (a == "--holds" && hasValue) {
      const std::string& v = args[++i];
      if (v == "none") {
        options.holds = HoldPolicy::None;
      } else if (v == "all") {
        options.holds = HoldPolicy::All;
      } else if (v == "best") {
        options.holds = HoldPolicy::Best;
      } else if (v == "hint") {
        options.holds = HoldPolicy::Hint;
      } else {
        err << "stats: --holds takes none, all, best or hint\n";
        return 2;
      }
    } else if (a == "--jobs" && hasValue) {
      if (!number(options.jobs) || options.jobs < 1) {
        err << "stats: --jobs takes a whole number from 1\n";
        return 2;
      }
      if (options.jobs > maxStatsJobs()) {
        err << "stats: --jobs " << options.jobs << " is more than 4 threads a core; playing on "
            << maxStatsJobs() << "\n";
        options.jobs = maxStatsJobs();
      }
    } else if (a == "--json") {
      options.json = true;
    } else if (a == "--check") {
      options.check = true;
    } else {
      err << "usage: ayaboshi-sim stats --games N [--seed S] [--holds none|all|best|hint] [--jobs N] "
             "[--json] "
             "[--check]\n";
      return 2;
    }
  }
  const StatsResult result = runStats(options);
  if (!result.error.empty()) {
    err << "stats: " << result.error << "; try fewer --jobs\n";
    return 2;
  }
  printStats(result, options, out);
  // Speed varies from run to run, so it goes to standard error and the figures above stay
  // the same for the same seed.
  err << "throughput: " << static_cast<double>(result.games) / std::max(result.seconds, 1e-9) << " games/s, "
      << static_cast<double>(result.ticks) / std::max(result.seconds, 1e-9) << " timer ticks/s\n";
  if (!result.fault.empty()) err << "invariant broken at " << result.fault << '\n';
  return result.games == options.games && result.fault.empty() ? 0 : 1;
}

}  // namespace ayaboshi
