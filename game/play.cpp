// The spine of a play: load, START, the deal, hold and change, the tally and the result pause.
#include <algorithm>

#include "game.h"
#include "rules.h"

namespace ayaboshi {

// The scheduler gets its timer intervals from designIntervals(), and the screen writes through the
// same port the game keeps for boxes and exit.
Game::Game(Port& port, RandomSource& random)
    : port_(port), random_(random), screen_(port), scheduler_(designIntervals()) {}

// Puts a game's starting values in place: both pots at their start values, score 0 (shown as the
// text "0"), no repeat rank and one play left. Only the progressive pot and plays left are sent to
// the screen as numbers here.
void Game::load() {
  s_.gameRecordPending = 1;
  s_.progressivePot = kProgressivePotStart;
  screen_.setNumber(Widget::ProgressivePot, s_.progressivePot);
  s_.bewitchedPot = kBewitchedPotStart;
  screen_.setText(Widget::GameScore, "0");
  s_.gameScore = 0;
  s_.repeatRank = HandRank::Unranked;
  s_.playsLeft = 1;
  screen_.setNumber(Widget::PlaysLeft, s_.playsLeft);
}

// ---- input ----

bool Game::clickStart() {
  // Each input entry refuses once ended_ is set or when its widget is not clickable. It returns
  // false and does nothing, which is how applyInput reports a refusal.
  if (ended_ || !screen_.clickable(Widget::StartButton)) return false;
  // Set before the deal begins; rerunSession waits for this flag to drop before it treats a game
  // as over.
  gameUnderway_ = true;
  startPlay();
  return true;
}

bool Game::clickChange() {
  if (ended_ || !screen_.clickable(Widget::ChangeButton)) return false;
  change();
  return true;
}

bool Game::clickCard(int slot) {
  // The range check comes before cardSlot and before clickedSlot is stored, so toggleHold never
  // indexes holdMarks outside 0..kSlotCount-1.
  if (ended_ || slot < 0 || slot >= kSlotCount || !screen_.clickable(cardSlot(slot))) return false;
  s_.clickedSlot = static_cast<int16_t>(slot);
  // The slot is stored even while holds are disabled. The click is still accepted (true) and only
  // leaves no mark.
  if (s_.holdsEnabled()) toggleHold();
  return true;
}

bool Game::chooseQuit() {
  if (ended_) return false;
  // Returns true even when the player answers No, so a declined quit counts as an applied input
  // and can be kept in a recording.
  if (port_.messageBox(kConfirmQuitBox) == MessageAnswer::Yes) endProgram();
  return true;
}

bool Game::clickFinalBonusClose() {
  if (ended_ || !screen_.clickable(Widget::FinalBonusClose)) return false;
  requestFinalBonusClose();
  return true;
}

bool Game::closeFinalBonusWindow() {
  // Closing by the window frame needs only the window to be open, unlike the close button, which
  // must be clickable.
  if (ended_ || !screen_.open(Window::FinalBonus)) return false;
  requestFinalBonusClose();
  return true;
}

void Game::closeMainWindow() {
  if (ended_) return;
  // The unload step: the final-bonus window is asked to close (it may refuse, but the
  // program ends with the main window all the same).
  requestFinalBonusClose();
  endProgram();
}

void Game::endProgram() {
  // ended_ is set before the timers stop and the port exits, so every entry above refuses from
  // this point on.
  ended_ = true;
  scheduler_.stopAllSilently();
  port_.exitProgram();
}

// ---- time ----

void Game::advanceTo(Scheduler::Time t) {
  // Every tick due up to t reaches deliverTick, which sends it to the matching *Tick method.
  scheduler_.advanceTo(t, [this](TimerId id) { deliverTick(id); });
}

// ---- the START lock ----

void Game::lockStart() {
  // releaseStart only clears the flag and does not enable the button, so START stays off until
  // enableStart runs after the release.
  startLock_ = true;
  screen_.setEnabled(Widget::StartButton, false);
}

void Game::releaseStart() { startLock_ = false; }

void Game::enableStart() {
  // While the lock holds, the chains running alongside a play may ask for START in vain.
  if (!startLock_) screen_.setEnabled(Widget::StartButton, true);
}

// ---- START and the deal ----

void Game::startPlay() {
  // The lock comes first, so chains that run during this play cannot turn START back on.
  lockStart();
  s_.goldFactor = 1;
  // For a seeded source this does nothing. For a reseeding one the draws then depend only on the
  // start state and the game times of the STARTs.
  random_.reseed(static_cast<uint64_t>(scheduler_.now()));
  screen_.setNumber(Widget::PlaysLeft, s_.playsLeft);
  screen_.setFinalBonusWindowShown(false);
  s_.kaedeBonusPending = 0;
  chooseProgressiveRate();
  rollPrizeValues();
  hideFinalBonusValues();
  // Only a START with bonus plays left uses one up, and a face is chosen only when some remain
  // after that. Example: 1 left becomes 0, no face is chosen, and the counter is hidden below.
  if (s_.bonusPlaysLeft > 0) {
    --s_.bonusPlaysLeft;
    if (s_.bonusPlaysLeft > 0) chooseBonusFace();
  }
  ++summary_.plays;
  if (s_.bonusPlay()) ++summary_.bonusPlays;
  screen_.setNumber(Widget::BonusPlaysLeft, s_.bonusPlaysLeft);
  if (s_.bonusPlaysLeft == 0) screen_.setVisible(Widget::BonusPlaysLeft, false);
  // Counts are cleared for each play because tallyHand adds to them.
  s_.kindCounts.fill(0);
  screen_.setText(Widget::HandText, "");
  for (const Widget w :
       {Widget::PlayPoints, Widget::PointsCaption, Widget::PointsMultiplier, Widget::PointsLine}) {
    screen_.setVisible(w, false);
  }
  screen_.setEnabled(Widget::StartButton, false);
  // The deal timer then fills one slot per tick, starting from slot 0.
  s_.dealSlot = 0;
  start(TimerId::DealTimer);
}

void Game::dealTick() {
  s_.holdEnabled = 1;
  drawDealCard();
  ++s_.dealSlot;
  requestFinalBonusClose();
  // After kSlotCount ticks every slot holds a card. Only then can Change be pressed, and the timer
  // stops.
  if (s_.dealSlot == kSlotCount) {
    screen_.setEnabled(Widget::ChangeButton, true);
    stop(TimerId::DealTimer);
  }
}

// ---- hold and change ----

void Game::toggleHold() {
  int16_t& mark = s_.holdMarks[static_cast<std::size_t>(s_.clickedSlot)];
  // Flips the mark between 0 and 1, and the caption follows it.
  mark = static_cast<int16_t>((mark + 1) % 2);
  screen_.setText(holdCaption(s_.clickedSlot), mark == 1 ? kHoldCaption : "");
}

void Game::change() {
  // The port is told before any hold or slot state changes, so it sees the hand exactly as dealt,
  // with its holds.
  port_.changePressed(s_, {s_.holdMarks[0] != 0, s_.holdMarks[1] != 0, s_.holdMarks[2] != 0});
  screen_.setEnabled(Widget::ChangeButton, false);
  s_.holdEnabled = 0;
  // Finds the first unheld slot, or kSlotCount when all are held. Example: marks {1,0,1} give slot
  // 1.
  const auto unheld = std::find(s_.holdMarks.begin(), s_.holdMarks.begin() + kSlotCount, 0);
  s_.firstUnheldSlot = static_cast<int16_t>(unheld - s_.holdMarks.begin());
  s_.dealSlot = s_.firstUnheldSlot;
  if (s_.dealSlot < kSlotCount) start(TimerId::TurnDownTimer);
  // The count comes from the captions on screen, not the marks. Example: one held card leaves 2,
  // so the wait is 2 × kChangeWaitPerCard.
  s_.cardsToChange = kSlotCount;
  s_.changeSlot = s_.firstUnheldSlot;
  s_.changeDelayTicks = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (screen_.state(holdCaption(slot)).text == kHoldCaption) --s_.cardsToChange;
  }
  scheduler_.setInterval(TimerId::ChangeWaitTimer, kChangeWaitPerCard * s_.cardsToChange);
  // With every card held, play goes straight to the tally and skips the wait and the redraw.
  start(s_.changeSlot >= kSlotCount ? TimerId::TallyTimer : TimerId::ChangeWaitTimer);
}

// Returns the next slot after `slot` with no hold mark, looking at most two ahead, or kSlotCount
// if there is none. Example: slot 0 with marks {0,1,0,0} gives 2.
int16_t Game::nextUnheldSlot(int16_t slot) const {
  // The fourth mark is always 0: the scan stops at kSlotCount without reading beyond the marks.
  if (s_.holdMarks[static_cast<std::size_t>(slot) + 1] == 0) return static_cast<int16_t>(slot + 1);
  if (s_.holdMarks[static_cast<std::size_t>(slot) + 2] == 0) return static_cast<int16_t>(slot + 2);
  return kSlotCount;
}

void Game::turnDownTick() {
  // Held cards stay face up. The scan visits unheld slots only after its first step.
  if (s_.holdMarks[static_cast<std::size_t>(s_.dealSlot)] == 0) {
    screen_.setPicture(cardSlot(s_.dealSlot), Picture::back());
  }
  s_.dealSlot = nextUnheldSlot(s_.dealSlot);
  if (s_.dealSlot == kSlotCount) stop(TimerId::TurnDownTimer);
}

void Game::changeWaitTick() {
  // The first tick only arms the delay, so the redraw starts on the second interval.
  if (s_.changeDelayTicks == 0) {
    s_.changeDelayTicks = 1;
    return;
  }
  start(TimerId::RedrawTimer);
  stop(TimerId::ChangeWaitTimer);
}

void Game::redrawTick() {
  // Redraws one unheld slot per tick. When the last one is done, it hands over to the tally.
  drawChangeCard();
  s_.changeSlot = nextUnheldSlot(s_.changeSlot);
  if (s_.changeSlot == kSlotCount) {
    start(TimerId::TallyTimer);
    stop(TimerId::RedrawTimer);
  }
}

// ---- tally and result pause ----

void Game::tallyTick() {
  for (const CardKind k : s_.slotKinds) {
    // Each Kosuke card multiplies the factor again from the 1 set at START; two such cards give
    // kGoldCardFactor squared.
    if (k == kind::Kosuke) s_.goldFactor *= kGoldCardFactor;
  }
  tallyHand();
  stop(TimerId::TallyTimer);
}

void Game::tallyHand() {
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    const CardKind k = s_.slotKinds[slot];
    ++s_.kindCounts[static_cast<std::size_t>(k)];
    // The kinds are kept only on a charm play; otherwise each slot gets kNoCharmMemory.
    s_.charmKinds[slot] = s_.charmPlay() ? k : kNoCharmMemory;
  }
  evaluateHand();
  // After トリプルヒロインズ the ヒロインチャンス banner starts the pause when it ends.
  if (s_.handRank != HandRank::TripleHeroines) start(TimerId::ResultPauseTimer);
}

void Game::resultPauseTick() {
  s_.resultPauseTicks = 0;
  start(TimerId::EndOfPauseTimer);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // Hold marks and captions are cleared here, so the next deal starts with no holds.
    s_.holdMarks[static_cast<std::size_t>(slot)] = 0;
    screen_.setText(holdCaption(slot), "");
  }
  stop(TimerId::ResultPauseTimer);
}

void Game::endOfPauseTick() {
  // Like changeWaitTick, the first tick only arms, so the cards turn down one interval later.
  if (s_.resultPauseTicks == 0) {
    s_.resultPauseTicks = 1;
    return;
  }
  turnCardsDown();
  stop(TimerId::EndOfPauseTimer);
}

void Game::showCardBacks() {
  for (int slot = 0; slot < kSlotCount; ++slot) screen_.setPicture(cardSlot(slot), Picture::back());
}

void Game::turnCardsDown() {
  showCardBacks();
  // START comes back only when no kaede bonus waits, and even then enableStart does nothing while
  // the lock holds.
  if (!s_.kaedeBonusWaiting()) enableStart();
}

}  // namespace ayaboshi
