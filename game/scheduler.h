// The game's timers as data, on a clock the caller moves. The window drives it from one
// precise toolkit timer, tests and the simulator from a virtual clock: the same code either way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ayaboshi {

// The START lock is a flag of the game, not a timer: it costs nothing while idle.
enum class TimerId : uint8_t {
  DealTimer,               // one card per tick
  TurnDownTimer,           // Change: unheld cards turn face down
  RedrawTimer,             // Change: unheld cards are drawn again
  ChangeWaitTimer,         // Change: the pause before the redraw
  TallyTimer,              // gold factor, tally, evaluation
  ResultPauseTimer,
  EndOfPauseTimer,
  HeroineBannerTimer,      // ヒロインチャンス banner
  SettlementTimer,
  ThreeCardBannerTimer,    // ３カードチャンス banner
  ThreeCardRevealTimer,
  ThreeCardPauseTimer,     // before the reveal
  PostPlayTimer,
  KaedeBannerTimer,        // 楓ぼーなす banner
  RouletteLightTimer,
  RouletteCountdownTimer,
  PotAnimationTimer,       // the progressive pot counting up
  FinalBonusRevealTimer,   // final-bonus window
  Count,
};

inline constexpr std::size_t kTimerCount = static_cast<std::size_t>(TimerId::Count);

struct TimerInfo {
  std::string_view name;
  int32_t interval;  // ms, at design time
};

inline constexpr std::array<TimerInfo, kTimerCount> kTimers{{
    {"Timer1", 500},  {"Timer2", 500},   {"Timer3", 500},  {"Timer4", 500},  {"Timer5", 1},
    {"Timer6", 1500}, {"Timer7", 500},   {"Timer9", 500},  {"Timer10", 500}, {"Timer11", 500},
    {"Timer12", 500}, {"Timer13", 300},  {"Timer14", 500}, {"Timer15", 500}, {"Timer16", 100},
    {"Timer17", 1000}, {"Timer19", 30},  {"Form2.Timer1", 300},
}};

constexpr const TimerInfo& timerInfo(TimerId id) { return kTimers[static_cast<std::size_t>(id)]; }

// Told of every change of a timer's enabled state or interval (the replay trace prints them).
class TimerListener {
 public:
  virtual ~TimerListener() = default;
  virtual void timerChanged(TimerId id, bool enabled, int32_t interval) = 0;
};

class Scheduler {
 public:
  using Time = int64_t;  // ms

  Scheduler();

  void setListener(TimerListener* listener) { listener_ = listener; }

  // Enabling a stopped timer arms it at now + interval; enabling a running one changes
  // nothing; disabling, also inside its own tick, cancels what is pending.
  void setEnabled(TimerId id, bool enabled);
  // A new interval re-arms a running timer at now + interval; the same interval is no change.
  void setInterval(TimerId id, int32_t interval);
  // Back to design values with every timer stopped, telling nobody (the program has ended,
  // or a window's timers go with the window).
  void reset(TimerId id);
  void stopAllSilently();

  bool enabled(TimerId id) const { return timer(id).enabled; }
  int32_t interval(TimerId id) const { return timer(id).interval; }
  Time now() const { return now_; }
  uint64_t ticksDelivered() const { return ticksDelivered_; }
  std::optional<Time> nextDue() const;

  // Delivers every tick due at or before t in order of due time, ties in arming order,
  // including ticks armed along the way; then the clock stands at t (never goes back).
  template <class OnTick>
  void advanceTo(Time t, OnTick&& onTick) {
    while (true) {
      const auto id = nextDueUpTo(t);
      if (!id) break;
      Timer& due = timer(*id);
      now_ = due.due;
      // Re-arm first, so that whatever the tick does to its own timer takes precedence.
      arm(due, due.due);
      ++ticksDelivered_;
      onTick(*id);
    }
    if (t > now_) now_ = t;
  }

 private:
  struct Timer {
    int32_t interval = 0;
    bool enabled = false;
    bool armed = false;  // an enabled timer with interval 0 never ticks
    Time due = 0;
    uint64_t sequence = 0;
  };

  Timer& timer(TimerId id) { return timers_[static_cast<std::size_t>(id)]; }
  const Timer& timer(TimerId id) const { return timers_[static_cast<std::size_t>(id)]; }
  void arm(Timer& t, Time from);  // one interval after `from`
  void setArmedBit(const Timer& t);
  std::optional<TimerId> nextDueUpTo(Time t) const;
  void notify(TimerId id);

  std::array<Timer, kTimerCount> timers_{};
  Time now_ = 0;
  uint64_t nextSequence_ = 0;
  uint64_t ticksDelivered_ = 0;
  uint32_t armedMask_ = 0;  // bit i: timer i is enabled and armed
  static_assert(kTimerCount <= 32);
  TimerListener* listener_ = nullptr;
};

}  // namespace ayaboshi
