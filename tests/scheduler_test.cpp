// The timers on the virtual clock: the order of ticks and the effect of every change made to a
// timer, also from inside a tick.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "scheduler.h"

namespace ayaboshi {
namespace {

using Time = Scheduler::Time;
using Tick = std::pair<Time, TimerId>;

// All three timers have a design interval of 500.
constexpr TimerId A = TimerId::DealTimer;
constexpr TimerId B = TimerId::TurnDownTimer;
constexpr TimerId C = TimerId::RedrawTimer;

// A scheduler whose ticks are recorded and may run a reaction registered for a timer.
class SchedulerTest : public ::testing::Test {
 protected:
  // The scheduler starts from the design intervals.
  Scheduler scheduler{Game::designIntervals()};
  // Each tick is recorded with the clock at that moment.
  std::vector<Tick> ticks;
  // The reaction registered for a timer runs inside that timer's tick, after the tick has been
  // recorded.
  std::map<TimerId, std::function<void()>> onTick;

  void run(Time t) {
    // The clock read inside the callback is the tick's due time.
    scheduler.advanceTo(t, [this](TimerId id) {
      ticks.emplace_back(scheduler.now(), id);
      if (const auto it = onTick.find(id); it != onTick.end()) it->second();
    });
  }
  void start(TimerId id, int32_t interval) {
    // The interval is set before enabling, so the arming uses the new interval.
    scheduler.setInterval(id, interval);
    scheduler.setEnabled(id, true);
  }
};

TEST_F(SchedulerTest, TimersStartStoppedWithTheirDesignIntervals) {
  // Every timer starts disabled with its design interval, so nothing is due and nothing ticks.
  for (std::size_t i = 0; i < kTimerCount; ++i) {
    const auto id = static_cast<TimerId>(i);
    EXPECT_FALSE(scheduler.enabled(id)) << Game::kTimerTable[i].traceName;
    EXPECT_EQ(scheduler.interval(id), Game::kTimerTable[i].interval) << Game::kTimerTable[i].traceName;
  }
  EXPECT_FALSE(scheduler.nextDue().has_value());
  run(100000);
  EXPECT_TRUE(ticks.empty());
}

TEST_F(SchedulerTest, DesignIntervalsAreThoseOfTheWindow) {
  const std::vector<std::pair<TimerId, int32_t>> expected{
      {TimerId::DealTimer, 500},
      {TimerId::TurnDownTimer, 500},
      {TimerId::RedrawTimer, 500},
      {TimerId::TallyTimer, 1},
      {TimerId::ResultPauseTimer, 1500},
      {TimerId::EndOfPauseTimer, 500},
      {TimerId::HeroineBannerTimer, 500},
      {TimerId::SettlementTimer, 500},
      {TimerId::ThreeCardBannerTimer, 500},
      {TimerId::ThreeCardRevealTimer, 500},
      {TimerId::ThreeCardPauseTimer, 300},
      {TimerId::PostPlayTimer, 500},
      {TimerId::KaedeBannerTimer, 500},
      {TimerId::RouletteLightTimer, 100},
      {TimerId::RouletteCountdownTimer, 1000},
      {TimerId::PotAnimationTimer, 30},
      {TimerId::FinalBonusRevealTimer, 300},
  };
  for (const auto& [id, interval] : expected)
    EXPECT_EQ(scheduler.interval(id), interval) << Game::timer(id).traceName;
}

TEST_F(SchedulerTest, PeriodicTicksAtEveryIntervalFromTheEnabling) {
  // Enabled at 40 with an interval of 100, the timer ticks at 140, 240 and 340, and next at 440.
  run(40);
  start(A, 100);
  run(400);
  EXPECT_EQ(ticks, (std::vector<Tick>{{140, A}, {240, A}, {340, A}}));
  EXPECT_EQ(scheduler.now(), 400);
  EXPECT_EQ(scheduler.nextDue(), 440);
}

TEST_F(SchedulerTest, TiesGoInArmingOrderNotInTimerOrder) {
  start(C, 100);
  start(A, 100);
  start(B, 100);
  run(200);
  // Each tick re-arms its timer in the same order, so the order holds at every tie.
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, C}, {100, A}, {100, B}, {200, C}, {200, A}, {200, B}}));
}

TEST_F(SchedulerTest, ARearmedTimerLosesATieToOneArmedBeforeIt) {
  start(A, 200);  // armed first, due at 200
  start(B, 100);  // re-armed at its tick at 100, due at 200 as well, but armed later
  run(200);
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, B}, {200, A}, {200, B}}));
}

// Stopping and starting inside its own tick arms the timer at the tick time plus one interval, so
// the ticks keep their period.
TEST_F(SchedulerTest, StopAndStartInsideItsOwnTickArmsAFreshInterval) {
  start(A, 100);
  onTick[A] = [this] {
    scheduler.setEnabled(A, false);
    scheduler.setEnabled(A, true);
  };
  run(300);
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}, {200, A}, {300, A}}));
}

TEST_F(SchedulerTest, RestartInsideATickTakesANewPlaceInTheTieOrder) {
  start(A, 100);
  start(B, 100);
  // At its first tick A is stopped and started again after B has been re-armed, so from then
  // on B comes first.
  onTick[B] = [this] {
    if (scheduler.now() == 100) {
      scheduler.setEnabled(A, false);
      scheduler.setEnabled(A, true);
    }
  };
  run(300);
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}, {100, B}, {200, B}, {200, A}, {300, B}, {300, A}}));
}

// Nothing is left due once the only running timer stops itself.
TEST_F(SchedulerTest, DisablingItselfInsideItsTickStopsFurtherTicks) {
  start(A, 100);
  onTick[A] = [this] { scheduler.setEnabled(A, false); };
  run(1000);
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}}));
  EXPECT_FALSE(scheduler.enabled(A));
  EXPECT_FALSE(scheduler.nextDue().has_value());
}

// B was due at 100 as well, but A was armed first, ticks first and disables B, so B's tick never
// comes.
TEST_F(SchedulerTest, DisablingAnotherTimerInsideATickCancelsItsTickDueAtTheSameTime) {
  start(A, 100);
  start(B, 100);
  onTick[A] = [this] { scheduler.setEnabled(B, false); };
  run(250);
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}, {200, A}}));
}

// The change at 50 drops the tick that was due at 100; 50 plus 30 gives 80, then 110 and 140.
TEST_F(SchedulerTest, IntervalChangeWhileRunningRearmsAtNowPlusTheNewInterval) {
  start(A, 100);
  run(50);
  scheduler.setInterval(A, 30);
  run(150);
  EXPECT_EQ(ticks, (std::vector<Tick>{{80, A}, {110, A}, {140, A}}));
}

TEST_F(SchedulerTest, IntervalChangeInsideItsOwnTickCountsFromThatTick) {
  start(A, 100);
  onTick[A] = [this] {
    if (scheduler.now() == 100) scheduler.setInterval(A, 300);
  };
  run(800);
  // The new interval counts from the tick at 100: 400, then 700.
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}, {400, A}, {700, A}}));
}

TEST_F(SchedulerTest, SettingTheSameIntervalChangesNothing) {
  start(A, 100);
  run(50);
  // An unchanged interval does not re-arm, so the tick stays at 100 and does not move to 150.
  scheduler.setInterval(A, 100);
  run(200);
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}, {200, A}}));
}

// An interval set on a stopped timer arms nothing; enabling at 100 with 70 gives 170 and 240.
TEST_F(SchedulerTest, IntervalOfAStoppedTimerIsUsedFromItsNextEnabling) {
  scheduler.setInterval(A, 70);
  run(100);
  EXPECT_TRUE(ticks.empty());
  scheduler.setEnabled(A, true);
  run(240);
  EXPECT_EQ(ticks, (std::vector<Tick>{{170, A}, {240, A}}));
}

TEST_F(SchedulerTest, EnablingARunningTimerChangesNothing) {
  start(A, 100);
  run(60);
  // Enabling a timer that is already running keeps its due time at 100 instead of moving it to
  // 160.
  scheduler.setEnabled(A, true);
  run(200);
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}, {200, A}}));
}

// Stopped at 50 and restarted at 70, the timer is next due at 170, not 100.
TEST_F(SchedulerTest, StoppedAndStartedAgainCountsAFreshInterval) {
  start(A, 100);
  run(50);
  scheduler.setEnabled(A, false);
  run(70);
  scheduler.setEnabled(A, true);
  run(300);
  EXPECT_EQ(ticks, (std::vector<Tick>{{170, A}, {270, A}}));
}

TEST_F(SchedulerTest, TicksArmedAlongTheWayAreDeliveredInTheSameRun) {
  start(A, 100);
  start(C, 125);
  // A's first tick starts B, whose ticks then fall between the others.
  onTick[A] = [this] {
    if (scheduler.now() == 100) start(B, 10);
  };
  onTick[B] = [this] {
    if (scheduler.now() == 130) scheduler.setEnabled(B, false);
  };
  run(200);
  // B ticks at 110, 120 and 130 and stops itself at 130; C's tick at 125 falls between them.
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}, {110, B}, {120, B}, {125, C}, {130, B}, {200, A}}));
}

// B is started at 100 with an interval of 100, so it is due exactly at the end of the run, and
// that tick is delivered.
TEST_F(SchedulerTest, ATickStartedForExactlyTheEndOfTheRunIsDelivered) {
  start(A, 100);
  onTick[A] = [this] { start(B, 100); };
  run(200);
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}, {200, A}, {200, B}}));
}

// An interval of zero leaves the timer enabled but never due; setting 40 at 10000 arms it for
// 10040.
TEST_F(SchedulerTest, IntervalZeroNeverTicks) {
  start(A, 0);
  run(10000);
  EXPECT_TRUE(ticks.empty());
  EXPECT_TRUE(scheduler.enabled(A));
  EXPECT_FALSE(scheduler.nextDue().has_value());
  // A real interval later arms it from that moment.
  scheduler.setInterval(A, 40);
  run(10100);
  EXPECT_EQ(ticks, (std::vector<Tick>{{10040, A}, {10080, A}}));
}

TEST_F(SchedulerTest, IntervalSetToZeroWhileRunningSilencesTheTimer) {
  start(A, 100);
  run(150);
  scheduler.setInterval(A, 0);
  run(1000);
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}}));
}

// Near the last millisecond the clock can count (a replay may run it there): a tick that would
// fall beyond it never comes, and nothing overflows on the way (the sanitizer build checks).
struct EndOfTimeCase {
  const char* name;
  // The case's name is used as the test name.
  Time startAt;  // the clock when the timer is started
  int32_t interval;
  std::vector<Time> ticks;  // expected, running the clock to its end
};
std::ostream& operator<<(std::ostream& out, const EndOfTimeCase& c) { return out << c.name; }

class EndOfTime : public ::testing::TestWithParam<EndOfTimeCase> {};

// kLast is the last millisecond the clock can count.
constexpr Time kLast = std::numeric_limits<Time>::max();

TEST_P(EndOfTime, TicksBeyondTheLastMillisecondNeverCome) {
  const EndOfTimeCase& c = GetParam();
  Scheduler scheduler{Game::designIntervals()};
  // The clock is first moved to the start time with no timer running.
  scheduler.advanceTo(c.startAt, [](TimerId) {});
  scheduler.setInterval(A, c.interval);
  scheduler.setEnabled(A, true);
  std::vector<Time> ticks;
  // The ticks are traced up to kLast: from kLast-1001 they fall at kLast-501 and kLast-1, and the
  // next one would be past the end; from kLast-499 the first tick would already be kLast+1.
  scheduler.advanceTo(kLast, [&](TimerId) { ticks.push_back(scheduler.now()); });
  EXPECT_EQ(ticks, c.ticks);
  EXPECT_EQ(scheduler.now(), kLast);
  EXPECT_TRUE(scheduler.enabled(A));
  // A timer started at the very end, and an interval changed there, are as quiet.
  scheduler.setEnabled(B, true);
  scheduler.setInterval(A, c.interval + 1);
  EXPECT_FALSE(scheduler.nextDue().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Clock, EndOfTime,
    ::testing::Values(EndOfTimeCase{"StartedAtTheEnd", kLast, 500, {}},
                      EndOfTimeCase{"OneIntervalBeforeTheEnd", kLast - 500, 500, {kLast}},
                      EndOfTimeCase{"TwoTicksBeforeTheEnd", kLast - 1001, 500, {kLast - 501, kLast - 1}},
                      EndOfTimeCase{"JustShortOfOneInterval", kLast - 499, 500, {}}),
    [](const ::testing::TestParamInfo<EndOfTimeCase>& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, ClockNeverGoesBackAndTicksSeeTheirDueTime) {
  start(A, 100);
  run(250);
  // Running to an earlier time leaves the clock at 250.
  run(120);
  EXPECT_EQ(scheduler.now(), 250);
  run(300);
  EXPECT_EQ(ticks, (std::vector<Tick>{{100, A}, {200, A}, {300, A}}));
}

// Reset restores the design interval of 300 and the disabled state without calling the observer.
TEST_F(SchedulerTest, ResetPutsATimerBackToItsDesignStateSilently) {
  struct Listener : ClockObserver {
    int calls = 0;
    void timerChanged(TimerId, bool, int32_t) override { ++calls; }
  } listener;
  start(TimerId::FinalBonusRevealTimer, 50);
  scheduler.setObserver(&listener);
  scheduler.reset(TimerId::FinalBonusRevealTimer);
  EXPECT_EQ(listener.calls, 0);
  EXPECT_FALSE(scheduler.enabled(TimerId::FinalBonusRevealTimer));
  EXPECT_EQ(scheduler.interval(TimerId::FinalBonusRevealTimer), 300);
  run(1000);
  EXPECT_TRUE(ticks.empty());
}

// After stopAllSilently no timer is enabled and nothing is due.
TEST_F(SchedulerTest, StopAllSilentlyStopsEveryTimer) {
  start(A, 10);
  start(B, 20);
  scheduler.stopAllSilently();
  run(1000);
  EXPECT_TRUE(ticks.empty());
  EXPECT_FALSE(scheduler.enabled(A));
  EXPECT_FALSE(scheduler.nextDue().has_value());
}

// Only real changes are reported: enabling reports the interval of 500, and changing the interval
// on a running timer reports it as on with 20; enabling a running timer, setting 500 again and
// stopping the stopped B report nothing.
TEST_F(SchedulerTest, ListenerHearsRealChangesOnly) {
  struct Listener : ClockObserver {
    std::vector<std::string> heard;
    void timerChanged(TimerId id, bool enabled, int32_t interval) override {
      heard.push_back(std::string(Game::timer(id).traceName) + (enabled ? " on " : " off ") +
                      std::to_string(interval));
    }
  } listener;
  scheduler.setObserver(&listener);
  scheduler.setEnabled(A, true);
  scheduler.setEnabled(A, true);  // already running
  scheduler.setInterval(A, 500);  // already 500
  scheduler.setInterval(A, 20);
  scheduler.setEnabled(B, false);  // already stopped
  scheduler.setEnabled(A, false);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"Timer1 on 500", "Timer1 on 20", "Timer1 off 20"}));
}

}  // namespace
}  // namespace ayaboshi
