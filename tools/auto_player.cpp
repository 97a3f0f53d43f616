/*
 * Plays a game without a window, one step at a time: it clicks START when START is clickable,
 * otherwise holds cards by the chosen policy and clicks Change, otherwise runs the clock on.
 * HoldTable works out the best holds for each deal once and keeps them. After checkWith, every
 * accepted click and every tick checks the invariants, and only the first fault is kept.
 */
#include "auto_player.h"

namespace ayaboshi {

std::array<bool, 3> HoldTable::holds(Middle middle, const std::array<CardKind, 3>& dealt) {
  if (!remember_) return bestHolds(middle, dealt);
  // The key combines the middle with the first and third dealt kinds, in base kKindCount.
  const std::size_t key =
      (static_cast<std::size_t>(middle) * kKindCount + static_cast<std::size_t>(dealt[0])) * kKindCount +
      static_cast<std::size_t>(dealt[2]);
  if (!known_[key]) {
    table_[key] = bestHolds(middle, dealt);
    known_[key] = true;
  }
  return table_[key];
}

bool AutoPlayer::step() {
  // Cleared on every step, so startedPlay() reports only the step that just pressed START.
  startedPlay_ = false;
  const Screen& screen = game_.screen();
  if (screen.clickable(Widget::StartButton)) {
    game_.clickStart();
    reached(Input::Start);
    startedPlay_ = true;
    return true;
  }
  if (screen.clickable(Widget::ChangeButton)) {
    const GameState& s = game_.state();
    std::array<bool, 3> holds{false, false, false};
    if (policy_ == HoldPolicy::All) holds = {true, true, true};
    if (policy_ == HoldPolicy::Best) {
      holds = table_.holds(s.bonusPlay() ? s.bonusFaceSelector : kOrdinaryPlay, s.slotKinds);
    }
    if (policy_ == HoldPolicy::Hint) holds = holdOdds(currentPlay(s), s.slotKinds, cache_).best.holds;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      // A card counts as reached only when the game accepts the click.
      if (holds[static_cast<std::size_t>(slot)] && game_.clickCard(slot)) reached(Input::Card);
    }
    if (game_.clickChange()) reached(Input::Change);
    return true;
  }
  return runToNextClick();
}

bool AutoPlayer::runToNextClick() {
  // A click can land only between the moments at which timers tick, and only when a tick
  // has made START or Change clickable: the clock runs from moment to moment until then.
  const Screen& screen = game_.screen();
  return game_.advanceUntil(
      [&] { return screen.clickable(Widget::StartButton) || screen.clickable(Widget::ChangeButton); });
}

void AutoPlayer::reached(Input input) {
  if (tracker_ == nullptr) return;
  tracker_->reached(input);
  check();
}

void AutoPlayer::check() {
  // A fault already found is kept, and later checks are skipped.
  if (fault_) return;
  if (auto fault = checkInvariants(game_, *tracker_)) {
    fault_ = std::to_string(game_.scheduler().now()) + ": " + *fault;
  }
}

}  // namespace ayaboshi
