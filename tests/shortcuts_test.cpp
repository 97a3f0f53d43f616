// Where nobody watches, headless games take shortcuts: the pot's count-up runs up to the next
// other tick in one go, numbers are formatted only for a port that shows them (or when read),
// and the automatic player looks its holds up instead of working them out. Each is there for
// speed alone, so whole games played with and without them must come out the same: every
// event reported and, at every click, the whole state and screen.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "auto_player.h"
#include "game.h"
#include "stats.h"

namespace ayaboshi {
namespace {

// Writes down, with the game time, everything a port hears but the texts: a port that shows
// numbers hears theirs as they change, one that does not never does. The texts are compared
// on the screen instead.
class LoggingPort final : public Port {
 public:
  explicit LoggingPort(bool showsNumbers) : showsNumbers_(showsNumbers) {}
  void attach(const Scheduler& clock) { clock_ = &clock; }

  std::vector<std::string> takeLog() { return std::exchange(log_, {}); }
  int64_t gamesEnded() const { return gamesEnded_; }

  bool showsNumbers() const override { return showsNumbers_; }
  void setText(Widget, std::string_view) override {}
  void setVisible(Widget w, bool visible) override { log("visible", w, visible); }
  void setEnabled(Widget w, bool enabled) override { log("enabled", w, enabled); }
  void setPicture(Widget w, Picture picture) override { log("picture", w, pictureName(picture)); }
  void setValue(Widget w, bool lit) override { log("value", w, lit); }
  void windowCreated(Window window) override { log("created", windowName(window)); }
  void windowDestroyed(Window window) override { log("destroyed", windowName(window)); }
  void setWindowOpen(Window window, bool open) override { log("open", windowName(window), open); }
  MessageAnswer messageBox(const MessageBox& box) override {
    log("box", static_cast<int>(box.kind), box.text, box.title);
    return defaultAnswer(box.buttons);
  }
  WriteError writeResultsFile(const GameRecord& record) override {
    log("file", record.text);
    return WriteError::None;
  }
  void exitProgram() override { log("exit"); }
  void gameEnded(const GameSummary& s) override {
    ++gamesEnded_;
    log("game", s.record.kind, s.record.value, s.score, s.finalBonus, s.plays, s.bonusPlays, s.bestHand,
        s.finalBonusValues[0], s.finalBonusValues[1], s.finalBonusValues[2]);
  }
  void handEvaluated(HandRank rank, bool ordinaryPlay) override { log("hand", rank, ordinaryPlay); }
  void rouletteStopped(int16_t stop) override { log("roulette", stop); }
  void threeCardRevealed(int32_t factor) override { log("factor", factor); }
  void payoutLimitReached(int32_t score) override { log("limit", score); }

 private:
  template <class... Values>
  void log(std::string_view what, const Values&... values) {
    std::ostringstream line;
    line << clock_->now() << ' ' << what;
    ((line << ' ' << values), ...);
    log_.push_back(line.str());
  }
  static std::string_view widgetName(Widget w) { return widgetInfo(w).name; }
  template <class Value>
  void log(std::string_view what, Widget w, const Value& value) {
    log(what, widgetName(w), value);
  }

  const bool showsNumbers_;
  const Scheduler* clock_ = nullptr;
  std::vector<std::string> log_;
  int64_t gamesEnded_ = 0;
};

// Watches nothing; watching the clock at all takes the pot tick by tick.
class IdleWatcher final : public ClockObserver {};

// Which shortcuts a game may take.
struct Way {
  std::string_view name;
  bool showsNumbers;    // false: numbers formatted when read
  bool watched;         // true: the pot counts up tick by tick
  bool remembersHolds;  // true: the player looks its holds up
};

constexpr Way kShortcuts{"every shortcut", false, false, true};
constexpr Way kPlainWays[] = {
    {"the pot tick by tick", false, true, true},
    {"numbers formatted as they change", true, false, true},
    {"holds worked out at every deal", false, false, false},
    {"no shortcut", true, true, false},
};

// Whole games, one after another, played by the automatic player in one way.
class Session {
 public:
  Session(const Way& way, uint64_t seed, HoldPolicy policy)
      : port_(way.showsNumbers),
        random_(RandomSource::seeded(seed)),
        holds_(way.remembersHolds),
        player_(game_, policy, holds_) {
    port_.attach(game_.scheduler());
    if (way.watched) game_.observeClock(&watcher_);
    game_.load();
  }

  bool step() { return player_.step(); }
  int64_t gamesEnded() const { return port_.gamesEnded(); }
  std::vector<std::string> takeLog() { return port_.takeLog(); }

  // Everything a player or a tool could read of the game now, one line per item.
  std::string snapshot() const {
    std::ostringstream out;
    const Scheduler& clock = game_.scheduler();
    out << "now " << clock.now() << "\nticks " << clock.ticksDelivered() << "\nnext "
        << clock.nextDue().value_or(-1) << "\nstart lock " << game_.startLocked() << "\nreveal step "
        << game_.revealStep() << "\nended " << game_.ended() << '\n';
    forEachField(game_.state(), [&](std::string_view name, const std::string& value) {
      out << name << ' ' << value << '\n';
    });
    for (std::size_t i = 0; i < kTimerCount; ++i) {
      const auto id = static_cast<TimerId>(i);
      out << Game::timer(id).traceName << ' ' << clock.enabled(id) << ' ' << clock.interval(id) << '\n';
    }
    for (const Window window : {Window::Main, Window::FinalBonus}) {
      out << windowName(window) << ' ' << game_.screen().exists(window) << game_.screen().open(window)
          << '\n';
    }
    for (std::size_t i = 0; i < kWidgetCount; ++i) {
      const Screen::WidgetState& w = game_.screen().state(static_cast<Widget>(i));
      out << kWidgets[i].name << " \"" << w.text << "\" " << w.visible << w.enabled << w.value << ' '
          << pictureName(w.picture) << '\n';
    }
    return out.str();
  }

 private:
  LoggingPort port_;
  RandomSource random_;
  Game game_{port_, random_};
  HoldTable holds_;
  IdleWatcher watcher_;
  AutoPlayer player_;
};

std::string firstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected);
  std::istringstream b(actual);
  std::string lineA;
  std::string lineB;
  while (true) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "none";
    if (!moreA || !moreB || lineA != lineB) {
      return "with shortcuts \"" + (moreA ? lineA : "(end)") + "\", without \"" + (moreB ? lineB : "(end)") +
             "\"";
    }
  }
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + '\n';
  return out;
}

// Plays `games` whole games every way side by side, click for click; the first way and step
// that differ from the game with every shortcut, if any.
std::optional<std::string> firstDrift(uint64_t seed, HoldPolicy policy, int64_t games) {
  Session fast(kShortcuts, seed, policy);
  std::vector<std::unique_ptr<Session>> plain;
  for (const Way& way : kPlainWays) plain.push_back(std::make_unique<Session>(way, seed, policy));
  for (int64_t step = 0; fast.gamesEnded() < games; ++step) {
    const bool moved = fast.step();
    const std::string state = fast.snapshot();
    const std::string log = joined(fast.takeLog());
    for (std::size_t i = 0; i < plain.size(); ++i) {
      Session& other = *plain[i];
      const std::string where = std::string(kPlainWays[i].name) + ", step " + std::to_string(step) + ": ";
      if (other.step() != moved) return where + "one of them got stuck";
      const std::string otherLog = joined(other.takeLog());
      if (otherLog != log) return where + "events " + firstDifference(log, otherLog);
      const std::string otherState = other.snapshot();
      if (otherState != state) return where + "state " + firstDifference(state, otherState);
    }
    if (!moved) return "every way got stuck at step " + std::to_string(step);
  }
  return std::nullopt;
}

TEST(Shortcuts, WholeGamesComeOutTheSameWithoutThem) {
  for (const uint64_t seed : {1U, 7U, 20240601U}) {
    for (const HoldPolicy policy : {HoldPolicy::None, HoldPolicy::All, HoldPolicy::Best}) {
      const auto drift = firstDrift(seed, policy, 30);
      EXPECT_FALSE(drift) << "seed " << seed << ", holds " << policyName(policy) << ": " << *drift;
    }
  }
}

// stats --check watches the clock, which takes the pot tick by tick; its figures are those of
// the shortcut's games.
TEST(Shortcuts, StatsCountTheSameWhenTheyCheckEveryTick) {
  for (const char* seed : {"1", "7", "20240601"}) {
    for (const char* holds : {"none", "all", "best"}) {
      const std::vector<std::string> args{"--games", "150",    "--seed", seed, "--holds",
                                          holds,     "--json", "--jobs", "2"};
      auto checked = args;
      checked.emplace_back("--check");
      std::ostringstream fast;
      std::ostringstream plain;
      std::ostringstream err;
      ASSERT_EQ(statsMain(args, fast, err), 0) << err.str();
      ASSERT_EQ(statsMain(checked, plain, err), 0) << err.str();
      EXPECT_EQ(fast.str(), plain.str()) << "seed " << seed << ", holds " << holds;
    }
  }
}

}  // namespace
}  // namespace ayaboshi
