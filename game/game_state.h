// The one record of the game. Every field keeps the width and start-up value the game
// was designed with; the handlers read and write it directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "card_catalogue.h"
#include "rules.h"

namespace ayaboshi {

inline constexpr int16_t kNoCharmMemory = 999;

struct GameState {
  // --- the play engine ---
  std::array<CardKind, kSlotCount> slotKinds{0, 0, 0};
  std::array<FaceIndex, kSlotCount> slotFaces{0, 0, 0};
  // The fourth mark is always 0 and ends the scans for the next unheld slot.
  std::array<int16_t, 4> holdMarks{0, 0, 0, 0};
  std::array<int16_t, kKindCount> kindCounts{};
  HandRank handRank = HandRank::Unranked;
  // Entry 0 = 999: no charm kinds remembered.
  std::array<int16_t, kSlotCount> charmKinds{kNoCharmMemory, 0, 0};
  int16_t dealSlot = 0;
  int16_t changeSlot = 0;
  int16_t firstUnheldSlot = 0;
  int16_t clickedSlot = 0;
  int16_t holdEnabled = 0;
  int32_t cardsToChange = 0;
  int16_t changeDelayTicks = 0;
  int16_t resultPauseTicks = 0;
  int16_t drawRoll = 0;
  int16_t drawnKind = 0;
  int32_t goldFactor = 0;
  int16_t playsLeft = 1;
  int16_t bonusPlaysLeft = 0;
  int16_t kaedeBonusPending = 0;

  // --- hands, scoring and bonus features ---
  int16_t heroineChanceActive = 0;
  int16_t charmInPlay = 0;
  int16_t ringState = 0;  // 2 in the ring play, 1 in the play after it
  int16_t bonusCategory = 0;
  int16_t bonusFaceSelector = 0;
  int16_t bonusFaceRoll = 0;
  int16_t bonusFaceValue = 0;
  int32_t basePoints = 0;
  int32_t multiplier = 0;
  int16_t savedMultiplier = 0;
  HandRank repeatRank = HandRank::Unranked;
  int16_t progressivePaidPending = 0;
  int16_t bewitchedPaidPending = 0;
  int16_t progressiveRoll = 0;
  int16_t progressiveRate = 0;
  int32_t progressivePot = kProgressivePotStart;
  int32_t bewitchedPot = kBewitchedPotStart;
  float potStep = 0.0F;
  int16_t potTicks = 0;
  int32_t tripleHeroinesPrize = 0;
  int32_t pieDayPrize = 0;
  int32_t pigeonPrize = 0;
  int16_t bannerTicks = 0;
  int32_t threeCardFactor = 0;
  int16_t threeCardPauseTicks = 0;
  int16_t threeCardSlot = 0;
  int16_t rouletteTarget = 0;
  int16_t bonusPlaysAwarded = 0;
  int16_t roulettePosition = 0;
  int16_t rouletteDirection = 0;  // 1 to the right, 2 to the left
  int16_t rouletteStepsLeft = 0;
  int16_t rouletteFirstSlowdown = 0;
  int16_t rouletteSecondSlowdown = 0;
  int16_t rouletteTease = 0;
  int16_t payoutTicks = 0;
  int16_t postPlayTicks = 0;
  int32_t gameScore = 0;
  int16_t gameRecordPending = 1;
  std::array<int16_t, 3> finalBonusCounts{0, 0, 0};

  // --- what the flags and counters above say ---
  // The ring in the middle: it counts as no 楓, and the ring hands can come.
  bool ringPlay() const { return ringState == 2; }
  // The play after a ring play: 椿 and 千草 on the left and right, the 500 card in the middle.
  bool afterRingPlay() const { return ringState == 1; }
  bool charmPlay() const { return charmInPlay == 1; }
  // Every rolled card is one of the three kinds the charm play before remembered.
  bool charmMemory() const { return charmKinds[0] != kNoCharmMemory; }
  bool bonusPlay() const { return bonusPlaysLeft > 0; }
  bool heroineChance() const { return heroineChanceActive == 1; }
  // The 楓ぼーなす banner and roulette run or are about to: START waits for them.
  bool kaedeBonusWaiting() const { return kaedeBonusPending == 1; }
  bool holdsEnabled() const { return holdEnabled == 1; }
  // A pot was paid out: it starts again from its start value at the next other hand.
  bool progressivePotPaid() const { return progressivePaidPending == 1; }
  bool bewitchedPotPaid() const { return bewitchedPaidPending == 1; }
  // The game's end writes the game record (not after a stop at the payout limit).
  bool gameRecordDue() const { return gameRecordPending == 1; }
  bool rouletteTeases() const { return rouletteTease == 1; }
  bool rouletteMovesRight() const { return rouletteDirection == 1; }
};

// The real field in its shortest round-trip form.
std::string formatFloat(float value);

namespace detail {
inline std::string fieldText(int32_t v) { return std::to_string(v); }
inline std::string fieldText(float v) { return formatFloat(v); }
inline std::string fieldText(HandRank v) { return std::to_string(rankNumber(v)); }
template <class T, std::size_t N>
std::string fieldText(const std::array<T, N>& values) {
  std::string text;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) text += ' ';
    text += std::to_string(values[i]);
  }
  return text;
}
}  // namespace detail

// Calls emit(name, text) for every field in declaration order: arrays as space-separated
// numbers. A new field is added to the record and to this list.
template <class Emit>
void forEachField(const GameState& s, Emit&& emit) {
#define AYABOSHI_FIELD(name) emit(#name, detail::fieldText(s.name))
  AYABOSHI_FIELD(slotKinds);
  AYABOSHI_FIELD(slotFaces);
  AYABOSHI_FIELD(holdMarks);
  AYABOSHI_FIELD(kindCounts);
  AYABOSHI_FIELD(handRank);
  AYABOSHI_FIELD(charmKinds);
  AYABOSHI_FIELD(dealSlot);
  AYABOSHI_FIELD(changeSlot);
  AYABOSHI_FIELD(firstUnheldSlot);
  AYABOSHI_FIELD(clickedSlot);
  AYABOSHI_FIELD(holdEnabled);
  AYABOSHI_FIELD(cardsToChange);
  AYABOSHI_FIELD(changeDelayTicks);
  AYABOSHI_FIELD(resultPauseTicks);
  AYABOSHI_FIELD(drawRoll);
  AYABOSHI_FIELD(drawnKind);
  AYABOSHI_FIELD(goldFactor);
  AYABOSHI_FIELD(playsLeft);
  AYABOSHI_FIELD(bonusPlaysLeft);
  AYABOSHI_FIELD(kaedeBonusPending);
  AYABOSHI_FIELD(heroineChanceActive);
  AYABOSHI_FIELD(charmInPlay);
  AYABOSHI_FIELD(ringState);
  AYABOSHI_FIELD(bonusCategory);
  AYABOSHI_FIELD(bonusFaceSelector);
  AYABOSHI_FIELD(bonusFaceRoll);
  AYABOSHI_FIELD(bonusFaceValue);
  AYABOSHI_FIELD(basePoints);
  AYABOSHI_FIELD(multiplier);
  AYABOSHI_FIELD(savedMultiplier);
  AYABOSHI_FIELD(repeatRank);
  AYABOSHI_FIELD(progressivePaidPending);
  AYABOSHI_FIELD(bewitchedPaidPending);
  AYABOSHI_FIELD(progressiveRoll);
  AYABOSHI_FIELD(progressiveRate);
  AYABOSHI_FIELD(progressivePot);
  AYABOSHI_FIELD(bewitchedPot);
  AYABOSHI_FIELD(potStep);
  AYABOSHI_FIELD(potTicks);
  AYABOSHI_FIELD(tripleHeroinesPrize);
  AYABOSHI_FIELD(pieDayPrize);
  AYABOSHI_FIELD(pigeonPrize);
  AYABOSHI_FIELD(bannerTicks);
  AYABOSHI_FIELD(threeCardFactor);
  AYABOSHI_FIELD(threeCardPauseTicks);
  AYABOSHI_FIELD(threeCardSlot);
  AYABOSHI_FIELD(rouletteTarget);
  AYABOSHI_FIELD(bonusPlaysAwarded);
  AYABOSHI_FIELD(roulettePosition);
  AYABOSHI_FIELD(rouletteDirection);
  AYABOSHI_FIELD(rouletteStepsLeft);
  AYABOSHI_FIELD(rouletteFirstSlowdown);
  AYABOSHI_FIELD(rouletteSecondSlowdown);
  AYABOSHI_FIELD(rouletteTease);
  AYABOSHI_FIELD(payoutTicks);
  AYABOSHI_FIELD(postPlayTicks);
  AYABOSHI_FIELD(gameScore);
  AYABOSHI_FIELD(gameRecordPending);
  AYABOSHI_FIELD(finalBonusCounts);
#undef AYABOSHI_FIELD
}

}  // namespace ayaboshi
