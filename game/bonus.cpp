// The bonus features: the banners, the ３カードチャンス reveal, the 楓ぼーなす roulette and the
// special card of each bonus play.
#include <array>

#include "game.h"
#include "rules.h"

namespace ayaboshi {

// ---- banners ----

void Game::heroineBannerTick() { bannerTick(TimerId::HeroineBannerTimer, Widget::HeroineChanceBanner); }
// Each banner timer hands its own id and banner to bannerTick, and that id decides what follows
// the banner.
void Game::threeCardBannerTick() { bannerTick(TimerId::ThreeCardBannerTimer, Widget::ThreeCardChanceBanner); }
void Game::kaedeBannerTick() { bannerTick(TimerId::KaedeBannerTimer, Widget::KaedeBonusBanner); }

// Hides the three cards on every tick until the done tick. It shows the banner at kBannerShownTick
// and hides it at kBannerHiddenTick. At kBannerDoneTick the 楓ぼーなす banner goes on to the roulette,
// while the other two show the cards and start ResultPauseTimer (ヒロインチャンス) or ThreeCardPauseTimer
// (３カードチャンス).
void Game::bannerTick(TimerId timer, Widget banner) {
  for (int slot = 0; slot < kSlotCount; ++slot) screen_.setVisible(cardSlot(slot), false);
  ++s_.bannerTicks;
  if (s_.bannerTicks == kBannerShownTick) screen_.setVisible(banner, true);
  if (s_.bannerTicks == kBannerHiddenTick) screen_.setVisible(banner, false);
  if (s_.bannerTicks != kBannerDoneTick) return;
  if (timer == TimerId::KaedeBannerTimer) {
    startRoulette();  // the cards stay hidden under the roulette
  } else {
    showCards();
    start(timer == TimerId::HeroineBannerTimer ? TimerId::ResultPauseTimer : TimerId::ThreeCardPauseTimer);
  }
  stop(timer);
}

void Game::showCards() {
  for (int slot = 0; slot < kSlotCount; ++slot) screen_.setVisible(cardSlot(slot), true);
}

// ---- ３カードチャンス ----

void Game::threeCardPauseTick() {
  // Acts only when the counter reads 1, the pause's second tick: it shows the card backs, points
  // the reveal at slot 0 and hands over to the reveal timer.
  if (s_.threeCardPauseTicks == 1) {
    showCardBacks();
    s_.threeCardSlot = 0;
    start(TimerId::ThreeCardRevealTimer);
    stop(TimerId::ThreeCardPauseTimer);
  }
  ++s_.threeCardPauseTicks;
}

void Game::threeCardRevealTick() {
  // The rolled step picks both the face and the factor: step 1 shows face 15, the first number
  // card.
  const int16_t step = factorStep(roll(kFactorRoll));
  showFace(s_.threeCardSlot, static_cast<FaceIndex>(face::FirstNumberCard - 1 + step));
  port_.threeCardRevealed(kFactorOfStep[static_cast<std::size_t>(step)]);
  // The factor builds up as a product over the three reveals.
  s_.threeCardFactor *= kFactorOfStep[static_cast<std::size_t>(step)];
  // Slot 2 is the third card, so the multiplier is set only once all three are up. In a bonus play
  // with a 50 face and a card product of 10, it becomes 500.
  if (s_.threeCardSlot == 2) {
    // The number cards replace the settled multiplier; a bonus face still counts.
    s_.multiplier = !s_.bonusPlay() ? s_.threeCardFactor : s_.bonusFaceValue * s_.threeCardFactor;
    start(TimerId::SettlementTimer);
    stop(TimerId::ThreeCardRevealTimer);
  }
  ++s_.threeCardSlot;
}

// ---- the 楓ぼーなす roulette ----

void Game::startRoulette() {
  const int16_t r = roll(kStopRoll);
  // If no band's bound is above the roll, the target stays kJackpotStop. Otherwise the first band
  // in order whose belowRoll exceeds the roll wins.
  s_.rouletteTarget = kJackpotStop;
  for (const StopBand& band : kStopBands) {
    if (r < band.belowRoll) {
      s_.rouletteTarget = band.target;
      break;
    }
  }
  s_.rouletteDirection = 1;
  // The award is fixed now, before any light moves. chooseBonusFace reads the category later.
  const StopAward& award = kStopAwards[static_cast<std::size_t>(s_.rouletteTarget)];
  s_.bonusPlaysAwarded = award.bonusPlays;
  s_.bonusCategory = award.category;
  scheduler_.setInterval(TimerId::RouletteLightTimer, kRouletteFastLight);
  for (int i = 0; i < kRouletteLights; ++i) {
    screen_.setVisible(rouletteLight(i), true);
    screen_.setVisible(rouletteCaption(i), true);
  }
  s_.roulettePosition = kMiddleLight;
  screen_.light(kMiddleLight);
  s_.rouletteTease = 0;
  const int16_t d = roll(kDirectionRoll);
  // The number of moves comes from the target and a direction roll. The same roll decides whether
  // the approach teases.
  s_.rouletteStepsLeft = rouletteMoves(s_.rouletteTarget, d);
  s_.rouletteFirstSlowdown = roll(kFirstSlowdownRoll);
  s_.rouletteSecondSlowdown = roll(kSecondSlowdownRoll);
  if (teasingApproach(s_.rouletteTarget, d)) s_.rouletteTease = 1;
  // A tease also happens whenever the tease roll lands on its lowest value.
  if (roll(kTeaseRoll) == kTeaseRoll.lo) s_.rouletteTease = 1;
  start(TimerId::RouletteLightTimer);
}

void Game::lightTick() {
  --s_.rouletteStepsLeft;
  s_.roulettePosition = static_cast<int16_t>(s_.roulettePosition + (s_.rouletteMovesRight() ? 1 : -1));
  screen_.light(s_.roulettePosition);
  // The direction flips at either end, so the light bounces between 0 and kRouletteLights - 1.
  if (s_.roulettePosition == kRouletteLights - 1) {
    s_.rouletteDirection = 2;
  } else if (s_.roulettePosition == 0) {
    s_.rouletteDirection = 1;
  }
  // The teased rest before the last move wins over the two slowdowns. Each new interval holds
  // until it is changed again.
  if (s_.rouletteTeases() && s_.rouletteStepsLeft == 1) {
    scheduler_.setInterval(TimerId::RouletteLightTimer, kRouletteTeaseRest);
  } else if (s_.rouletteStepsLeft == s_.rouletteFirstSlowdown) {
    scheduler_.setInterval(TimerId::RouletteLightTimer, kRouletteSlowLight);
  } else if (s_.rouletteStepsLeft == s_.rouletteSecondSlowdown) {
    scheduler_.setInterval(TimerId::RouletteLightTimer, kRouletteSlowestLight);
  }
  screen_.setEnabled(Widget::StartButton, false);
  if (s_.rouletteStepsLeft == 0) stopRoulette();
}

void Game::stopRoulette() {
  stop(TimerId::RouletteLightTimer);
  // The countdown checks before it decrements, so it runs kPayoutCountdown + 1 ticks and stops on
  // the tick that reads 0.
  s_.payoutTicks = kPayoutCountdown;
  start(TimerId::RouletteCountdownTimer);
}

void Game::countdownTick() {
  if (s_.payoutTicks == kPayoutTick) {
    payRouletteAward();
    start(TimerId::ResultPauseTimer);
  }
  if (s_.payoutTicks == 0) {
    reopenPlay();
    stop(TimerId::RouletteCountdownTimer);
  }
  --s_.payoutTicks;
}

void Game::payRouletteAward() {
  for (int i = 0; i < kRouletteLights; ++i) {
    screen_.setVisible(rouletteLight(i), false);
    screen_.setVisible(rouletteCaption(i), false);
  }
  screen_.setVisible(Widget::BonusPlaysLeft, true);
  port_.rouletteStopped(s_.rouletteTarget);
  showCards();
  // With an award of 10 the counter is set to 11, and the first START brings it to 10.
  s_.bonusPlaysLeft = s_.bonusPlaysAwarded;
  screen_.setNumber(Widget::BonusPlaysLeft, s_.bonusPlaysAwarded);
  // START takes one off before each play, so the award counts down from itself to 1.
  ++s_.bonusPlaysLeft;
}

void Game::chooseBonusFace() {
  s_.bonusFaceRoll = roll(kBonusFaceRoll);
  const auto& bounds = kBonusFaceRollBounds[static_cast<std::size_t>(s_.bonusCategory)];
  s_.bonusFaceSelector = kBonusFaces.back().selector;
  // The first bound at or above the roll gives selector 2 + i. A roll above every bound gives the
  // last selector, 7. For example, a roll within bounds[0] gives selector 2, a factor of 2.
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    if (s_.bonusFaceRoll <= bounds[i]) {
      s_.bonusFaceSelector = static_cast<int16_t>(kBonusFaces.front().selector + i);
      break;
    }
  }
  // The play after a ring play always gets the 500 card.
  if (s_.afterRingPlay()) s_.bonusFaceSelector = kSelectorFiveHundred;
  s_.bonusFaceValue = bonusFace(s_.bonusFaceSelector).value;
  // The charm and the ring also set state that later plays read.
  if (s_.bonusFaceSelector == kSelectorCharm) s_.charmInPlay = 1;
  if (s_.bonusFaceSelector == kSelectorRing) s_.ringState = 2;
}

}  // namespace ayaboshi
