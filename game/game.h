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

  // One row per timer, in TimerId order (kTimerTable, at the end of the class): its trace
  // name, its design interval and the handler of its tick.
  struct TimerRow {
    TimerId id;
    std::string_view traceName;
    int32_t interval;  // ms
    void (Game::*tick)();
  };
  static constexpr const TimerRow& timer(TimerId id) { return kTimerTable[static_cast<std::size_t>(id)]; }
  // The intervals column, which the scheduler starts from.
  static constexpr std::array<int32_t, kTimerCount> designIntervals() {
    std::array<int32_t, kTimerCount> intervals{};
    for (std::size_t i = 0; i < kTimerCount; ++i) intervals[i] = kTimerTable[i].interval;
    return intervals;
  }

  bool ended() const { return ended_; }
  bool startLocked() const { return startLock_; }
  // A game is under way: from its first START until its end (the final bonus).
  bool gameUnderway() const { return gameUnderway_; }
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
  void writeRecord(const GameRecord& record, const std::string& what);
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
  bool gameUnderway_ = false;
  int16_t revealStep_ = 0;  // the final-bonus window's own counter
  bool ended_ = false;
  ClockObserver* observer_ = nullptr;
  GameSummary summary_;  // of the game running, for the history

 public:
  // The timer table: every timer of the game, what its tick does and what it starts next.
  //
  // One play: START starts DealTimer; the deal enables Change; Change starts TurnDownTimer and
  // ChangeWaitTimer (TallyTimer at once when every card is held); the redraw ends in TallyTimer;
  // the tally ranks the hand and starts ResultPauseTimer and SettlementTimer; the settlement
  // starts PostPlayTimer (and PotAnimationTimer when the points are positive); the post-play
  // step reopens START or ends the game (FinalBonusRevealTimer). The chance banners and the
  // roulette branch off the tally and join again at ResultPauseTimer and SettlementTimer.
  //
  // At the end of the class, as its rows name handlers declared above.
  static constexpr std::array<TimerRow, kTimerCount> kTimerTable{{
      // One card per tick into slots 0..2; after the third, enables Change and stops.
      {TimerId::DealTimer, "Timer1", 500, &Game::dealTick},
      // Change: turns the next unheld card face down per tick; stops after the last.
      {TimerId::TurnDownTimer, "Timer2", 500, &Game::turnDownTick},
      // Change: draws the next unheld card per tick; after the last, starts TallyTimer and stops.
      {TimerId::RedrawTimer, "Timer3", 500, &Game::redrawTick},
      // Change: set to kChangeWaitPerCard per card to change; its second tick starts RedrawTimer
      // and stops.
      {TimerId::ChangeWaitTimer, "Timer4", 500, &Game::changeWaitTick},
      // Gold factors, the hand's rank and its settlement; starts ResultPauseTimer (rank 1: the
      // HeroineBannerTimer), SettlementTimer (rank 2: ThreeCardBannerTimer) and, for 楓ぼーなす,
      // KaedeBannerTimer. Stops.
      {TimerId::TallyTimer, "Timer5", 1, &Game::tallyTick},
      // Clears the hold marks; starts EndOfPauseTimer and stops.
      {TimerId::ResultPauseTimer, "Timer6", 1500, &Game::resultPauseTick},
      // Its second tick turns the cards down and enables START (not while 楓ぼーなす is on); stops.
      {TimerId::EndOfPauseTimer, "Timer7", 500, &Game::endOfPauseTick},
      // ヒロインチャンス banner: shown, hidden, then the cards again; starts ResultPauseTimer, stops.
      {TimerId::HeroineBannerTimer, "Timer9", 500, &Game::heroineBannerTick},
      // Points, score and pots (PotAnimationTimer); lifts the START lock; starts PostPlayTimer, stops.
      {TimerId::SettlementTimer, "Timer10", 500, &Game::settlePlay},
      // ３カードチャンス banner: shown, hidden, then the cards; starts ThreeCardPauseTimer, stops.
      {TimerId::ThreeCardBannerTimer, "Timer11", 500, &Game::threeCardBannerTick},
      // Turns up one number card per tick; after the third, starts SettlementTimer and stops.
      {TimerId::ThreeCardRevealTimer, "Timer12", 500, &Game::threeCardRevealTick},
      // Its second tick shows the card backs; starts ThreeCardRevealTimer and stops.
      {TimerId::ThreeCardPauseTimer, "Timer13", 300, &Game::threeCardPauseTick},
      // Second tick: card backs, one play fewer, the game over when none is left (which starts
      // FinalBonusRevealTimer); third tick: START again unless a chance is on; stops.
      {TimerId::PostPlayTimer, "Timer14", 500, &Game::postPlayTick},
      // 楓ぼーなす banner: shown, hidden, then the roulette starts RouletteLightTimer; stops.
      {TimerId::KaedeBannerTimer, "Timer15", 500, &Game::kaedeBannerTick},
      // Moves the light one place, every kRouletteFastLight ms, slowing to kRouletteSlowLight and
      // kRouletteSlowestLight (kRouletteTeaseRest before a teased last move); at the stop,
      // starts RouletteCountdownTimer and stops.
      {TimerId::RouletteLightTimer, "Timer16", 100, &Game::lightTick},
      // Counts down from kPayoutCountdown: at kPayoutTick pays the bonus plays and starts
      // ResultPauseTimer; at 0 reopens START and stops.
      {TimerId::RouletteCountdownTimer, "Timer17", 1000, &Game::countdownTick},
      // The progressive pot counts up one step per tick; stops after kPotTicks.
      {TimerId::PotAnimationTimer, "Timer19", 30, &Game::potTick},
      // Final-bonus window: shows one value per tick, the total on the kRevealSteps-th; stops.
      {TimerId::FinalBonusRevealTimer, "Form2.Timer1", 300, &Game::revealTick},
  }};
};

static_assert(
    [] {
      for (std::size_t i = 0; i < kTimerCount; ++i) {
        if (Game::kTimerTable[i].id != static_cast<TimerId>(i)) return false;
      }
      return true;
    }(),
    "the timer table's rows are in TimerId order");

template <class Done>
bool Game::advanceUntil(Done&& done) {
  do {
    if (scheduler_.nextIs(TimerId::PotAnimationTimer) && runPotAlone()) continue;
    if (!scheduler_.advanceToNextMoment([this](TimerId id) { deliverTick(id); })) return false;
  } while (!done());
  return true;
}

}  // namespace ayaboshi
