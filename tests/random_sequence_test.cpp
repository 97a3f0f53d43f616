// Random sequences of clicks at random moments, with random rolls, on the virtual clock: after
// every tick and every click the game's invariants hold (tools/invariants.h), and a game that
// is played on ends in a game over within a bounded time. A failing sequence is shrunk and
// printed as a replay script, with its seed, for `ayaboshi-sim replay`.
//
// AYABOSHI_SEQUENCES=N and AYABOSHI_SEQUENCE_SEED=S run more or other sequences by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "invariants.h"
#include "replay.h"

namespace ayaboshi {
namespace {

// A situation set up directly before the script, for the edges of the arithmetic.
struct Prelude {
  const char* name;
  std::optional<int32_t> gameScore;
  std::optional<int32_t> progressivePot;
  std::optional<int32_t> bewitchedPot;
};

constexpr Prelude kPreludes[] = {
    {"none", {}, {}, {}},
    {"score at the payout limit", 1500000000, {}, {}},
    {"score just over the payout limit", 1500000001, {}, {}},
    {"score near the top of its range", INT32_MAX - 5, {}, {}},
    {"score near the bottom of its range", INT32_MIN + 5, {}, {}},
    {"pots near their bounds", {}, 999999990, -999999990},
};

// One run: the script, the prelude, and what the checks found.
struct Case {
  const Prelude* prelude = &kPreludes[0];
  std::string head;                 // "seed S"
  std::vector<std::string> events;  // each one or more script lines
};

std::string scriptOf(const Case& c, const std::vector<std::string>& events) {
  std::string text = c.head;
  for (const std::string& e : events) text += e;
  return text;
}

struct Outcome {
  std::optional<std::string> fault;  // "T: what"
  std::string kind;                  // what, without the time
  std::string playedOn;              // the commands of the player who played on
  int64_t events = 0;                // ticks and commands checked
  int64_t plays = 0;
  int64_t gameOvers = 0;
};

// A player who plays on until a game over: START and Change as soon as they can be clicked,
// the clock to the next tick otherwise. A game lasts at most 26 plays of about ten seconds
// and a roulette of about twenty, so ten minutes of game time is plenty.
constexpr int64_t kGameOverWithin = 600000;

std::string command(int64_t t, const std::string& what) {
  return "at " + std::to_string(t) + " " + what + "\n";
}

Outcome run(const Case& c, const std::vector<std::string>& events) {
  Outcome out;
  const auto parsed = parseScript(scriptOf(c, events));
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    out.fault =
        "the generated script does not parse, line " + std::to_string(error->line) + ": " + error->message;
    out.kind = *out.fault;
    return out;
  }
  std::ostream nowhere(nullptr);
  InvariantWatcher watcher;
  ReplaySession session(nowhere, "", &watcher);
  GameState& s = session.mutableState();
  if (c.prelude->gameScore) s.gameScore = *c.prelude->gameScore;
  if (c.prelude->progressivePot) s.progressivePot = *c.prelude->progressivePot;
  if (c.prelude->bewitchedPot) s.bewitchedPot = *c.prelude->bewitchedPot;
  for (const ScriptCommand& command : std::get<std::vector<ScriptCommand>>(parsed)) {
    if (!session.run(command) || watcher.fault()) break;
  }

  const Game& game = session.game();
  const int64_t records = watcher.tracker().records();
  // A script that ran the clock to the end of its range leaves no time to play on.
  const bool timeLeft = game.scheduler().now() <= std::numeric_limits<int64_t>::max() - kGameOverWithin;
  const int64_t deadline = timeLeft ? game.scheduler().now() + kGameOverWithin : 0;
  while (timeLeft && !watcher.fault() && !session.ended() && watcher.tracker().records() == records) {
    const int64_t now = game.scheduler().now();
    if (now > deadline) break;
    std::string line;
    if (game.screen().clickable(Widget::StartButton)) {
      line = command(now, "click Command2");
    } else if (game.screen().clickable(Widget::ChangeButton)) {
      line = command(now, "click Command3");
    } else if (const auto due = game.scheduler().nextDue()) {
      line = "until " + std::to_string(*due) + "\n";
    } else {
      break;  // the stuck check has said why
    }
    // The clicks alone replay the same: a click runs the clock to its time first.
    if (line.rfind("at ", 0) == 0) out.playedOn += line;
    session.run(std::get<std::vector<ScriptCommand>>(parseScript(line)).front());
  }
  out.playedOn += "until " + std::to_string(game.scheduler().now()) + "\n";
  out.events = watcher.events();
  out.plays = watcher.tracker().plays();
  out.gameOvers = watcher.tracker().records();
  if (watcher.fault()) {
    out.fault = watcher.fault();
    out.kind = watcher.faultKind();
  } else if (timeLeft && !session.ended() && watcher.tracker().records() == records) {
    out.kind = "no game over within " + std::to_string(kGameOverWithin / 1000) + " s of playing on";
    out.fault = std::to_string(game.scheduler().now()) + ": " + out.kind;
  }
  return out;
}

// ---- the generator ----

class Generator {
 public:
  explicit Generator(uint64_t seed) : rng_(seed) {}

  Case make(uint64_t seed, int events) {
    Case c;
    // Most sequences start fresh; some start at the edges of the arithmetic.
    if (pick(4) == 0) c.prelude = &kPreludes[1 + pick(std::size(kPreludes) - 1)];
    c.head = "seed " + std::to_string(seed) + "\n";
    int64_t t = 0;
    for (int i = 0; i < events; ++i) {
      t += gap();
      c.events.push_back(event(t));
    }
    return c;
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  int64_t upTo(int64_t n) { return std::uniform_int_distribution<int64_t>(0, n)(rng_); }

  // Mostly quick clicks, some pauses long enough for a chain of timers to run out.
  int64_t gap() {
    const std::size_t kind = pick(10);
    if (kind < 4) return upTo(30);
    if (kind < 7) return upTo(1000);
    if (kind < 9) return upTo(4000);
    return upTo(20000);
  }

  // Values at the ends of [0, 1) reach the rare hands, the jackpot stop and the top prizes.
  std::string randomValue() {
    switch (pick(4)) {
      case 0: return "0";
      case 1: return "0.99999994";
      default: {
        std::ostringstream out;
        out.precision(9);
        out << std::uniform_real_distribution<float>(0.0F, 1.0F)(rng_);
        const std::string text = out.str();
        return text == "1" ? "0.99999994" : text;
      }
    }
  }

  std::string event(int64_t t) {
    static const char* const kClicks[] = {"Command2",  "Command2",  "Command2",  "Command3",      "Command3",
                                          "Image1(0)", "Image1(1)", "Image1(2)", "Form2.Command1"};
    switch (pick(20)) {
      case 0:  // a few values for the next draws
      case 1: {
        std::string line = "r";
        for (std::size_t n = 1 + pick(4); n > 0; --n) line += " " + randomValue();
        return line + "\n";
      }
      case 2:
        // The answer is queued at the moment of the quit, so no other box takes it.
        return "until " + std::to_string(t) + "\nanswer no\n" + command(t, "menu syur");
      case 3: return command(t, "close Form2");
      case 4: return "until " + std::to_string(t) + "\n";
      default: return command(t, "click " + std::string(kClicks[pick(std::size(kClicks))]));
    }
  }

  std::mt19937_64 rng_;
};

// ---- shrinking ----

// Delta debugging over the events: drops chunks as long as the same fault remains.
std::vector<std::string> shrink(const Case& c, const std::string& kind) {
  std::vector<std::string> events = c.events;
  std::size_t chunks = 2;
  while (events.size() >= 2) {
    const std::size_t size = (events.size() + chunks - 1) / chunks;
    bool dropped = false;
    for (std::size_t start = 0; start < events.size(); start += size) {
      std::vector<std::string> rest(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(start));
      rest.insert(rest.end(),
                  events.begin() + static_cast<std::ptrdiff_t>(std::min(start + size, events.size())),
                  events.end());
      const Outcome o = run(c, rest);
      if (o.fault && o.kind == kind) {
        events = std::move(rest);
        chunks = std::max<std::size_t>(chunks - 1, 2);
        dropped = true;
        break;
      }
    }
    if (dropped) continue;
    if (chunks >= events.size()) break;
    chunks = std::min(chunks * 2, events.size());
  }
  if (events.size() == 1 && run(c, {}).kind == kind) events.clear();
  return events;
}

// The failing case made small: fewer events, and no prelude if the fault needs none.
Case shrunk(const Case& c, const std::string& kind) {
  Case small = c;
  small.events = shrink(c, kind);
  Case plain = small;
  plain.prelude = &kPreludes[0];
  if (small.prelude != plain.prelude && run(plain, plain.events).kind == kind) return plain;
  return small;
}

std::string report(const Case& original, const Outcome& first, uint64_t seed) {
  const Case c = shrunk(original, first.kind);
  const Outcome o = run(c, c.events);
  std::ostringstream out;
  out << "sequence seed " << seed << ", prelude: " << original.prelude->name << "\n"
      << "fault at " << *first.fault << "\n"
      << "shrunk to " << c.events.size() << " events (from " << original.events.size()
      << "), prelude: " << c.prelude->name << ", fault at " << o.fault.value_or("(gone)") << "\n"
      << "as a replay script:\n"
      << scriptOf(c, c.events) << "# then played on:\n"
      << o.playedOn;
  return out.str();
}

uint64_t fromEnvironment(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
}

TEST(RandomSequences, InvariantsHoldAndEveryGamePlayedOnEnds) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr uint64_t kSequences = 200;  // the same checks, fewer runs: the sanitizers cost ten times
#else
  constexpr uint64_t kSequences = 1000;
#endif
  constexpr int kEventsPerSequence = 200;
  const uint64_t sequences = fromEnvironment("AYABOSHI_SEQUENCES", kSequences);
  const uint64_t firstSeed = fromEnvironment("AYABOSHI_SEQUENCE_SEED", 1);

  int64_t checked = 0;
  int64_t commands = 0;
  int64_t plays = 0;
  int64_t gameOvers = 0;
  for (uint64_t seed = firstSeed; seed < firstSeed + sequences; ++seed) {
    Generator generator(seed);
    const Case c = generator.make(seed, kEventsPerSequence);
    const Outcome o = run(c, c.events);
    checked += o.events;
    plays += o.plays;
    gameOvers += o.gameOvers;
    commands += static_cast<int64_t>(c.events.size());
    if (o.fault) {
      FAIL() << report(c, o, seed);
    }
  }
  std::cout << "random sequences: " << sequences << " (seeds " << firstSeed << ".."
            << firstSeed + sequences - 1 << "), " << commands << " random events, " << checked
            << " ticks and commands checked, " << plays << " plays, " << gameOvers << " game overs\n";
}

// ---- faults the sequences found, kept ----

struct Regression {
  const char* name;
  const Prelude* prelude;
  std::string script;
};
std::ostream& operator<<(std::ostream& out, const Regression& r) { return out << r.name; }

class FoundSequences : public ::testing::TestWithParam<Regression> {};

TEST_P(FoundSequences, HoldTheInvariants) {
  const Regression& r = GetParam();
  Case c;
  c.prelude = r.prelude;
  c.events = {r.script};
  const Outcome o = run(c, c.events);
  EXPECT_FALSE(o.fault) << *o.fault;
}

INSTANTIATE_TEST_SUITE_P(
    Kept, FoundSequences,
    ::testing::Values(
        // A click at the last millisecond the clock can count armed the deal beyond it, and
        // the due time overflowed (the fuzz target stopped on it under the sanitizers).
        Regression{"StartAtTheEndOfTime", &kPreludes[0],
                   "at 9223372036854775807 click Command2\nat 9223372036854775807 click Command3\n"},
        Regression{"DealRunsIntoTheEndOfTime", &kPreludes[0],
                   "at 9223372036854774000 click Command2\nuntil 9223372036854775807\n"}),
    [](const ::testing::TestParamInfo<Regression>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ayaboshi
