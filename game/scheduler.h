// The game's timers as data, on a clock the caller moves. The window drives it from one
// precise toolkit timer, tests and the simulator from a virtual clock: the same code either way.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "clock_observer.h"
#include "timers.h"

namespace ayaboshi {

class Scheduler {
 public:
  using Time = int64_t;  // ms

  // Every timer stopped, at its design interval (ms), which reset() goes back to.
  explicit Scheduler(const std::array<int32_t, kTimerCount>& designIntervals);

  // Told of every change of a timer's enabled state or interval.
  void setObserver(ClockObserver* observer) { observer_ = observer; }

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
  // Whether this timer ticks next.
  bool nextIs(TimerId id) const { return queued_ > 0 && queue_[0] == id; }
  // How many ticks in a row the timer that ticks next has, one interval apart, before any
  // other timer ticks (a tie goes to the other, ahead of it in the queue). At least 1 when a
  // timer runs; the largest count when it runs alone.
  int64_t ticksAlone() const {
    if (queued_ == 0) return 0;
    const Timer& t = timer(queue_[0]);
    // Its ticks are due at t.due + k * interval, as long as the clock can count that far.
    const Time until = queued_ > 1 ? timer(queue_[1]).due : std::numeric_limits<Time>::max();
    if (until == t.due) return 1;
    return (until - 1 - t.due) / t.interval + 1;
  }
  // Delivers `count` ticks of the timer that ticks next at once, none of which may come
  // after another timer's tick: the clock stands at the last of them, and the caller does
  // their work as one step.
  void skipTicks(int64_t count) {
    const Timer& t = timer(queue_[0]);
    now_ = t.due + (count - 1) * t.interval;
    rearmFirst();
    ticksDelivered_ += static_cast<uint64_t>(count);
  }

  // Delivers every tick due at or before t in order of due time, ties in arming order,
  // including ticks armed along the way; then the clock stands at t (never goes back).
  template <class OnTick>
  void advanceTo(Time t, OnTick&& onTick) {
    while (queued_ > 0 && timer(queue_[0]).due <= t) {
      const TimerId id = queue_[0];
      now_ = timer(id).due;
      // Re-arm first, so that whatever the tick does to its own timer takes precedence.
      rearmFirst();
      ++ticksDelivered_;
      onTick(id);
    }
    if (t > now_) now_ = t;
  }
  // Delivers the ticks of the next moment a timer is due, if any runs: false when none does.
  template <class OnTick>
  bool advanceToNextMoment(OnTick&& onTick) {
    if (queued_ == 0) return false;
    advanceTo(timer(queue_[0]).due, onTick);
    return true;
  }

 private:
  struct Timer {
    int32_t interval = 0;
    bool enabled = false;
    bool armed = false;  // in the queue; an enabled timer with interval 0 never ticks
    Time due = 0;
  };

  Timer& timer(TimerId id) { return timers_[static_cast<std::size_t>(id)]; }
  const Timer& timer(TimerId id) const { return timers_[static_cast<std::size_t>(id)]; }
  void arm(TimerId id, Time from);  // one interval after `from`
  // arm(first, now) for the timer first in the queue, which is ticking now: the common case
  // of every tick, so it only moves back past the timers due no later.
  void rearmFirst() {
    const TimerId id = queue_[0];
    Timer& t = timer(id);
    if (now_ > std::numeric_limits<Time>::max() - t.interval) {
      arm(id, now_);
      return;
    }
    t.due = now_ + t.interval;
    std::size_t place = 0;
    for (; place + 1 < queued_ && timer(queue_[place + 1]).due <= t.due; ++place)
      queue_[place] = queue_[place + 1];
    queue_[place] = id;
  }
  void disarm(TimerId id);
  std::size_t position(TimerId id) const;  // of an armed timer in the queue
  void notify(TimerId id);

  std::array<int32_t, kTimerCount> designIntervals_;
  std::array<Timer, kTimerCount> timers_{};
  // The armed timers in the order they tick: by due time, ties in arming order. A timer
  // armed now goes in behind every timer due at the same time, as it was armed after them.
  // Only a few are armed at once, so keeping them in order costs less than searching.
  std::array<TimerId, kTimerCount> queue_{};
  std::size_t queued_ = 0;
  Time now_ = 0;
  uint64_t ticksDelivered_ = 0;
  ClockObserver* observer_ = nullptr;
};

}  // namespace ayaboshi
