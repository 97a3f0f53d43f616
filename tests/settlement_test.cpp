// The multiplier and base points of an evaluation, and the settlement tick that turns them
// into the play's points: repeat rule, bonus-card factor, gold cards, the limit, the pots and
// the edges of the 32-bit range.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace ayaboshi::testing {
namespace {

// Each test drives a GameHarness through a play, then moves its clock to the settlement tick 500
// ms after the tally, and checks the state fields and widget texts that come out. The repeat rule
// is checked by parameterised sequences of card pairs, each play started 3000 ms after the
// previous tally. The SettlementTick fixture stops at a pending settlement and overwrites base
// points, multiplier and gold factor through the mutable state, so the limit, the gold cap, the
// pots and the 32-bit edges are tried with chosen numbers. The remaining tests deal from a fresh
// game to check the first multiplier, the no-hand penalty and the gold cards.
struct Cards {
  CardKind left;
  CardKind right;
};
// Pairs named by the hand rank the tests expect: kRank12 and kRank11 are two different paying
// ranks, while kRank32, kRank45 and kRank46 never raise the multiplier, and kRank46 makes no hand.
const Cards kRank12{kind::Tsubaki, kind::Yoshihiro};
const Cards kRank11{kind::Chigusa, kind::Yoshihiro};
const Cards kRank32{kind::Yoshihiro, kind::Heihachi};
const Cards kRank45{kind::Heihachi, kind::Heihachi};
const Cards kRank46{kind::Heihachi, kind::Shizuku};

struct RepeatCase {
  const char* name;
  // Entry i of multipliers is the expected saved multiplier after play i, so both vectors must
  // have the same length.
  std::vector<Cards> plays;
  std::vector<int16_t> multipliers;  // the repeat rule's, before the 楓 2 card doubles it
};
// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const RepeatCase& c) { return out << c.name; }

class RepeatRule : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatRule, ConsecutiveRanksRaiseTheMultiplier) {
  const RepeatCase& c = GetParam();
  GameHarness h;
  h.setUpBonusRun(10, 0);
  Time t0 = 0;
  for (std::size_t i = 0; i < c.plays.size(); ++i) {
    // playBonus returns the tally time, which the next play and the settlement are timed from.
    const Time tally = h.playBonus(t0, roll::kFace2, c.plays[i].left, c.plays[i].right);
    EXPECT_EQ(h.s().savedMultiplier, c.multipliers[i]) << "play " << i + 1;
    // The face-2 card doubles the repeat rule's value, for example a saved 25 becomes 50.
    EXPECT_EQ(h.s().multiplier, c.multipliers[i] * 2) << "play " << i + 1;
    // Starting the next play 3000 ms after the tally leaves time for the settlement at +500.
    t0 = tally + 3000;
  }
}

// SameRankFourTimes steps 1, 25, 500 and then holds at 500; in AnotherRankStartsAgain the switch
// from rank 12 to rank 11 resets the count to 1 before it climbs again.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RepeatRule,
    ::testing::Values(
        RepeatCase{"SameRankFourTimes", {kRank12, kRank12, kRank12, kRank12}, {1, 25, 500, 500}},
        RepeatCase{"Rank32InBetween", {kRank12, kRank32, kRank12}, {1, 1, 1}},
        RepeatCase{"Rank32Twice", {kRank32, kRank32}, {1, 1}},
        RepeatCase{"PairTwice", {kRank45, kRank45}, {1, 1}},
        RepeatCase{"NoHandTwice", {kRank46, kRank46}, {1, 1}},
        RepeatCase{
            "AnotherRankStartsAgain", {kRank12, kRank12, kRank11, kRank11, kRank11}, {1, 25, 1, 25, 500}}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// A fresh game has a saved multiplier of 0, yet its first play settles at 1, so the play points
// are 1000 × 1 and the score goes from 0 to 1000.
TEST(Settlement, FirstPlayAfterStartUpHasMultiplierOne) {
  GameHarness h;
  EXPECT_EQ(h.s().savedMultiplier, 0);
  h.startRolls();
  h.dealRolls(roll::dealFor(kind::Tsubaki), 0, 0);
  const Time tally = h.playKeeping(0);
  EXPECT_EQ(h.s().multiplier, 1);
  EXPECT_EQ(h.s().savedMultiplier, 1);
  EXPECT_EQ(h.s().repeatRank, HandRank::SistersMatch);
  h.at(tally + 500);
  EXPECT_EQ(h.text(Widget::PointsMultiplier), "1");
  EXPECT_EQ(h.text(Widget::PlayPoints), "1000");
  EXPECT_EQ(h.text(Widget::GameScore), "1000");
}

// With the 500 card, the multiplier is the saved value times 500, first 1 × 500 and then 25 × 500
// = 12500, for 12500 × 1000 = 12500000 play points. The saved value stays 25, so the card never
// feeds the repeat rule.
TEST(Settlement, FiveHundredCardWithARepeatMultipliesOnlyThePlay) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  Time tally = h.playBonus(0, roll::kFace500, kRank12.left, kRank12.right);
  EXPECT_EQ(h.s().multiplier, 500);
  tally = h.playBonus(tally + 3000, roll::kFace500, kRank12.left, kRank12.right);
  EXPECT_EQ(h.s().multiplier, 25 * 500);
  EXPECT_EQ(h.s().savedMultiplier, 25);
  h.at(tally + 500);
  EXPECT_EQ(h.text(Widget::PointsMultiplier), "12500");
  EXPECT_EQ(h.text(Widget::PlayPoints), "12500000");
  EXPECT_EQ(h.s().multiplier, 12500);
}

TEST(Settlement, NoHandCostsAPenaltyFrom30To200) {
  struct Case {
    float r;
    int32_t points;
  };
  for (const Case c : {Case{0.0F, -30}, Case{std::nextafter(1.0F, 0.0F), -200}, Case{0.5F, -115}}) {
    GameHarness h;
    h.setUpBonusRun(10, 0);
    h.bonusStartRolls(roll::kFace2);
    h.dealRolls(roll::dealFor(kRank46.left), 0, roll::dealFor(kRank46.right));
    h.random.queue(c.r);
    const Time tally = h.playKeeping(0);
    EXPECT_EQ(h.s().handRank, HandRank::NoHand);
    EXPECT_EQ(h.s().basePoints, c.points) << c.r;
    h.at(tally + 500);
    EXPECT_EQ(h.text(Widget::PlayPoints), std::to_string(c.points * 2));
    EXPECT_EQ(h.s().gameScore, c.points * 2);
  }
}

// The paying hand still uses the draw that penaltyRoll queued. Exactly one value, the 0.25, is
// left in the queue afterwards.
TEST(Settlement, PenaltyIsDrawnAlsoWhenTheHandPays) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  h.bonusStartRolls(roll::kFace2);
  h.dealRolls(roll::dealFor(kRank12.left), 0, roll::dealFor(kRank12.right));
  h.penaltyRoll();
  h.random.queue(0.25F);  // untouched by this play
  h.playKeeping(0);
  EXPECT_EQ(h.s().basePoints, 1000);
  EXPECT_EQ(h.random.queued(), 1U);
}

// A play whose evaluation is done and whose settlement is 500 ms away; the test then sets
// the numbers the settlement works on.
class SettlementTick : public ::testing::Test {
 protected:
  GameHarness h;
  Time tally = 0;
  void SetUp() override {
    h.setUpBonusRun(10, 0);
    tally = h.playBonus(0, roll::kFace2, kRank12.left, kRank12.right);
    ASSERT_TRUE(h.game.scheduler().enabled(TimerId::SettlementTimer));
  }
  // Writes the numbers after the evaluation and before the tick at +500. goldFactor defaults to 1,
  // so only base × multiplier counts.
  void settleWith(int32_t basePoints, int32_t multiplier, int32_t goldFactor = 1) {
    h.ms().basePoints = basePoints;
    h.ms().multiplier = multiplier;
    h.ms().goldFactor = goldFactor;
    h.at(tally + 500);
  }
};

// 4000 × 1000000 = 4000000000, which is limited to 1000000000. The shown multiplier keeps its
// unlimited value, and basePoints ends up holding the limited play points.
TEST_F(SettlementTick, LimitKeepsThePointsOfAPlayWithinAThousandMillion) {
  settleWith(4000, 1000000);
  EXPECT_EQ(h.text(Widget::PointsMultiplier), "1000000");  // before the limit
  EXPECT_EQ(h.text(Widget::PlayPoints), "1000000000");
  EXPECT_EQ(h.s().basePoints, 1000000000);
  EXPECT_EQ(h.s().gameScore, 1000000000);
  EXPECT_EQ(h.text(Widget::GameScore), "1000000000");
  EXPECT_EQ(h.s().multiplier, 1000000);  // put back, also though it was limited
}

TEST_F(SettlementTick, LimitRoundsHalvesToEven) {
  // 1000000000 / 400000000 = 2.5: the limit is 2, so the points are 800000000.
  settleWith(400000000, 3);
  EXPECT_EQ(h.text(Widget::PlayPoints), "800000000");
  // The multiplier in the state is put back to 3 although the limit used 2.
  EXPECT_EQ(h.s().multiplier, 3);
}

// 125000 is capped to 10000, shown as the multiplier 1 × 10000, giving 1000 × 10000 = 10000000
// points.
TEST_F(SettlementTick, GoldFactorIsCappedAt10000AndApplied) {
  settleWith(1000, 1, 125000);
  EXPECT_EQ(h.s().goldFactor, 10000);
  EXPECT_EQ(h.text(Widget::PointsMultiplier), "10000");
  EXPECT_EQ(h.text(Widget::PlayPoints), "10000000");
  EXPECT_EQ(h.s().multiplier, 1);
}

// At rate 1, 1234 points give a per-tick step of 1234 × 1 / 100 = 12.34 and take 1234 / 10 ≈ 123
// from the bewitched pot, so -1000 becomes -1123. The progressive pot starts at 10000 and gains a
// rounded 12 per tick, 1200 over 100 ticks.
TEST_F(SettlementTick, PointsFeedBothPotsInProportionToTheRate) {
  h.ms().progressiveRate = 1;
  settleWith(1234, 1);
  EXPECT_FLOAT_EQ(h.s().potStep, 12.34F);
  EXPECT_EQ(h.s().bewitchedPot, -1123);
  EXPECT_EQ(h.text(Widget::BewitchedPot), "-1123");
  EXPECT_EQ(h.s().progressivePot, 10000);
  h.at(tally + 530);
  EXPECT_EQ(h.s().progressivePot, 10012);
  EXPECT_EQ(h.text(Widget::ProgressivePot), "10012");
  // Ticks come every 30 ms, so by +2999 only 99 of them have run. The hundredth lands at +3000 and
  // stops the animation timer.
  h.at(tally + 500 + 2999);
  EXPECT_EQ(h.s().potTicks, 99);
  h.at(tally + 500 + 3000);
  EXPECT_EQ(h.s().progressivePot, 11200);
  EXPECT_EQ(h.text(Widget::ProgressivePot), "11200");
  EXPECT_FALSE(h.game.scheduler().enabled(TimerId::PotAnimationTimer));
  // Each tick writes the pot text once, for 100 changes.
  EXPECT_EQ(h.port.changesOf(Widget::ProgressivePot, "text", tally + 1).size(), 100U);
}

// 50 points give a step of 0.5, which rounds to even 0 on every tick, so the text is never
// written. The bewitched pot still loses 5.
TEST_F(SettlementTick, HalfAPointPerTickRoundsToEvenAndAddsNothing) {
  h.ms().progressiveRate = 1;
  settleWith(50, 1);
  EXPECT_FLOAT_EQ(h.s().potStep, 0.5F);
  EXPECT_EQ(h.s().bewitchedPot, -1005);
  h.at(tally + 10000);
  EXPECT_EQ(h.s().progressivePot, 10000);
  EXPECT_TRUE(h.port.changesOf(Widget::ProgressivePot, "text", tally + 1).empty());
}

// Rate 50 on 1000 points gives a step of 500 and 100 × 500 = 50000 in all, while the bewitched pot
// loses 1000 × 50 / 10 = 5000.
TEST_F(SettlementTick, RateMultipliesTheGrowth) {
  h.ms().progressiveRate = 50;
  settleWith(1000, 1);
  EXPECT_FLOAT_EQ(h.s().potStep, 500.0F);
  EXPECT_EQ(h.s().bewitchedPot, -6000);
  h.at(tally + 10000);
  EXPECT_EQ(h.s().progressivePot, 60000);
}

// A step of 20 would carry 999999990 past 1000000000 on the first tick, so the pot is held at the
// bound from then on.
TEST_F(SettlementTick, ProgressivePotStopsAtAThousandMillion) {
  h.ms().progressiveRate = 1;
  h.ms().progressivePot = 999999990;
  settleWith(2000, 1);
  h.at(tally + 530);
  EXPECT_EQ(h.s().progressivePot, 1000000000);
  h.at(tally + 10000);
  EXPECT_EQ(h.s().progressivePot, 1000000000);
  EXPECT_EQ(h.text(Widget::ProgressivePot), "1000000000");
}

// A loss of 200000 / 10 = 20000 would take -999990000 below -1000000000, so the pot stops there.
TEST_F(SettlementTick, BewitchedPotStopsAtMinusAThousandMillion) {
  h.ms().progressiveRate = 1;
  h.ms().bewitchedPot = -999990000;
  settleWith(200000, 1);
  EXPECT_EQ(h.s().bewitchedPot, -1000000000);
  EXPECT_EQ(h.text(Widget::BewitchedPot), "-1000000000");
}

TEST_F(SettlementTick, ProductBeyondThe32BitRangeDoesNotWrap) {
  // 500 × 500 from a repeat and a bonus card, times the capped gold factor: 2500000000.
  settleWith(1000, 250000, 10000);
  // 2500000000 is above INT32_MAX (2147483647), so a wrapped product would show a minus sign.
  EXPECT_NE(h.text(Widget::PointsMultiplier).front(), '-');
  EXPECT_EQ(h.s().basePoints, 1000000000);
  EXPECT_EQ(h.s().gameScore, 1000000000);
  EXPECT_EQ(h.s().multiplier, 250000);
}

// Adding 2000 to INT32_MAX - 10 would wrap if it were not bounded, so the score must not drop.
TEST_F(SettlementTick, ScoreNearTheTopOfItsRangeDoesNotWrapOnAWin) {
  h.ms().gameScore = INT32_MAX - 10;
  settleWith(1000, 2);
  EXPECT_GE(h.s().gameScore, INT32_MAX - 10);
  EXPECT_NE(h.text(Widget::GameScore).front(), '-');
}

// Taking 1000000000 from INT32_MIN + 10 would wrap to a positive number if it were not bounded.
TEST_F(SettlementTick, ScoreNearTheBottomOfItsRangeDoesNotWrapOnALoss) {
  h.ms().gameScore = INT32_MIN + 10;
  settleWith(-1000000000, 1);
  EXPECT_LE(h.s().gameScore, INT32_MIN + 10);
  EXPECT_EQ(h.text(Widget::GameScore).front(), '-');
}

// Negative play points leave the bewitched pot at -1000 and the progressive pot at 10000, and they
// start no animation.
TEST_F(SettlementTick, NegativePointsFeedNoPot) {
  settleWith(-150, 1);
  EXPECT_EQ(h.s().bewitchedPot, -1000);
  h.at(tally + 10000);
  EXPECT_EQ(h.s().progressivePot, 10000);
  EXPECT_FALSE(h.game.scheduler().enabled(TimerId::PotAnimationTimer));
}

// With three 康介 cards there is no hand. The gold factor is 10000 in the state, yet the shown
// multiplier is 1 and the play costs only the plain penalty of 100.
TEST(Settlement, NoHandIgnoresTheGoldCards) {
  GameHarness h;
  h.ms().charmKinds = {8, 8, 8};  // three 康介: no hand
  h.startRolls();
  for (int slot = 0; slot < 3; ++slot) {
    h.roll(0, 100, 50);
    h.roll(0, 2, 0);
  }
  h.penaltyRoll(100);
  const Time tally = h.playKeeping(0);
  EXPECT_EQ(h.s().handRank, HandRank::NoHand);
  h.at(tally + 500);
  EXPECT_EQ(h.s().goldFactor, 10000);
  EXPECT_EQ(h.text(Widget::PointsMultiplier), "1");
  EXPECT_EQ(h.text(Widget::PlayPoints), "-100");
}

// The gold factor of 50 is shown as the multiplier and gives 20000 play points, while the
// multiplier in the state stays 1.
TEST(Settlement, GoldCardMultipliesAWinningHandBy50) {
  GameHarness h;
  h.startRolls();
  h.dealRolls(roll::dealFor(kind::Kosuke), 0, 0);  // 康介, 楓, 義弘: rank 23
  const Time tally = h.playKeeping(0);
  EXPECT_EQ(h.s().handRank, HandRank::TowardSeireiUniversity);
  EXPECT_EQ(h.s().goldFactor, 50);
  h.at(tally + 500);
  EXPECT_EQ(h.text(Widget::PointsMultiplier), "50");
  EXPECT_EQ(h.text(Widget::PlayPoints), "20000");
  EXPECT_EQ(h.s().multiplier, 1);
}

TEST(Settlement, ShowsThePointsLineAtTheSettlementOnly) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  const Time tally = h.playBonus(0, roll::kFace2, kRank12.left, kRank12.right);
  const std::vector<Widget> line{Widget::PlayPoints, Widget::PointsCaption, Widget::PointsMultiplier,
                                 Widget::PointsLine};
  // One millisecond before the settlement, no part of the points line is shown yet.
  h.at(tally + 499);
  for (const Widget w : line) EXPECT_FALSE(h.visible(w)) << widgetInfo(w).name;
  h.at(tally + 500);
  for (const Widget w : line) EXPECT_TRUE(h.visible(w)) << widgetInfo(w).name;
  EXPECT_EQ(h.text(Widget::PointsLine), "×                    で");
  EXPECT_EQ(h.text(Widget::PointsCaption), "ポイント");
  // The next START hides it again.
  h.at(tally + 3000);
  // Clicking START after the play's 3000 ms hides all four widgets again.
  ASSERT_TRUE(h.game.clickStart());
  for (const Widget w : line) EXPECT_FALSE(h.visible(w)) << widgetInfo(w).name;
}

}  // namespace
}  // namespace ayaboshi::testing
