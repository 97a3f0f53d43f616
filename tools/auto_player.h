// A player for whole games without a window: presses START as soon as it is enabled, holds
// cards by a policy right after the deal, presses Change, and lets the clock run otherwise.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "game.h"
#include "invariants.h"
#include "odds.h"

namespace ayaboshi {

// The best holds for every deal, worked out once each. A table that does not remember works
// every deal out afresh: slower, and what the remembered holds must always equal.
class HoldTable {
 public:
  explicit HoldTable(bool remember = true) : remember_(remember) {}
  std::array<bool, 3> holds(Middle middle, const std::array<CardKind, 3>& dealt);

 private:
  bool remember_;
  static constexpr std::size_t kSize = 8 * kKindCount * kKindCount;
  std::array<std::array<bool, 3>, kSize> table_{};
  std::array<bool, kSize> known_{};
};

class AutoPlayer : private ClockObserver {
 public:
  // The table may serve many players of one thread, one game after another.
  // The hint's holds are worked out with the cache when one is given.
  AutoPlayer(Game& game, HoldPolicy policy, HoldTable& table, OddsCache* cache = nullptr)
      : game_(game), policy_(policy), table_(table), cache_(cache) {}

  // One step: a click if one can land, else the clock on to the next moment one can. False
  // when nothing can happen any more (no timer runs and nothing can be clicked): the game
  // is stuck.
  bool step();
  // True right after a step that pressed START.
  bool startedPlay() const { return startedPlay_; }

  // From now on checks the game's invariants after every tick and every click, and keeps
  // the first fault found ("T: what").
  void checkWith(InvariantTracker& tracker) {
    tracker_ = &tracker;
    game_.observeClock(this);
  }
  const std::optional<std::string>& fault() const { return fault_; }

 private:
  bool runToNextClick();
  void reached(Input input);
  void check();
  void afterTick(const Game& /*game*/, TimerId /*id*/) override { check(); }

  Game& game_;
  HoldPolicy policy_;
  HoldTable& table_;
  OddsCache* cache_;
  bool startedPlay_ = false;
  InvariantTracker* tracker_ = nullptr;
  std::optional<std::string> fault_;
};

}  // namespace ayaboshi
