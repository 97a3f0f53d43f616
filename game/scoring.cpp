// Ranking the three cards, settling base points and multiplier, and the pots and prizes.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "arithmetic.h"
#include "game.h"
#include "hand_table.h"
#include "rules.h"

namespace ayaboshi {

// ---- evaluation ----

void Game::evaluateHand() {
  if (s_.ringPlay()) --s_.kindCounts[kind::Kaede];  // the ring is no 楓
  s_.handRank = rankHand(s_.kindCounts, s_.ringPlay(), s_.charmPlay());
  if (s_.handRank < summary_.bestHand) summary_.bestHand = s_.handRank;
  screen_.setText(Widget::HandText, handRow(s_.handRank).text);
  port_.handEvaluated(s_.handRank, !s_.bonusPlay() && !s_.heroineChance());
  sideEffectsBeforeSettlement();
  settleHand();
  sideEffectsAfterSettlement();
}

void Game::sideEffectsBeforeSettlement() {
  if (s_.handRank == HandRank::KaedeLegend) s_.progressivePaidPending = 1;
  if (s_.handRank == HandRank::BewitchedMan) s_.bewitchedPaidPending = 1;
  if (s_.ringState > 0) --s_.ringState;
  if (s_.handRank != HandRank::KaedeLegend && s_.progressivePotPaid()) resetProgressivePot();
  if (s_.handRank != HandRank::BewitchedMan && s_.bewitchedPotPaid()) resetBewitchedPot();
  if (s_.handRank == HandRank::TripleHeroines) {
    startHeroineChance();
  } else {
    s_.heroineChanceActive = 0;
  }
}

void Game::settleHand() {
  s_.charmInPlay = 0;
  s_.multiplier = repeatMultiplier(s_.savedMultiplier, s_.handRank, s_.repeatRank);
  s_.savedMultiplier = static_cast<int16_t>(s_.multiplier);
  if (s_.bonusPlay()) s_.multiplier *= s_.bonusFaceValue;
  s_.repeatRank = repeatable(s_.handRank) ? s_.handRank : HandRank::Unranked;

  // The penalty is drawn on every evaluation, also when the table's points replace it.
  s_.basePoints = -roll(kPenaltyRoll);
  switch (handRow(s_.handRank).pays) {
    case Pays::Fixed: s_.basePoints = handRow(s_.handRank).points; break;
    case Pays::TripleHeroinesPrize: s_.basePoints = s_.tripleHeroinesPrize; break;
    case Pays::PieDayPrize: s_.basePoints = s_.pieDayPrize; break;
    case Pays::PigeonPrize: s_.basePoints = s_.pigeonPrize; break;
    case Pays::ProgressivePot: s_.basePoints = s_.progressivePot; break;
    case Pays::BewitchedPot: s_.basePoints = s_.bewitchedPot; break;
    case Pays::Penalty: break;
  }
}

void Game::sideEffectsAfterSettlement() {
  for (std::size_t i = 0; i < kFinalBonusHands.size(); ++i) {
    if (s_.handRank == kFinalBonusHands[i]) ++s_.finalBonusCounts[i];
  }
  const bool yoshihiroBeside = s_.slotKinds[0] == kind::Yoshihiro || s_.slotKinds[2] == kind::Yoshihiro;
  if (yoshihiroBeside && s_.slotKinds[1] == kind::Kaede && !s_.bonusPlay()) startKaedeBonus();
  if (s_.handRank == HandRank::ThreeKaede) {
    startThreeCardChance();  // it starts the settlement itself after its reveal
  } else {
    start(TimerId::SettlementTimer);
  }
}

void Game::resetProgressivePot() {
  s_.progressivePot = kProgressivePotStart;
  screen_.setNumber(Widget::ProgressivePot, s_.progressivePot);
  s_.progressivePaidPending = 0;
}

void Game::resetBewitchedPot() {
  s_.bewitchedPot = kBewitchedPotStart;
  screen_.setNumber(Widget::BewitchedPot, s_.bewitchedPot);
  s_.bewitchedPaidPending = 0;
}

void Game::startHeroineChance() {
  lockStart();
  s_.heroineChanceActive = 1;
  s_.bannerTicks = 0;
  start(TimerId::HeroineBannerTimer);
}

void Game::startThreeCardChance() {
  s_.threeCardSlot = 0;
  s_.bannerTicks = 0;
  s_.threeCardPauseTicks = 0;
  s_.threeCardFactor = 1;
  start(TimerId::ThreeCardBannerTimer);
}

void Game::startKaedeBonus() {
  s_.bannerTicks = 0;
  s_.kaedeBonusPending = 1;
  start(TimerId::KaedeBannerTimer);
}

// ---- rate and prizes, drawn at START ----

void Game::chooseProgressiveRate() {
  s_.progressiveRoll = roll(kRateRoll);
  int16_t rateIndex = 0;
  for (int16_t i = 0; i < static_cast<int16_t>(std::size(kRateBands)); ++i) {
    if (s_.progressiveRoll > kRateBands[i].aboveRoll) rateIndex = i;
  }
  s_.progressiveRate = kRateBands[rateIndex].rate;
  screen_.setPicture(Widget::ProgressiveRate, Picture::rate(rateIndex));
}

void Game::rollPrizeValues() {
  const int16_t a = roll(kPrizeRoll);
  const int16_t b = roll(kPrizeRoll);
  const int16_t c = roll(kPrizeRoll);
  s_.pieDayPrize = prizeFor(kPieDayPrizes, a);
  s_.pigeonPrize = prizeFor(kPigeonPrizes, b);
  s_.tripleHeroinesPrize = prizeFor(kTripleHeroinesPrizes, c);
  screen_.setNumber(Widget::PieDayPrize, s_.pieDayPrize);
  screen_.setNumber(Widget::PigeonPrize, s_.pigeonPrize);
  screen_.setNumber(Widget::TripleHeroinesPrize, s_.tripleHeroinesPrize);
}

// ---- the settlement tick ----

void Game::settlePlay() {
  const int32_t keep = s_.multiplier;
  if (s_.goldFactor > kGoldFactorCap) s_.goldFactor = kGoldFactorCap;
  // Repeat rule, bonus face and gold cards can together pass the 32-bit range: the products
  // and the score saturate, and the limit below brings the points back within kPointsLimit.
  if (s_.handRank != HandRank::NoHand) s_.multiplier = saturatingMultiply(s_.multiplier, s_.goldFactor);
  screen_.setNumber(Widget::PointsMultiplier, s_.multiplier);
  s_.basePoints = settledPoints(s_.multiplier, s_.basePoints);
  s_.multiplier = keep;
  port_.playSettled(s_.basePoints);
  screen_.setNumber(Widget::PlayPoints, s_.basePoints);
  s_.gameScore = saturatingAdd(s_.gameScore, s_.basePoints);
  if (s_.handRank != HandRank::KaedeLegend && s_.basePoints > 0) growPots();
  screen_.setNumber(Widget::GameScore, s_.gameScore);
  for (const Widget w :
       {Widget::PlayPoints, Widget::PointsCaption, Widget::PointsMultiplier, Widget::PointsLine}) {
    screen_.setVisible(w, true);
  }
  s_.postPlayTicks = 0;
  releaseStart();
  start(TimerId::PostPlayTimer);
  stop(TimerId::SettlementTimer);
}

void Game::growPots() {
  s_.potTicks = 0;
  s_.potStep = static_cast<float>(s_.basePoints / static_cast<double>(kPotTicks) * s_.progressiveRate);
  const double v =
      static_cast<double>(s_.bewitchedPot) - static_cast<double>(s_.potStep) * kBewitchedPotSinkFactor;
  s_.bewitchedPot = v < kBewitchedPotFloor ? kBewitchedPotFloor : static_cast<int32_t>(roundHalfEven(v));
  screen_.setNumber(Widget::BewitchedPot, s_.bewitchedPot);
  start(TimerId::PotAnimationTimer);
}

bool Game::runPotAlone() {
  // Between two other ticks the pot's count-up changes nothing but the pot, so where nobody
  // watches each step (no clock observer, no numbers shown) its ticks run in one go.
  if (ended_ || observer_ != nullptr || screen_.showsNumbers()) return false;
  const int64_t run = std::min<int64_t>(scheduler_.ticksAlone(), kPotTicks - s_.potTicks);
  if (run < 1) return false;
  scheduler_.skipTicks(run);
  stepPot(run);
  showPot();
  return true;
}

void Game::potTick() {
  stepPot(1);
  showPot();
}

void Game::stepPot(int64_t steps) {
  // Each step's sum rounded to a whole number, kept as a double between steps (whole numbers
  // below the ceiling are exact in it).
  double pot = s_.progressivePot;
  const double step = s_.potStep;
  for (int64_t i = 0; i < steps; ++i) {
    const double v = pot + step;
    pot = v >= kProgressivePotCeiling ? kProgressivePotCeiling : roundHalfEven(v);
  }
  s_.progressivePot = static_cast<int32_t>(pot);
  s_.potTicks = static_cast<int16_t>(s_.potTicks + steps);
}

void Game::showPot() {
  screen_.setNumber(Widget::ProgressivePot, s_.progressivePot);
  if (s_.potTicks == kPotTicks) stop(TimerId::PotAnimationTimer);
}

}  // namespace ayaboshi
