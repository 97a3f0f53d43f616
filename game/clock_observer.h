// The one way to watch the game's clock: the replay trace prints the timers' changes, the
// invariant checks look at the game after each tick, the window benchmark compares each
// tick's due time with the wall clock. Each overrides what it needs.
#pragma once

#include <cstdint>

#include "timers.h"

namespace ayaboshi {

class Game;

class ClockObserver {
 public:
  virtual ~ClockObserver() = default;
  // A timer was enabled or disabled, or given a new interval (ms).
  virtual void timerChanged(TimerId /*id*/, bool /*enabled*/, int32_t /*interval*/) {}
  // Just before a tick's handler runs, with the game time (ms) it was due at; and just after,
  // also between two ticks due at the same moment.
  virtual void beforeTick(const Game& /*game*/, TimerId /*id*/, int64_t /*due*/) {}
  virtual void afterTick(const Game& /*game*/, TimerId /*id*/) {}
};

}  // namespace ayaboshi
