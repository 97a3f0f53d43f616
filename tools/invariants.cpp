/*
 * Checks what must hold in the game between events, from the game's state and screen plus what an
 * InvariantTracker saw arrive. The tracker learns of each Start and Change and each written
 * record; checkInvariants then reports an invalid record first, then tests slots, buttons and
 * counts in that order, returning the first failure's words. InvariantChecker counts every check,
 * keeps only the first fault, and stamps it with the scheduler's time. Inputs must reach the
 * tracker before the check that follows them, or the button rules misjudge the play.
 */
#include "invariants.h"

#include <initializer_list>

#include "card_catalogue.h"
#include "results_file.h"

namespace ayaboshi {

namespace {

bool running(const Game& game, std::initializer_list<TimerId> timers) {
  for (const TimerId id : timers) {
    if (game.scheduler().enabled(id)) return true;
  }
  return false;
}

// member maps an index from 0 to count-1 to a widget; true as soon as one of those widgets is
// visible.
bool anyVisible(const Game& game, Widget (*member)(int), int count) {
  for (int i = 0; i < count; ++i) {
    if (game.screen().state(member(i)).visible) return true;
  }
  return false;
}

// A timer of the main window that will tick and move the game on: the pot animation and
// the final-bonus window's reveal lead nowhere.
bool somethingDue(const Game& game) {
  // A timer counts only when it is enabled and has a positive interval; the two skipped timers can
  // run on while the game waits for a click, so counting them would hide a stuck game.
  for (std::size_t i = 0; i < kTimerCount; ++i) {
    const auto id = static_cast<TimerId>(i);
    if (id == TimerId::PotAnimationTimer || id == TimerId::FinalBonusRevealTimer) continue;
    if (game.scheduler().enabled(id) && game.scheduler().interval(id) > 0) return true;
  }
  return false;
}

// Seven faces, from FirstNumberCard up to but not including FirstNumberCard + 7.
bool numberCard(int16_t face) { return face >= face::FirstNumberCard && face < face::FirstNumberCard + 7; }

std::optional<std::string> checkSlots(const Game& game) {
  const GameState& s = game.state();
  if (s.holdMarks[3] != 0) return "holdMarks[3] is " + std::to_string(s.holdMarks[3]);
  if (s.dealSlot < 0 || s.dealSlot > 3) return "dealSlot is " + std::to_string(s.dealSlot);
  if (s.changeSlot < 0 || s.changeSlot > 3) return "changeSlot is " + std::to_string(s.changeSlot);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const auto i = static_cast<std::size_t>(slot);
    const std::string where = "slot " + std::to_string(slot) + ": ";
    const int16_t mark = s.holdMarks[i];
    if (mark != 0 && mark != 1) return where + "hold mark " + std::to_string(mark);
    // The caption must read kHoldCaption exactly when the mark is 1, and be anything else when it
    // is 0.
    if ((game.screen().state(holdCaption(slot)).text == kHoldCaption) != (mark == 1)) {
      return where + "the hold caption and the hold mark disagree";
    }
    const FaceIndex f = s.slotFaces[i];
    const CardKind k = s.slotKinds[i];
    // A slot holds either an ordinary face below kKindCount, whose kind must equal the face, or
    // one of the six special faces BonusFaceBase+2 to BonusFaceBase+7, whose kind must be 0.
    const bool ordinary = f >= 0 && f < kKindCount;
    const bool special = f >= face::BonusFaceBase + 2 && f <= face::BonusFaceBase + 7;
    if (!ordinary && !special) return where + "face " + std::to_string(f) + " is no card of a slot";
    if (ordinary && k != f) return where + "face " + std::to_string(f) + " with kind " + std::to_string(k);
    if (special && k != 0) {
      return where + "special face " + std::to_string(f) + " with kind " + std::to_string(k);
    }
    const Picture shown = game.screen().state(cardSlot(slot)).picture;
    // A number-card picture may stand in any slot, so only other face pictures must match the held
    // face.
    if (shown.bank == Picture::Bank::Face && !numberCard(shown.index) && shown.index != f) {
      return where + "shows face " + std::to_string(shown.index) + " but holds face " + std::to_string(f);
    }
  }
  return std::nullopt;
}

std::optional<std::string> checkButtons(const Game& game, bool playStarted, int changesThisPlay) {
  const GameState& s = game.state();
  const Screen& screen = game.screen();
  const bool startEnabled = screen.state(Widget::StartButton).enabled;
  // START hides the points line and only the settlement shows it again.
  if (startEnabled && playStarted && !screen.state(Widget::PlayPoints).visible) {
    return std::string("START is enabled before the settlement of the play");
  }
  const bool rouletteRuns = running(game, {TimerId::KaedeBannerTimer, TimerId::RouletteLightTimer,
                                           TimerId::RouletteCountdownTimer}) ||
                            anyVisible(game, rouletteLight, kRouletteLights);
  if (startEnabled && rouletteRuns) return std::string("START is enabled while the roulette runs");
  if (startEnabled && game.startLocked()) return std::string("START is enabled under the START lock");

  if (changesThisPlay > 1) {
    return "Change reached the game " + std::to_string(changesThisPlay) + " times in one play";
  }
  if (screen.state(Widget::ChangeButton).enabled) {
    // Change may be enabled only once all three cards are dealt and the deal timer has stopped,
    // holds are enabled, no turn-down, redraw, wait or tally timer runs, and no Change has reached
    // the game this play.
    const bool dealt = playStarted && s.dealSlot == 3 && !game.scheduler().enabled(TimerId::DealTimer);
    const bool changing = running(
        game, {TimerId::TurnDownTimer, TimerId::RedrawTimer, TimerId::ChangeWaitTimer, TimerId::TallyTimer});
    if (!dealt || s.holdEnabled != 1 || changing || changesThisPlay != 0) {
      return std::string("Change is enabled while the play does not wait for it");
    }
  }
  // A running game must always offer a way on: a due timer, or a clickable START or Change.
  if (!game.ended() && !somethingDue(game) && !screen.clickable(Widget::StartButton) &&
      !screen.clickable(Widget::ChangeButton)) {
    return std::string("stuck: no timer runs and neither START nor Change can be clicked");
  }
  return std::nullopt;
}

std::optional<std::string> checkCounts(const Game& game) {
  const GameState& s = game.state();
  int banners = 0;
  for (const Widget w :
       {Widget::HeroineChanceBanner, Widget::ThreeCardChanceBanner, Widget::KaedeBonusBanner}) {
    if (game.screen().state(w).visible) ++banners;
  }
  if (banners > 1) return std::to_string(banners) + " banners shown at once";
  if (s.bonusPlaysLeft < 0 || s.bonusPlaysLeft > 26) {
    return "bonusPlaysLeft is " + std::to_string(s.bonusPlaysLeft);
  }
  // A game over follows in the same tick as the play that uses the allowance up.
  if (s.playsLeft != 1) return "playsLeft is " + std::to_string(s.playsLeft) + " between events";
  if (s.gameRecordPending != 1) {
    return "gameRecordPending is " + std::to_string(s.gameRecordPending) + " between events";
  }
  if (s.kaedeBonusPending != 0 && s.kaedeBonusPending != 1) {
    return "kaedeBonusPending is " + std::to_string(s.kaedeBonusPending);
  }
  return std::nullopt;
}

}  // namespace

void InvariantTracker::reached(Input input) {
  // playStarted_ never goes back to false; each Start only restarts the count of Changes for the
  // new play.
  if (input == Input::Start) {
    playStarted_ = true;
    changesThisPlay_ = 0;
    ++plays_;
  }
  if (input == Input::Change) ++changesThisPlay_;
}

void InvariantTracker::recordWritten(std::string_view contents) {
  ++records_;
  const RecordCheck check = checkRecord(contents);
  // Only the first invalid record's reason is kept; an empty reason becomes "invalid" so that a
  // non-empty badRecord_ always marks the fault.
  if (!check.valid && badRecord_.empty()) badRecord_ = check.reason.empty() ? "invalid" : check.reason;
}

std::optional<std::string> checkInvariants(const Game& game, const InvariantTracker& tracker) {
  if (!tracker.badRecord_.empty()) {
    return "a results file was written that does not verify: " + tracker.badRecord_;
  }
  if (auto fault = checkSlots(game)) return fault;
  if (auto fault = checkButtons(game, tracker.playStarted_, tracker.changesThisPlay_)) return fault;
  return checkCounts(game);
}

void InvariantChecker::check(const Game& game) {
  ++events_;
  // Once a fault is kept, later checks still count as events but test nothing.
  if (fault_) return;
  if (auto fault = checkInvariants(game, tracker_)) {
    faultKind_ = *fault;
    // The time prefix makes fault_ differ between runs; faultKind_ leaves it out so the same fault
    // seen at two times compares equal.
    fault_ = std::to_string(game.scheduler().now()) + ": " + *fault;
  }
}

}  // namespace ayaboshi
