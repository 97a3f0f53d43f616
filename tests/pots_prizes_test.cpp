// What START draws for the money side of a play (the progressive rate and the three prizes)
// and what happens to the two pots when the hands that pay them come.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game_fixture.h"

namespace ayaboshi::testing {
namespace {

struct RateCase {
  int roll;
  int16_t rate;
  int16_t picture;
};
std::ostream& operator<<(std::ostream& out, const RateCase& c) { return out << "roll " << c.roll; }

class ProgressiveRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(ProgressiveRate, RollChoosesTheRateAndItsPicture) {
  const RateCase& c = GetParam();
  GameHarness h;
  h.startRolls(c.roll);
  ASSERT_TRUE(h.game.clickStart());
  EXPECT_EQ(h.s().progressiveRoll, c.roll);
  EXPECT_EQ(h.s().progressiveRate, c.rate);
  EXPECT_EQ(h.picture(Widget::ProgressiveRate), "rate:" + std::to_string(c.picture));
}

INSTANTIATE_TEST_SUITE_P(Bands, ProgressiveRate,
                         ::testing::Values(RateCase{1, 1, 0}, RateCase{40, 1, 0}, RateCase{41, 2, 1},
                                           RateCase{70, 2, 1}, RateCase{71, 5, 2}, RateCase{90, 5, 2},
                                           RateCase{91, 50, 3}, RateCase{100, 50, 3}));

struct PrizeCase {
  int roll;
  int32_t pieDay;
  int32_t pigeon;
  int32_t tripleHeroines;
};
std::ostream& operator<<(std::ostream& out, const PrizeCase& c) { return out << "roll " << c.roll; }

class PrizeValues : public ::testing::TestWithParam<PrizeCase> {};

TEST_P(PrizeValues, RollBandGivesThePrizeShownBesideItsHand) {
  const PrizeCase& c = GetParam();
  // The three prizes take their own rolls, in the order ミートパイ記念日, ハト楓, トリプルヒロインズ;
  // the two rolls not under test stay in the lowest band.
  for (int prize = 0; prize < 3; ++prize) {
    GameHarness g;
    g.startRolls(1, prize == 0 ? c.roll : 1, prize == 1 ? c.roll : 1, prize == 2 ? c.roll : 1);
    ASSERT_TRUE(g.game.clickStart());
    const int32_t expected[3] = {c.pieDay, c.pigeon, c.tripleHeroines};
    const int32_t actual[3] = {g.s().pieDayPrize, g.s().pigeonPrize, g.s().tripleHeroinesPrize};
    const Widget label[3] = {Widget::PieDayPrize, Widget::PigeonPrize, Widget::TripleHeroinesPrize};
    const int32_t lowest[3] = {8000, 4000, 2000};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(actual[i], i == prize ? expected[i] : lowest[i]) << "prize " << i << " rolled for " << prize;
      EXPECT_EQ(g.text(label[i]), std::to_string(actual[i]));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bands, PrizeValues,
                         ::testing::Values(PrizeCase{1, 8000, 4000, 2000}, PrizeCase{45, 8000, 4000, 2000},
                                           PrizeCase{46, 16000, 2000, 4000}, PrizeCase{90, 16000, 2000, 4000},
                                           PrizeCase{91, 40000, 50000, 10000},
                                           PrizeCase{99, 40000, 50000, 10000},
                                           PrizeCase{100, 400000, 50000, 100000}));

TEST(Prizes, TheHandsPayThePrizesOfTheirOwnPlay) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  h.startRolls(1, 100, 91, 46);
  h.roll(1, 100, 1);  // the 楓 2 card
  h.dealRolls(roll::dealFor(kind::Yoshihiro), 0, roll::dealFor(kind::MeatPie));
  h.playKeeping(0);
  EXPECT_EQ(h.s().handRank, HandRank::PieDay);
  EXPECT_EQ(h.s().basePoints, 400000);
}

// Plays of a bonus run, START 3 s after each tally.
class Pots : public ::testing::Test {
 protected:
  GameHarness h;
  Time next = 0;
  void SetUp() override { h.setUpBonusRun(20, 0); }
  Time play(CardKind left, CardKind right) {
    const Time tally = h.playBonus(next, roll::kFace2, left, right);
    next = tally + 3500;  // after the pot's growth too
    return tally;
  }
};

TEST_F(Pots, LegendPaysTheProgressivePotUntilAnotherRankResetsIt) {
  h.ms().progressivePot = 50000;
  play(kind::Pigeon, kind::Boots);
  EXPECT_EQ(h.s().handRank, HandRank::KaedeLegend);
  EXPECT_EQ(h.s().basePoints, 50000);
  play(kind::Pigeon, kind::Boots);  // again: not yet reset
  EXPECT_EQ(h.s().basePoints, 50000);
  h.at(next);
  // Rank 6 feeds no pot, even though it won.
  EXPECT_EQ(h.s().progressivePot, 50000);
  EXPECT_EQ(h.s().bewitchedPot, -1000);
  EXPECT_EQ(h.s().progressivePaidPending, 1);

  play(kind::Heihachi, kind::Heihachi);  // a pair: the pot goes back before its settlement
  EXPECT_EQ(h.s().handRank, HandRank::Pair);
  EXPECT_EQ(h.s().progressivePot, 10000);
  EXPECT_EQ(h.text(Widget::ProgressivePot), "10000");
  EXPECT_EQ(h.s().progressivePaidPending, 0);
}

TEST_F(Pots, BewitchedManPaysTheNegativePotUntilAnotherRankResetsIt) {
  h.ms().progressiveRate = 1;
  play(kind::Tsubaki, kind::Yoshihiro);  // rank 12 wins 2000: the negative pot sinks to -1200
  h.at(next);
  EXPECT_EQ(h.s().bewitchedPot, -1200);
  play(kind::Yoshihiro, kind::Reina);
  EXPECT_EQ(h.s().handRank, HandRank::BewitchedMan);
  EXPECT_EQ(h.s().basePoints, -1200);
  play(kind::Reina, kind::Yoshihiro);
  EXPECT_EQ(h.s().handRank, HandRank::BewitchedMan);
  EXPECT_EQ(h.s().basePoints, -1200);
  EXPECT_EQ(h.s().bewitchedPaidPending, 1);
  const Time tally = play(kind::Yoshihiro, kind::Heihachi);  // rank 32
  EXPECT_EQ(h.s().bewitchedPot, -1000);                      // reset at the evaluation, before the settlement
  EXPECT_EQ(h.text(Widget::BewitchedPot), "-1000");
  EXPECT_EQ(h.s().bewitchedPaidPending, 0);
  h.at(tally + 500);
  EXPECT_LT(h.s().bewitchedPot, -1000);  // then the win of rank 32 sinks it again
}

TEST_F(Pots, LegendAndBewitchedManInConsecutivePlaysResetEachOther) {
  h.ms().progressivePot = 30000;
  h.ms().bewitchedPot = -5000;
  play(kind::Pigeon, kind::Boots);
  EXPECT_EQ(h.s().basePoints, 30000);
  play(kind::Yoshihiro, kind::Reina);
  EXPECT_EQ(h.s().progressivePot, 10000);  // rank 26 is another rank for the legend's pot
  EXPECT_EQ(h.s().basePoints, -5000);
  play(kind::Pigeon, kind::Boots);
  EXPECT_EQ(h.s().bewitchedPot, -1000);
  EXPECT_EQ(h.s().basePoints, 10000);
}

}  // namespace
}  // namespace ayaboshi::testing
