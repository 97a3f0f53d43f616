// The timer table: every timer of the game, what its tick does and what it starts next.
//
// One play: START starts DealTimer; the deal enables Change; Change starts TurnDownTimer and
// ChangeWaitTimer (TallyTimer at once when every card is held); the redraw ends in TallyTimer;
// the tally ranks the hand and starts ResultPauseTimer and SettlementTimer; the settlement
// starts PostPlayTimer (and PotAnimationTimer when the points are positive); the post-play
// step reopens START or ends the game (FinalBonusRevealTimer). The chance banners and the
// roulette branch off the tally and join again at ResultPauseTimer and SettlementTimer.
#include "game.h"

namespace ayaboshi {

constexpr std::array<Game::TimerRow, kTimerCount> Game::kTimerTable{{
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

static_assert(
    [] {
      for (std::size_t i = 0; i < kTimerCount; ++i) {
        if (Game::kTimerTable[i].id != static_cast<TimerId>(i)) return false;
      }
      return true;
    }(),
    "the timer table's rows are in TimerId order");

std::array<int32_t, kTimerCount> Game::designIntervals() {
  std::array<int32_t, kTimerCount> intervals{};
  for (std::size_t i = 0; i < kTimerCount; ++i) intervals[i] = kTimerTable[i].interval;
  return intervals;
}

}  // namespace ayaboshi
