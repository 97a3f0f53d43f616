// The game: one GameState, the handlers of the windows' events and timer ticks, and the
// named operations they call in a fixed order. It sees the screen only through the port.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "clock_observer.h"
#include "game_state.h"
#include "port.h"
#include "random_source.h"
#include "scheduler.h"
#include "screen.h"

namespace ayaboshi {

class Game {
 public:
  Game(Port& port, RandomSource& random);

  // The main window's load step; the game is ready for START afterwards.
  void load();

  // Input. Each returns false when the click cannot reach its target (disabled or hidden
  // widget, window not shown, program ended) and nothing ran.
  bool clickStart();
  bool clickChange();
  bool clickCard(int slot);
  bool chooseQuit();
  bool clickFinalBonusClose();
  bool closeFinalBonusWindow();
  void closeMainWindow();

  // Runs the game clock to t, delivering every tick due on the way.
  void advanceTo(Scheduler::Time t);
  // Runs the clock to the next moment a timer is due and delivers its ticks; false, and
  // nothing happens, when no timer runs.
  bool advanceToNextMoment() {
    return advanceUntil([] { return true; });
  }
  // Runs the clock from moment to moment, each moment's ticks delivered, until done() holds
  // after one; false when no timer runs any more. One loop here, not one call per moment:
  // a whole game has hundreds of moments.
  template <class Done>
  bool advanceUntil(Done&& done);
  // Shows the clock to one observer (none by default): the timers' changes and each tick.
  void observeClock(ClockObserver* observer) {
    observer_ = observer;
    scheduler_.setObserver(observer);
  }

  // One row per timer, in TimerId order (timers.cpp): its trace name, its design interval
  // and the handler of its tick.
  struct TimerRow {
    TimerId id;
    std::string_view traceName;
    int32_t interval;  // ms
    void (Game::*tick)();
  };
  static const std::array<TimerRow, kTimerCount> kTimerTable;
  static const TimerRow& timer(TimerId id) { return kTimerTable[static_cast<std::size_t>(id)]; }
  // The intervals column, which the scheduler starts from.
  static std::array<int32_t, kTimerCount> designIntervals();

  bool ended() const { return ended_; }
  bool startLocked() const { return startLock_; }
  const GameState& state() const { return s_; }
  // For tests and tools that set up a situation directly (a score near the payout limit).
  GameState& mutableState() { return s_; }
  const Screen& screen() const { return screen_; }
  Scheduler& scheduler() { return scheduler_; }
  const Scheduler& scheduler() const { return scheduler_; }
  int16_t revealStep() const { return revealStep_; }

 private:
  // To the observer and the handler.
  void deliverTick(TimerId id) {
    if (ended_) return;
    if (observer_ != nullptr) observer_->beforeTick(*this, id, scheduler_.now());
    runTick(id);
    if (observer_ != nullptr) observer_->afterTick(*this, id);
  }
  void runTick(TimerId id) { (this->*timer(id).tick)(); }
  void start(TimerId id) { scheduler_.setEnabled(id, true); }
  void stop(TimerId id) { scheduler_.setEnabled(id, false); }
  int16_t roll(RollRange range) { return randomInRange(random_, range.lo, range.hi); }

  // Play sequence.
  void startPlay();
  void dealTick();
  void tallyTick();
  void tallyHand();
  void resultPauseTick();
  void endOfPauseTick();
  void turnCardsDown();
  void showCardBacks();
  void lockStart();
  void releaseStart();
  void enableStart();

  // Draw.
  void drawDealCard();
  void drawChangeCard();
  void drawCard(int16_t slot, int16_t heroineThreshold);
  void showFace(int slot, FaceIndex face);

  // Hold and change.
  void toggleHold();
  void change();
  int16_t nextUnheldSlot(int16_t slot) const;
  void turnDownTick();
  void changeWaitTick();
  void redrawTick();

  // Hands and scoring.
  void evaluateHand();
  void sideEffectsBeforeSettlement();
  void settleHand();
  void sideEffectsAfterSettlement();
  void resetProgressivePot();
  void resetBewitchedPot();
  void startHeroineChance();
  void startThreeCardChance();
  void startKaedeBonus();

  // Pots and prizes.
  void chooseProgressiveRate();
  void rollPrizeValues();
  void settlePlay();
  void growPots();
  void potTick();
  void stepPot(int64_t steps);  // steps of the count-up, unseen
  void showPot();               // the pot as it stands; stopped after its last step
  // The pot's ticks up to the next other tick at once, when it ticks next and is unwatched.
  bool runPotAlone();

  // Chance modes and the roulette.
  void heroineBannerTick();
  void threeCardBannerTick();
  void kaedeBannerTick();
  void bannerTick(TimerId timer, Widget banner);
  void showCards();
  void threeCardPauseTick();
  void threeCardRevealTick();
  void startRoulette();
  void lightTick();
  void stopRoulette();
  void countdownTick();
  void payRouletteAward();
  void chooseBonusFace();

  // End of a play and of a game.
  void postPlayTick();
  void reopenPlay();
  void stopAtLimit();
  void endGame();
  void writeGameRecord();
  void writeLimitRecord();
  // `what`: the number that is lost, as the player reads it.
  void writeRecord(const std::string& record, const std::string& what);
  void revealTick();
  void requestFinalBonusClose();
  void hideFinalBonusValues();
  void endProgram();

  Port& port_;
  RandomSource& random_;
  Screen screen_;
  Scheduler scheduler_;
  GameState s_;
  bool startLock_ = false;  // keeps START disabled from START until the settlement
  int16_t revealStep_ = 0;  // the final-bonus window's own counter
  bool ended_ = false;
  ClockObserver* observer_ = nullptr;
  GameSummary summary_;  // of the game running, for the history
};

template <class Done>
bool Game::advanceUntil(Done&& done) {
  do {
    if (scheduler_.nextIs(TimerId::PotAnimationTimer) && runPotAlone()) continue;
    if (!scheduler_.advanceToNextMoment([this](TimerId id) { deliverTick(id); })) return false;
  } while (!done());
  return true;
}

}  // namespace ayaboshi
