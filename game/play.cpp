// The spine of a play: load, START, the deal, hold and change, the tally and the result pause.
#include <algorithm>

#include "game.h"

namespace ayaboshi {

Game::Game(Port& port, RandomSource& random) : port_(port), random_(random), screen_(port) {}

void Game::load() {
  s_.gameRecordPending = 1;
  s_.progressivePot = 10000;
  screen_.setNumber(Widget::Label43, s_.progressivePot);
  s_.bewitchedPot = -1000;
  screen_.setText(Widget::Label11, "0");
  s_.gameScore = 0;
  s_.repeatRank = 0;
  s_.playsLeft = 1;
  screen_.setNumber(Widget::Label19, s_.playsLeft);
}

// ---- input ----

bool Game::clickStart() {
  if (ended_ || !screen_.clickable(Widget::Command2)) return false;
  startPlay();
  return true;
}

bool Game::clickChange() {
  if (ended_ || !screen_.clickable(Widget::Command3)) return false;
  change();
  return true;
}

bool Game::clickCard(int slot) {
  if (ended_ || slot < 0 || slot >= kSlotCount || !screen_.clickable(image1(slot))) return false;
  s_.clickedSlot = static_cast<int16_t>(slot);
  if (s_.holdEnabled == 1) toggleHold();
  return true;
}

bool Game::chooseQuit() {
  if (ended_) return false;
  const MessageBox box{"終了しますか？", "終了確認", MessageButtons::YesNo, MessageIcon::Warning};
  if (port_.messageBox(box) == MessageAnswer::Yes) endProgram();
  return true;
}

bool Game::clickFinalBonusClose() {
  if (ended_ || !screen_.clickable(Widget::Form2Command1)) return false;
  requestFinalBonusClose();
  return true;
}

bool Game::closeFinalBonusWindow() {
  if (ended_ || !screen_.open(Window::Form2)) return false;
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
  ended_ = true;
  scheduler_.stopAllSilently();
  port_.exitProgram();
}

// ---- time ----

void Game::advanceTo(Scheduler::Time t) {
  scheduler_.advanceTo(t, [this](TimerId id) {
    if (ended_) return;
    if (tickObserver_) tickObserver_(id, scheduler_.now());
    onTick(id);
  });
}

void Game::onTick(TimerId id) {
  switch (id) {
    case TimerId::Timer1: dealTick(); break;
    case TimerId::Timer2: turnDownTick(); break;
    case TimerId::Timer3: redrawTick(); break;
    case TimerId::Timer4: changeWaitTick(); break;
    case TimerId::Timer5: tallyTick(); break;
    case TimerId::Timer6: resultPauseTick(); break;
    case TimerId::Timer7: endOfPauseTick(); break;
    case TimerId::Timer9: bannerTick(TimerId::Timer9, Widget::Label17); break;
    case TimerId::Timer10: settlePlay(); break;
    case TimerId::Timer11: bannerTick(TimerId::Timer11, Widget::Label18); break;
    case TimerId::Timer12: threeCardRevealTick(); break;
    case TimerId::Timer13: threeCardPauseTick(); break;
    case TimerId::Timer14: postPlayTick(); break;
    case TimerId::Timer15: bannerTick(TimerId::Timer15, Widget::Label20); break;
    case TimerId::Timer16: lightTick(); break;
    case TimerId::Timer17: countdownTick(); break;
    case TimerId::Timer19: potTick(); break;
    case TimerId::Form2Timer1: revealTick(); break;
    case TimerId::Count: break;
  }
}

// ---- the START lock ----

void Game::lockStart() {
  startLock_ = true;
  screen_.setEnabled(Widget::Command2, false);
}

void Game::releaseStart() { startLock_ = false; }

void Game::enableStart() {
  // While the lock holds, the chains running alongside a play may ask for START in vain.
  if (!startLock_) screen_.setEnabled(Widget::Command2, true);
}

// ---- START and the deal ----

void Game::startPlay() {
  lockStart();
  s_.goldFactor = 1;
  random_.reseed();
  screen_.setNumber(Widget::Label19, s_.playsLeft);
  screen_.setFinalBonusWindowShown(false);
  s_.kaedeBonusPending = 0;
  chooseProgressiveRate();
  rollPrizeValues();
  hideFinalBonusValues();
  if (s_.bonusPlaysLeft > 0) {
    --s_.bonusPlaysLeft;
    if (s_.bonusPlaysLeft > 0) chooseBonusFace();
  }
  screen_.setNumber(Widget::Label21, s_.bonusPlaysLeft);
  if (s_.bonusPlaysLeft == 0) screen_.setVisible(Widget::Label21, false);
  s_.kindCounts.fill(0);
  screen_.setText(Widget::Label5, "");
  for (const Widget w : {Widget::Label9, Widget::Label10, Widget::Label15, Widget::Label16}) {
    screen_.setVisible(w, false);
  }
  screen_.setEnabled(Widget::Command2, false);
  s_.dealSlot = 0;
  start(TimerId::Timer1);
}

void Game::dealTick() {
  s_.holdEnabled = 1;
  drawDealCard();
  ++s_.dealSlot;
  requestFinalBonusClose();
  if (s_.dealSlot == 3) {
    screen_.setEnabled(Widget::Command3, true);
    stop(TimerId::Timer1);
  }
}

// ---- hold and change ----

void Game::toggleHold() {
  int16_t& mark = s_.holdMarks[static_cast<std::size_t>(s_.clickedSlot)];
  mark = static_cast<int16_t>((mark + 1) % 2);
  screen_.setText(label2(s_.clickedSlot), mark == 1 ? kHoldCaption : "");
}

void Game::change() {
  screen_.setEnabled(Widget::Command3, false);
  s_.holdEnabled = 0;
  const auto unheld = std::find(s_.holdMarks.begin(), s_.holdMarks.begin() + kSlotCount, 0);
  s_.firstUnheldSlot = static_cast<int16_t>(unheld - s_.holdMarks.begin());
  s_.dealSlot = s_.firstUnheldSlot;
  if (s_.dealSlot < 3) start(TimerId::Timer2);
  s_.cardsToChange = 3;
  s_.changeSlot = s_.firstUnheldSlot;
  s_.changeDelayTicks = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (screen_.state(label2(slot)).text == kHoldCaption) --s_.cardsToChange;
  }
  scheduler_.setInterval(TimerId::Timer4, 350 * s_.cardsToChange);
  start(s_.changeSlot >= 3 ? TimerId::Timer5 : TimerId::Timer4);
}

int16_t Game::nextUnheldSlot(int16_t slot) const {
  // The fourth mark is always 0, so the scan ends at 3 without reading past it.
  if (s_.holdMarks[static_cast<std::size_t>(slot) + 1] == 0) return static_cast<int16_t>(slot + 1);
  if (s_.holdMarks[static_cast<std::size_t>(slot) + 2] == 0) return static_cast<int16_t>(slot + 2);
  return 3;
}

void Game::turnDownTick() {
  if (s_.holdMarks[static_cast<std::size_t>(s_.dealSlot)] == 0) {
    screen_.setPicture(image1(s_.dealSlot), Picture::back());
  }
  s_.dealSlot = nextUnheldSlot(s_.dealSlot);
  if (s_.dealSlot == 3) stop(TimerId::Timer2);
}

void Game::changeWaitTick() {
  if (s_.changeDelayTicks == 0) {
    s_.changeDelayTicks = 1;
    return;
  }
  start(TimerId::Timer3);
  stop(TimerId::Timer4);
}

void Game::redrawTick() {
  drawChangeCard();
  s_.changeSlot = nextUnheldSlot(s_.changeSlot);
  if (s_.changeSlot == 3) {
    start(TimerId::Timer5);
    stop(TimerId::Timer3);
  }
}

// ---- tally and result pause ----

void Game::tallyTick() {
  for (const CardKind k : s_.slotKinds) {
    if (k == kind::Kosuke) s_.goldFactor *= kGoldCardFactor;
  }
  tallyHand();
  stop(TimerId::Timer5);
}

void Game::tallyHand() {
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    const CardKind k = s_.slotKinds[slot];
    ++s_.kindCounts[static_cast<std::size_t>(k)];
    s_.charmKinds[slot] = s_.charmInPlay == 1 ? k : kNoCharmMemory;
  }
  evaluateHand();
  // After rank 1 the ヒロインチャンス banner starts the pause when it ends.
  if (s_.handRank != 1) start(TimerId::Timer6);
}

void Game::resultPauseTick() {
  s_.resultPauseTicks = 0;
  start(TimerId::Timer7);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    s_.holdMarks[static_cast<std::size_t>(slot)] = 0;
    screen_.setText(label2(slot), "");
  }
  stop(TimerId::Timer6);
}

void Game::endOfPauseTick() {
  if (s_.resultPauseTicks == 0) {
    s_.resultPauseTicks = 1;
    return;
  }
  turnCardsDown();
  stop(TimerId::Timer7);
}

void Game::showCardBacks() {
  for (int slot = 0; slot < kSlotCount; ++slot) screen_.setPicture(image1(slot), Picture::back());
}

void Game::turnCardsDown() {
  showCardBacks();
  if (s_.kaedeBonusPending == 0) enableStart();
}

}  // namespace ayaboshi
