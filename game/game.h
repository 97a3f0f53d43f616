// The game: one GameState, the handlers of the windows' events and timer ticks, and the
// named operations they call in a fixed order. It sees the screen only through the port.
#pragma once

#include <cstdint>
#include <functional>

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
  // The same, calling afterTick() after each tick: checks that look at the game between any
  // two ticks, also two due at the same moment.
  template <class AfterTick>
  void advanceTo(Scheduler::Time t, AfterTick&& afterTick) {
    scheduler_.advanceTo(t, [this, &afterTick](TimerId id) {
      if (ended_) return;
      if (tickObserver_) tickObserver_(id, scheduler_.now());
      onTick(id);
      afterTick();
    });
  }
  // Sees each tick just before it runs, with the game time it was due: the window benchmark
  // compares that with the wall clock. Empty by default.
  using TickObserver = std::function<void(TimerId id, Scheduler::Time due)>;
  void setTickObserver(TickObserver observer) { tickObserver_ = std::move(observer); }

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
  void onTick(TimerId id);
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

  // Chance modes and the roulette.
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
  TickObserver tickObserver_;
  GameSummary summary_;  // of the game running, for the history
};

}  // namespace ayaboshi
