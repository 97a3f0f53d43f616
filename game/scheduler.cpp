#include "scheduler.h"

#include <limits>
#include <utility>

namespace ayaboshi {

Scheduler::Scheduler(const std::array<int32_t, kTimerCount>& designIntervals)
    : designIntervals_(designIntervals) {
  for (std::size_t i = 0; i < kTimerCount; ++i) timers_[i].interval = designIntervals_[i];
}

void Scheduler::arm(TimerId id, Time from) {
  Timer& t = timer(id);
  // A tick past the last millisecond the clock can count never comes (a replay may run the
  // clock that far); computing its time would overflow.
  if (t.interval <= 0 || from > std::numeric_limits<Time>::max() - t.interval) {
    disarm(id);
    t.due = from;
    return;
  }
  std::size_t place = t.armed ? position(id) : queued_++;
  t.armed = true;
  t.due = from + t.interval;
  // Moved behind every timer due no later (armed before it, they win a tie), and in front
  // of every timer due later.
  for (; place + 1 < queued_ && timer(queue_[place + 1]).due <= t.due; ++place)
    queue_[place] = queue_[place + 1];
  for (; place > 0 && timer(queue_[place - 1]).due > t.due; --place) queue_[place] = queue_[place - 1];
  queue_[place] = id;
}

std::size_t Scheduler::position(TimerId id) const {
  std::size_t place = 0;
  while (queue_[place] != id) ++place;
  return place;
}

void Scheduler::disarm(TimerId id) {
  Timer& t = timer(id);
  if (!t.armed) return;
  t.armed = false;
  // From the back to the timer, each timer moves one place forward: finding it and closing
  // the gap in one pass over the few armed.
  TimerId moving = queue_[--queued_];
  for (std::size_t place = queued_; moving != id;) {
    --place;
    std::swap(moving, queue_[place]);
  }
}

void Scheduler::notify(TimerId id) {
  if (observer_ != nullptr) observer_->timerChanged(id, enabled(id), interval(id));
}

void Scheduler::setEnabled(TimerId id, bool enabled) {
  Timer& t = timer(id);
  if (t.enabled == enabled) return;
  t.enabled = enabled;
  if (enabled) {
    arm(id, now_);
  } else {
    disarm(id);
  }
  notify(id);
}

void Scheduler::setInterval(TimerId id, int32_t interval) {
  Timer& t = timer(id);
  if (t.interval == interval) return;
  t.interval = interval;
  if (t.enabled) arm(id, now_);
  notify(id);
}

void Scheduler::reset(TimerId id) {
  disarm(id);
  Timer& t = timer(id);
  t = Timer{};
  t.interval = designIntervals_[static_cast<std::size_t>(id)];
}

void Scheduler::stopAllSilently() {
  for (Timer& t : timers_) {
    t.enabled = false;
    t.armed = false;
  }
  queued_ = 0;
}

std::optional<Scheduler::Time> Scheduler::nextDue() const {
  if (queued_ == 0) return std::nullopt;
  return timer(queue_[0]).due;
}

}  // namespace ayaboshi
