#include "scheduler.h"

#include <bit>
#include <limits>

namespace ayaboshi {

Scheduler::Scheduler() {
  for (std::size_t i = 0; i < kTimerCount; ++i) timers_[i].interval = kTimers[i].interval;
}

void Scheduler::arm(Timer& t, Time from) {
  // A tick past the last millisecond the clock can count never comes (a replay may run the
  // clock that far); computing its time would overflow.
  t.armed = t.interval > 0 && from <= std::numeric_limits<Time>::max() - t.interval;
  t.due = t.armed ? from + t.interval : from;
  t.sequence = nextSequence_++;
  setArmedBit(t);
}

void Scheduler::setArmedBit(const Timer& t) {
  const auto bit = uint32_t{1} << static_cast<uint32_t>(&t - timers_.data());
  armedMask_ = (t.enabled && t.armed) ? (armedMask_ | bit) : (armedMask_ & ~bit);
}

void Scheduler::notify(TimerId id) {
  if (listener_ != nullptr) listener_->timerChanged(id, enabled(id), interval(id));
}

void Scheduler::setEnabled(TimerId id, bool enabled) {
  Timer& t = timer(id);
  if (t.enabled == enabled) return;
  t.enabled = enabled;
  if (enabled) {
    arm(t, now_);
  } else {
    t.armed = false;
    setArmedBit(t);
  }
  notify(id);
}

void Scheduler::setInterval(TimerId id, int32_t interval) {
  Timer& t = timer(id);
  if (t.interval == interval) return;
  t.interval = interval;
  if (t.enabled) arm(t, now_);
  notify(id);
}

void Scheduler::reset(TimerId id) {
  Timer& t = timer(id);
  t = Timer{};
  t.interval = timerInfo(id).interval;
  setArmedBit(t);
}

void Scheduler::stopAllSilently() {
  for (Timer& t : timers_) {
    t.enabled = false;
    t.armed = false;
  }
  armedMask_ = 0;
}

std::optional<TimerId> Scheduler::nextDueUpTo(Time limit) const {
  std::optional<TimerId> best;
  const Timer* bestTimer = nullptr;
  // Only the few armed timers are looked at: this runs once for every tick.
  for (uint32_t mask = armedMask_; mask != 0; mask &= mask - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(mask));
    const Timer& t = timers_[i];
    if (t.due > limit) continue;
    if (bestTimer == nullptr || t.due < bestTimer->due ||
        (t.due == bestTimer->due && t.sequence < bestTimer->sequence)) {
      bestTimer = &t;
      best = static_cast<TimerId>(i);
    }
  }
  return best;
}

std::optional<Scheduler::Time> Scheduler::nextDue() const {
  std::optional<Time> due;
  for (uint32_t mask = armedMask_; mask != 0; mask &= mask - 1) {
    const Timer& t = timers_[static_cast<std::size_t>(std::countr_zero(mask))];
    if (!due || t.due < *due) due = t.due;
  }
  return due;
}

}  // namespace ayaboshi
