#include "scheduler.h"

namespace ayaboshi {

Scheduler::Scheduler() {
  for (std::size_t i = 0; i < kTimerCount; ++i) timers_[i].interval = kTimers[i].interval;
}

void Scheduler::arm(Timer& t, Time due) {
  t.armed = t.interval > 0;
  t.due = due;
  t.sequence = nextSequence_++;
}

void Scheduler::notify(TimerId id) {
  if (listener_ != nullptr) listener_->timerChanged(id, enabled(id), interval(id));
}

void Scheduler::setEnabled(TimerId id, bool enabled) {
  Timer& t = timer(id);
  if (t.enabled == enabled) return;
  t.enabled = enabled;
  if (enabled) {
    arm(t, now_ + t.interval);
  } else {
    t.armed = false;
  }
  notify(id);
}

void Scheduler::setInterval(TimerId id, int32_t interval) {
  Timer& t = timer(id);
  if (t.interval == interval) return;
  t.interval = interval;
  if (t.enabled) arm(t, now_ + interval);
  notify(id);
}

void Scheduler::reset(TimerId id) {
  Timer& t = timer(id);
  t = Timer{};
  t.interval = timerInfo(id).interval;
}

void Scheduler::stopAllSilently() {
  for (Timer& t : timers_) {
    t.enabled = false;
    t.armed = false;
  }
}

std::optional<TimerId> Scheduler::nextDueUpTo(Time limit) const {
  std::optional<TimerId> best;
  const Timer* bestTimer = nullptr;
  for (std::size_t i = 0; i < kTimerCount; ++i) {
    const Timer& t = timers_[i];
    if (!t.enabled || !t.armed || t.due > limit) continue;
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
  for (const Timer& t : timers_) {
    if (t.enabled && t.armed && (!due || t.due < *due)) due = t.due;
  }
  return due;
}

}  // namespace ayaboshi
