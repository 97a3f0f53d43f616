// The hint's sums: for dealt hands in ordinary and bonus plays, with the charm, the ring, the
// play after a ring, the charm's memory, the ヒロインチャンス and a repeat series, the best holds
// are the best of all eight and their expectation is the enumeration's; with no state of its
// own a play is the odds table's play. Its speed is measured by hintBestHolds in
// tools/bench_engine.cpp.
#include <gtest/gtest.h>

#include "odds.h"

namespace ayaboshi {
namespace {

struct HintCase {
  const char* name;
  std::array<CardKind, 3> dealt;
  void (*setUp)(GameState&);
};

void ordinary(GameState&) {}
void bonus(GameState& s, int16_t selector) {
  s.bonusPlaysLeft = 5;
  s.bonusFaceSelector = selector;
  s.bonusFaceValue = bonusFace(selector).value;
  if (selector == kSelectorCharm) s.charmInPlay = 1;
  if (selector == kSelectorRing) s.ringState = 2;
}

const HintCase kCases[] = {
    {"OrdinaryPigeon", {kind::Pigeon, kind::Kaede, kind::Yoshihiro}, ordinary},
    {"OrdinaryGold", {kind::Kosuke, kind::Kaede, kind::Yoshihiro}, ordinary},
    {"OrdinaryRepeatSeries",
     {kind::Rio, kind::Kaede, kind::Yoshihiro},
     [](GameState& s) {
       s.repeatRank = HandRank::YoshihiroKun;
       s.savedMultiplier = 25;
     }},
    {"BonusTimesTwo", {kind::Kaede, kind::Kaede, kind::Boots}, [](GameState& s) { bonus(s, 2); }},
    {"Bonus500", {kind::Chigusa, kind::Kaede, kind::Tsubaki}, [](GameState& s) { bonus(s, 5); }},
    {"BonusCharm",
     {kind::Kaede, kind::Kaede, kind::Yoshihiro},
     [](GameState& s) { bonus(s, kSelectorCharm); }},
    {"BonusRing", {kind::Tsubaki, kind::Kaede, kind::Reina}, [](GameState& s) { bonus(s, kSelectorRing); }},
    {"AfterRing",
     {kind::Tsubaki, kind::Kaede, kind::Chigusa},
     [](GameState& s) {
       bonus(s, kSelectorFiveHundred);
       s.ringState = 1;
     }},
    {"CharmMemory",
     {kind::MeatPie, kind::Kaede, kind::Yoshihiro},
     [](GameState& s) {
       s.charmKinds = {kind::Kaede, kind::MeatPie, kind::Yoshihiro};
     }},
    {"HeroineChance",
     {kind::Chigusa, kind::Kaede, kind::Yoshihiro},
     [](GameState& s) { s.heroineChanceActive = 1; }},
    {"BigPots",
     {kind::Pigeon, kind::Kaede, kind::Boots},
     [](GameState& s) {
       bonus(s, 4);
       s.progressivePot = 90000000;
       s.pieDayPrize = 400000;
     }},
};

class Hint : public ::testing::TestWithParam<HintCase> {};

TEST_P(Hint, BestHoldsAreTheBestOfAllEight) {
  GameState s;
  s.tripleHeroinesPrize = 2000;
  s.pieDayPrize = 8000;
  s.pigeonPrize = 4000;
  GetParam().setUp(s);
  const PlayConditions play = currentPlay(s);
  const HoldChoice best = bestHoldChoice(play, GetParam().dealt);
  double most = -1e300;
  for (int mask = 0; mask < 8; ++mask) {
    const std::array<bool, 3> holds{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
    most = std::max(most, expectedAfterHolds(play, GetParam().dealt, holds));
  }
  EXPECT_DOUBLE_EQ(best.expectedPoints, most);
  EXPECT_DOUBLE_EQ(best.expectedPoints, expectedAfterHolds(play, GetParam().dealt, best.holds));
  // Holding everything is the hand itself: its own expectation.
  EXPECT_DOUBLE_EQ(expectedAfterHolds(play, GetParam().dealt, {true, true, true}),
                   expectedPoints(play, GetParam().dealt));
}

INSTANTIATE_TEST_SUITE_P(Plays, Hint, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HintOdds, KnownHandsPayWhatTheGamePays) {
  GameState s;
  s.pigeonPrize = 50000;
  s.progressivePot = 123456;
  const PlayConditions play = currentPlay(s);
  EXPECT_DOUBLE_EQ(expectedPoints(play, {kind::Pigeon, kind::Kaede, kind::Yoshihiro}), 50000);  // ハト楓
  EXPECT_DOUBLE_EQ(expectedPoints(play, {kind::Pigeon, kind::Kaede, kind::Boots}), 123456);     // 楓伝説
  EXPECT_DOUBLE_EQ(expectedPoints(play, {kind::Kosuke, kind::Kaede, kind::Yoshihiro}), 400 * 50);
  EXPECT_DOUBLE_EQ(expectedPoints(play, {kind::Rio, kind::Nana, kind::Heihachi}), 20);
  EXPECT_DOUBLE_EQ(expectedPoints(play, {kind::Rio, kind::Shizuku, kind::Heihachi}),
                   -115);  // penalty on average
  s.repeatRank = HandRank::YoshihiroKun;
  s.savedMultiplier = 25;
  EXPECT_DOUBLE_EQ(expectedPoints(currentPlay(s), {kind::Rio, kind::Kaede, kind::Yoshihiro}), 50 * 500);
}

TEST(HintOdds, AFreshOrdinaryPlayHoldsAsTheOddsTable) {
  GameState s;
  const PlayConditions average = averagePlay(kOrdinaryPlay);
  for (CardKind left = 0; left < kKindCount; ++left) {
    const std::array<CardKind, 3> dealt{left, kind::Kaede, kind::Yoshihiro};
    EXPECT_EQ(bestHoldChoice(average, dealt).holds, bestHolds(kOrdinaryPlay, dealt)) << left;
  }
}

}  // namespace
}  // namespace ayaboshi
