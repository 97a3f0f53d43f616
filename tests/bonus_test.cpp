// The bonus features on the virtual clock: the ３カードチャンス, the ヒロインチャンス, the 楓ぼーなす
// roulette and its payout, and the bonus card of each bonus play.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"

namespace ayaboshi::testing {
namespace {

// ---- ３カードチャンス ----

// An ordinary play dealt three 楓 (the charm's memory holds only 楓): rank 2, outside bonus
// plays. `reveals` are the rolls 0..99 of the three number cards. Returns the tally's time.
Time playThreeKaede(GameHarness& h, std::array<int, 3> reveals) {
  // Every charm entry is 楓, so whichever entry each slot's roll 0..2 picks, the slot gets 楓.
  h.ms().charmKinds = {0, 0, 0};
  h.startRolls();
  for (int slot = 0; slot < 3; ++slot) {
    h.roll(0, 100, 50);
    h.roll(0, 2, slot);
  }
  h.penaltyRoll();
  for (const int r : reveals) h.roll(0, 99, r);
  return h.playKeeping(0);
}

// The times run from the tally E, each step pinned by a check one millisecond before it and one at
// it. The banner shows and the cards hide at 500, the banner goes at 1000 and the cards return at
// 1500. They turn down at 2100, the number cards are revealed 500 apart from 2600, and after that
// come the settlement at 4100, the post-play step at 5100 and START at 5600.
TEST(ThreeCardChance, BannerPauseRevealAndSettlementFollowTheEvaluation) {
  GameHarness h;
  const Time E = playThreeKaede(h, {99, 0, 20});
  EXPECT_EQ(h.s().handRank, HandRank::ThreeKaede);
  EXPECT_EQ(h.text(Widget::HandText), "３楓");
  // The settlement timer waits for the reveals; it is first seen enabled once the third card is
  // shown, at E + 3600.
  EXPECT_FALSE(h.game.scheduler().enabled(TimerId::SettlementTimer));

  h.at(E + 499);
  EXPECT_TRUE(h.visible(cardSlot(0)));
  EXPECT_FALSE(h.visible(Widget::ThreeCardChanceBanner));
  h.at(E + 500);
  for (int slot = 0; slot < 3; ++slot) EXPECT_FALSE(h.visible(cardSlot(slot)));
  EXPECT_TRUE(h.visible(Widget::ThreeCardChanceBanner));
  EXPECT_FALSE(h.game.clickCard(0));  // a hidden card takes no click
  h.at(E + 1000);
  EXPECT_FALSE(h.visible(Widget::ThreeCardChanceBanner));
  EXPECT_FALSE(h.visible(cardSlot(1)));
  h.at(E + 1499);
  EXPECT_FALSE(h.visible(cardSlot(2)));
  h.at(E + 1500);
  for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(h.visible(cardSlot(slot)));
  EXPECT_EQ(h.slotPicture(0), "face:0");
  h.at(E + 2099);
  EXPECT_EQ(h.slotPicture(0), "face:0");
  h.at(E + 2100);
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(h.slotPicture(slot), "back");
  h.at(E + 2599);
  EXPECT_EQ(h.slotPicture(0), "back");
  h.at(E + 2600);
  // Reveal rolls 99, 0 and 20 give ×100, ×1 and ×2, so the multiplier is 100 × 1 × 2 = 200.
  EXPECT_EQ(h.slotPicture(0), "face:21");  // ×100
  EXPECT_EQ(h.slotPicture(1), "back");
  h.at(E + 3100);
  EXPECT_EQ(h.slotPicture(1), "face:15");  // ×1
  EXPECT_EQ(h.slotPicture(2), "back");
  h.at(E + 3600);
  EXPECT_EQ(h.slotPicture(2), "face:16");  // ×2
  EXPECT_EQ(h.s().multiplier, 200);
  EXPECT_TRUE(h.game.scheduler().enabled(TimerId::SettlementTimer));
  h.at(E + 4099);
  EXPECT_FALSE(h.visible(Widget::PlayPoints));
  EXPECT_FALSE(h.enabled(Widget::StartButton));
  h.at(E + 4100);
  EXPECT_TRUE(h.visible(Widget::PlayPoints));
  EXPECT_EQ(h.text(Widget::PlayPoints), "800000");
  // Only the pictures changed: the evaluated cards and hand stay.
  EXPECT_EQ(h.s().slotKinds, (std::array<CardKind, 3>{0, 0, 0}));
  EXPECT_EQ(h.s().slotFaces, (std::array<FaceIndex, 3>{0, 0, 0}));
  EXPECT_EQ(h.text(Widget::HandText), "３楓");
  EXPECT_EQ(h.s().basePoints, 800000);
  EXPECT_EQ(h.s().savedMultiplier, 1);
  // The number cards stay up until the post-play step turns them down.
  h.at(E + 5099);
  EXPECT_EQ(h.slotPicture(2), "face:16");
  h.at(E + 5100);
  EXPECT_EQ(h.slotPicture(2), "back");
  // The result pause ended long before, but START waited for the settlement and then for
  // the post-play step.
  EXPECT_TRUE(h.port.timesOf(Widget::StartButton, "enabled", "1").empty() ||
              h.port.timesOf(Widget::StartButton, "enabled", "1").front() >= E + 4100);
  h.at(E + 5600);
  EXPECT_TRUE(h.enabled(Widget::StartButton));
}

struct NumberCase {
  int roll;
  FaceIndex face;
  int32_t factor;
};
// gtest prints a case with this when it fails.
std::ostream& operator<<(std::ostream& out, const NumberCase& c) { return out << "roll " << c.roll; }

class NumberCard : public ::testing::TestWithParam<NumberCase> {};

// Only the first number card varies; the other two roll 0, which is ×1, so the whole multiplier is
// that card's factor.
TEST_P(NumberCard, RollGivesTheCardAndItsFactor) {
  const NumberCase& c = GetParam();
  GameHarness h;
  const Time E = playThreeKaede(h, {c.roll, 0, 0});
  h.at(E + 3600);
  EXPECT_EQ(h.slotPicture(0), "face:" + std::to_string(c.face));
  EXPECT_EQ(h.s().threeCardFactor, c.factor);
  EXPECT_EQ(h.s().multiplier, c.factor);
}

// Each band is checked at both ends: 0-19 ×1 (face 15), 20-39 ×2, 40-59 ×3, 60-74 ×5, 75-84 ×10,
// 85-94 ×20 and 95-99 ×100 (face 21).
INSTANTIATE_TEST_SUITE_P(Steps, NumberCard,
                         ::testing::Values(NumberCase{0, 15, 1}, NumberCase{19, 15, 1}, NumberCase{20, 16, 2},
                                           NumberCase{39, 16, 2}, NumberCase{40, 17, 3},
                                           NumberCase{59, 17, 3}, NumberCase{60, 18, 5},
                                           NumberCase{74, 18, 5}, NumberCase{75, 19, 10},
                                           NumberCase{84, 19, 10}, NumberCase{85, 20, 20},
                                           NumberCase{94, 20, 20}, NumberCase{95, 21, 100},
                                           NumberCase{99, 21, 100}));

TEST(ThreeCardChance, OnesReplaceWhateverTheEvaluatorSet) {
  GameHarness h;
  // The evaluator's 500 for the repeat is replaced by the reveals' 1 × 1 × 1, while
  // savedMultiplier ends at that 500 and not at 25 or 1.
  h.ms().savedMultiplier = 25;
  h.ms().repeatRank = HandRank::ThreeKaede;  // a repeat: the evaluator sets 500
  const Time E = playThreeKaede(h, {0, 0, 0});
  EXPECT_EQ(h.s().multiplier, 500);
  h.at(E + 3600);
  EXPECT_EQ(h.s().multiplier, 1);
  h.at(E + 4100);
  EXPECT_EQ(h.text(Widget::PlayPoints), "4000");
  EXPECT_EQ(h.s().savedMultiplier, 500);
}

TEST(ThreeCardChance, ThreeTrophiesMultiplyByAMillionWithinTheLimit) {
  GameHarness h;
  // Three ×100 cards give 100 × 100 × 100 = 1000000, and the points shown reach 1000000000.
  const Time E = playThreeKaede(h, {99, 99, 99});
  h.at(E + 4100);
  EXPECT_EQ(h.text(Widget::PointsMultiplier), "1000000");
  EXPECT_EQ(h.text(Widget::PlayPoints), "1000000000");
  EXPECT_EQ(h.s().multiplier, 1000000);
}

TEST(ThreeCardChance, BonusCardOfABonusPlayStillCounts) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  h.bonusStartRolls(86);  // the 500 card
  h.dealRolls(roll::dealFor(kind::Kaede), 0, roll::dealFor(kind::Kaede));
  h.penaltyRoll();
  for (const int r : {20, 40, 60}) h.roll(0, 99, r);  // 2, 3, 5
  const Time E = h.playKeeping(0);
  EXPECT_EQ(h.s().handRank, HandRank::ThreeKaede);
  h.at(E + 3600);
  // The 500 card times 2 × 3 × 5 from the number cards gives 15000.
  EXPECT_EQ(h.s().multiplier, 15000);
  h.at(E + 4100);
  EXPECT_EQ(h.text(Widget::PlayPoints), "60000000");
}

// ---- ヒロインチャンス ----

// A bonus play under the 楓 2 card with left and right rolled from the ヒロインチャンス range.
Time heroinePlay(GameHarness& h, Time t0, int left, int right) {
  // Bonus roll 1 gives the 楓 2 card. The three card rolls come from the 88..100 range, the middle
  // one always 88.
  h.bonusStartRolls(1);
  h.roll(88, 100, left);
  h.roll(88, 100, 88);
  h.roll(88, 100, right);
  h.penaltyRoll();
  return h.playKeeping(t0);
}

// TripleHeroines holds back the result pause, whose timer is enabled only at E + 1500, when the
// cards return after the banner. START then comes back exactly once, at E + 4000.
TEST(HeroineChance, TripleHeroinesShowsTheBannerAndGivesStartBackAfterThePause) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  const Time E = h.playBonus(0, 1, kind::Tsubaki, kind::Chigusa);
  EXPECT_EQ(h.s().handRank, HandRank::TripleHeroines);
  EXPECT_EQ(h.s().heroineChanceActive, 1);
  EXPECT_FALSE(h.game.scheduler().enabled(TimerId::ResultPauseTimer));
  EXPECT_EQ(h.s().finalBonusCounts[0], 1);
  h.at(E + 500);
  EXPECT_TRUE(h.visible(Widget::HeroineChanceBanner));
  EXPECT_FALSE(h.visible(cardSlot(0)));
  h.at(E + 1000);
  EXPECT_FALSE(h.visible(Widget::HeroineChanceBanner));
  h.at(E + 1500);
  EXPECT_TRUE(h.visible(cardSlot(0)));
  EXPECT_TRUE(h.game.scheduler().enabled(TimerId::ResultPauseTimer));
  // The post-play step leaves START alone in the chance; the end of the pause gives it back.
  h.at(E + 3999);
  EXPECT_FALSE(h.enabled(Widget::StartButton));
  h.at(E + 4000);
  EXPECT_TRUE(h.enabled(Widget::StartButton));
  EXPECT_EQ(h.port.timesOf(Widget::StartButton, "enabled", "1"), (std::vector<Time>{E + 4000}));
}

// Each play in the chance starts at the previous tally + 4000, when the pause gives START back.
// Once the chance ends, START is back by tally + 2000.
TEST(HeroineChance, LastsWhileTripleHeroinesComesAgainAndEndsAtAnotherRank) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  Time E = h.playBonus(0, 1, kind::Tsubaki, kind::Chigusa);
  E = heroinePlay(h, E + 4000, 89, 88);  // 椿, 千草 again
  EXPECT_EQ(h.s().handRank, HandRank::TripleHeroines);
  EXPECT_EQ(h.s().heroineChanceActive, 1);
  h.at(E + 500);
  // A second banner shows for the repeat; the count stays at 2 through the play that ends the
  // chance and the play after it.
  EXPECT_EQ(h.port.timesOf(Widget::HeroineChanceBanner, "visible", "1").size(), 2U);
  E = heroinePlay(h, E + 4000, 88, 91);  // 千草, 千草: rank 36
  EXPECT_EQ(h.s().handRank, HandRank::FriendAfterRival);
  EXPECT_EQ(h.s().heroineChanceActive, 0);
  h.at(E + 2000);
  EXPECT_TRUE(h.enabled(Widget::StartButton));  // the post-play step gives START back again
  // The next play rolls from the whole range again.
  h.bonusStartRolls(1);
  h.dealRolls(0, 0, 0);
  h.playKeeping(E + 2000);
  // A left roll of 0 lies below the 88..100 range, and it gives kind::Rio.
  EXPECT_EQ(h.s().slotKinds[0], kind::Rio);
  EXPECT_EQ(h.port.timesOf(Widget::HeroineChanceBanner, "visible", "1").size(), 2U);
}

// ---- 楓ぼーなす roulette ----

// An ordinary play (平八, 楓, 義弘) whose roulette draws the given rolls.
struct RouletteRun {
  GameHarness h;
  Time tally = 0;
  Time start = 0;  // the roulette's start: the last banner tick

  // Sets up, in order, the stop 1..1000, the side d 1..2, the first slowdown 40..48, the second
  // 10..13 and the tease 1..3. Left defaults to 平八, with 楓 and 義弘 dealt beside it as the struct's
  // header says.
  void run(int stopRoll, int d, int firstSlowdown = 44, int secondSlowdown = 11, int tease = 2,
           CardKind left = kind::Heihachi) {
    h.startRolls();
    h.dealRolls(roll::dealFor(left), 0, 0);
    h.penaltyRoll();
    h.roll(1, 1000, stopRoll);
    h.roll(1, 2, d);
    h.roll(40, 48, firstSlowdown);
    h.roll(10, 13, secondSlowdown);
    h.roll(1, 3, tease);
    tally = h.playKeeping(0);
    // The banner shows at tally + 500 and goes at + 1000; the lights begin at + 1500.
    start = tally + 1500;
  }
  // (time, light) of every light lit from the start on.
  std::vector<std::pair<Time, int>> lit() const {
    std::vector<std::pair<Time, int>> out;
    for (const auto& c : h.port.changes) {
      // Relies on the nine light widgets following RouletteLight0 in Widget; any other widget
      // falls outside 0..kRouletteLights - 1.
      const int i = static_cast<int>(c.widget) - static_cast<int>(Widget::RouletteLight0);
      if (i >= 0 && i < kRouletteLights && c.property == "value" && c.value == "1")
        out.emplace_back(c.time, i);
    }
    return out;
  }
  // The last light lit is the stop, so at least one must have been lit.
  Time stopTime() const { return lit().back().first; }
};

class Roulette : public ::testing::Test, public RouletteRun {};

// At the start only light 4, the middle "JP" one, is on. The captions mirror about it, with "20"
// at both ends and "10" between.
TEST_F(Roulette, BannerThenLightsOverTheHiddenCards) {
  run(1, 1);
  EXPECT_EQ(h.s().kaedeBonusPending, 1);
  h.at(tally + 500);
  EXPECT_TRUE(h.visible(Widget::KaedeBonusBanner));
  EXPECT_FALSE(h.visible(cardSlot(1)));
  h.at(tally + 1000);
  EXPECT_FALSE(h.visible(Widget::KaedeBonusBanner));
  h.at(start - 1);
  EXPECT_FALSE(h.visible(rouletteLight(0)));
  h.at(start);
  for (int i = 0; i < kRouletteLights; ++i) {
    EXPECT_TRUE(h.visible(rouletteLight(i)));
    EXPECT_TRUE(h.visible(rouletteCaption(i)));
    EXPECT_EQ(h.w(rouletteLight(i)).value, i == 4);
  }
  const std::array<const char*, 9> captions{"20", "10", "10", "10", "JP", "10", "10", "10", "20"};
  for (int i = 0; i < kRouletteLights; ++i)
    EXPECT_EQ(h.text(rouletteCaption(i)), captions[static_cast<std::size_t>(i)]);
  for (int slot = 0; slot < 3; ++slot) EXPECT_FALSE(h.visible(cardSlot(slot)));
  // The cards stay hidden while the light runs, and START stays disabled.
  h.at(start + 5000);
  for (int slot = 0; slot < 3; ++slot) EXPECT_FALSE(h.visible(cardSlot(slot)));
  EXPECT_FALSE(h.enabled(Widget::StartButton));
  EXPECT_EQ(h.s().playsLeft, 1);
}

struct StopCase {
  int roll;
  int16_t stop;
  int16_t awarded;
  int16_t category;
};
std::ostream& operator<<(std::ostream& out, const StopCase& c) { return out << "roll " << c.roll; }

class RouletteStop : public Roulette, public ::testing::WithParamInterface<StopCase> {};

// Stop s lights index s - 1, and bonusPlaysLeft holds one more than the award the text shows.
TEST_P(RouletteStop, RollChoosesTheStopAndItsAward) {
  const StopCase& c = GetParam();
  run(c.roll, 1);
  h.at(start + 30000);
  EXPECT_EQ(h.s().rouletteTarget, c.stop);
  EXPECT_EQ(h.s().bonusPlaysAwarded, c.awarded);
  EXPECT_EQ(h.s().bonusCategory, c.category);
  EXPECT_EQ(lit().back().second, c.stop - 1);
  EXPECT_EQ(h.text(Widget::BonusPlaysLeft), std::to_string(c.awarded));
  EXPECT_EQ(h.s().bonusPlaysLeft, c.awarded + 1);
}

// Roll bands give ten plays in category 0: 1-199 stop 4, 200-399 stop 6, 400-499 stop 2, 500-599
// stop 8, 600-699 stop 3 and 700-799 stop 7. 800-899 stop 1 and 900-989 stop 9 give twenty plays
// in category 1, and 990-1000 stop 5 gives twenty-five in category 2.
INSTANTIATE_TEST_SUITE_P(
    Bands, RouletteStop,
    ::testing::Values(StopCase{1, 4, 10, 0}, StopCase{199, 4, 10, 0}, StopCase{200, 6, 10, 0},
                      StopCase{399, 6, 10, 0}, StopCase{400, 2, 10, 0}, StopCase{499, 2, 10, 0},
                      StopCase{500, 8, 10, 0}, StopCase{599, 8, 10, 0}, StopCase{600, 3, 10, 0},
                      StopCase{699, 3, 10, 0}, StopCase{700, 7, 10, 0}, StopCase{799, 7, 10, 0},
                      StopCase{800, 1, 20, 1}, StopCase{899, 1, 20, 1}, StopCase{900, 9, 20, 1},
                      StopCase{989, 9, 20, 1}, StopCase{990, 5, 25, 2}, StopCase{1000, 5, 25, 2}));

// A roll for each stop 1..9.
constexpr std::array<int, 10> kRollForStop{0, 800, 400, 600, 1, 990, 200, 700, 500, 900};

struct ApproachCase {
  int16_t stop;
  int d;
};
std::ostream& operator<<(std::ostream& out, const ApproachCase& c) {
  return out << "stop " << c.stop << " d " << c.d;
}

class RouletteApproach : public Roulette, public ::testing::WithParamInterface<ApproachCase> {};

TEST_P(RouletteApproach, LightEndsOnTheStopFromTheSideChosen) {
  const ApproachCase& c = GetParam();
  run(kRollForStop[static_cast<std::size_t>(c.stop)], c.d);
  h.at(start + 30000);
  const auto lights = lit();
  // The first light and at least two moves, so the last entries indexed below exist.
  ASSERT_GE(lights.size(), 3U);
  EXPECT_EQ(lights.front(), (std::pair<Time, int>{start, 4}));
  const int moves = static_cast<int>(lights.size()) - 1;
  EXPECT_GE(moves, 160);
  EXPECT_LE(moves, 175);
  // Each move goes to a neighbour, turning at the ends.
  for (std::size_t i = 1; i < lights.size(); ++i) {
    ASSERT_EQ(std::abs(lights[i].second - lights[i - 1].second), 1) << "move " << i;
  }
  const int target = c.stop - 1;
  EXPECT_EQ(lights.back().second, target);
  // Stop 3 with d 2 has target light 2 and comes down from light 3, and with d 1 it comes up from
  // light 1. The end stops have one neighbour each, and the middle stop always comes from below.
  int from = c.d == 1 ? target - 1 : target + 1;  // moving up, or moving down
  if (c.stop == 5) from = 3;                      // always up, after exactly 160 moves
  if (c.stop == 1) from = 1;
  if (c.stop == 9) from = 7;
  EXPECT_EQ(lights[lights.size() - 2].second, from);
  if (c.stop == 5) {
    EXPECT_EQ(moves, 160);
  }
  EXPECT_EQ(h.s().rouletteStepsLeft, 0);
  EXPECT_EQ(h.s().roulettePosition, target);
  EXPECT_FALSE(h.game.scheduler().enabled(TimerId::RouletteLightTimer));
}

std::vector<ApproachCase> allApproaches() {
  std::vector<ApproachCase> out;
  for (int16_t stop = 1; stop <= 9; ++stop) {
    for (const int d : {1, 2}) out.push_back({stop, d});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryStop, RouletteApproach, ::testing::ValuesIn(allApproaches()));

// Each side runs in its own fresh RouletteRun, so both counts start from a new harness and not the
// fixture's.
TEST_F(Roulette, BothApproachesToAnEndStopTakeTheSameNumberOfMoves) {
  for (const int16_t stop : {1, 9}) {
    std::array<std::size_t, 2> moves{};
    for (const int d : {1, 2}) {
      RouletteRun r;
      r.run(kRollForStop[static_cast<std::size_t>(stop)], d);
      r.h.at(r.start + 30000);
      moves[static_cast<std::size_t>(d - 1)] = r.lit().size() - 1;
    }
    EXPECT_EQ(moves[0], moves[1]) << "stop " << stop;
  }
}

TEST_F(Roulette, SlowsDownAtTheDrawnStepsLeft) {
  // Stop 7 from above takes 166 moves, with slowdowns drawn at 44 and 11. The first 166 − 44 = 122
  // moves take 20 ms each, the next 44 − 11 = 33 take 100 and the last 11 take 300, 9040 ms in
  // all. Lights 6 and 7 are both "10", so there is no rest.
  run(kRollForStop[7], 2, 44, 11);  // 166 moves, no tease
  h.at(start + 30000);
  const auto lights = lit();
  ASSERT_EQ(lights.size(), 167U);
  std::vector<Time> gaps;
  for (std::size_t i = 1; i < lights.size(); ++i) gaps.push_back(lights[i].first - lights[i - 1].first);
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    const Time expected = i < 122 ? 20 : (i < 155 ? 100 : 300);
    ASSERT_EQ(gaps[i], expected) << "move " << i + 1;
  }
  EXPECT_EQ(stopTime() - start, 122 * 20 + 33 * 100 + 11 * 300);
}

struct TeaseCase {
  int16_t stop;
  int d;
  int teaseRoll;
  Time lastGap;
};
std::ostream& operator<<(std::ostream& out, const TeaseCase& c) {
  return out << "stop " << c.stop << " d " << c.d << " tease roll " << c.teaseRoll;
}

class RouletteTease : public Roulette, public ::testing::WithParamInterface<TeaseCase> {};

// The last gap is the rest: 1500 when the light teases, 300 otherwise. The gap before it is always
// the slow pace of 300.
TEST_P(RouletteTease, LightRestsBeforeItsLastMove) {
  const TeaseCase& c = GetParam();
  run(kRollForStop[static_cast<std::size_t>(c.stop)], c.d, 40, 10, c.teaseRoll);
  h.at(start + 30000);
  const auto lights = lit();
  EXPECT_EQ(lights.back().first - lights[lights.size() - 2].first, c.lastGap);
  EXPECT_EQ(lights[lights.size() - 2].first - lights[lights.size() - 3].first, 300);
}

// Stop 2 with d 1 comes from light 0, a "20", and rests 1500; with d 2 it comes from light 2, a
// "10", and does not. Tease roll 1 rests even beside a "10" and roll 3 never does, while stop 9
// from above comes from light 7, a "10".
INSTANTIATE_TEST_SUITE_P(Approaches, RouletteTease,
                         ::testing::Values(
                             // The light's last rest before the stop is a "20" or the "JP" light.
                             TeaseCase{2, 1, 2, 1500}, TeaseCase{4, 2, 2, 1500}, TeaseCase{6, 1, 2, 1500},
                             TeaseCase{8, 2, 2, 1500},
                             // The other sides of the same stops.
                             TeaseCase{2, 2, 2, 300}, TeaseCase{4, 1, 2, 300}, TeaseCase{6, 2, 2, 300},
                             TeaseCase{8, 1, 2, 300},
                             // The third roll teases anywhere; its other values do not.
                             TeaseCase{3, 1, 1, 1500}, TeaseCase{5, 1, 1, 1500}, TeaseCase{3, 1, 3, 300},
                             TeaseCase{9, 2, 2, 300}));

// Stop 4 with d 2 comes down from light 4, the "JP" light, so the default tease roll 2 rests there
// for 1500 before the last move.
TEST_F(Roulette, FourthStopFromAboveRestsOnTheJackpotLight) {
  run(kRollForStop[4], 2, 44, 11, 2);
  h.at(start + 30000);
  const auto lights = lit();
  EXPECT_EQ(lights[lights.size() - 2].second, 4);
  EXPECT_EQ(lights.back().second, 3);
  EXPECT_EQ(lights.back().first - lights[lights.size() - 2].first, 1500);
}

// Everything settles at S + 2000, S being the time of the stop: the count shows 10, the lights and
// captions hide and the cards come back as backs. START follows at S + 4000.
TEST_F(Roulette, PaysTwoSecondsAfterTheStopAndGivesStartBackTwoSecondsLater) {
  run(1, 1);  // stop 4: ten bonus plays
  h.at(start + 30000);
  const Time S = stopTime();
  EXPECT_EQ(h.port.timesOf(Widget::BonusPlaysLeft, "visible", "1"), (std::vector<Time>{S + 2000}));
  EXPECT_EQ(h.port.changesOf(Widget::BonusPlaysLeft, "text", S).front().time, S + 2000);
  EXPECT_EQ(h.text(Widget::BonusPlaysLeft), "10");
  for (int i = 0; i < kRouletteLights; ++i) {
    EXPECT_EQ(h.port.timesOf(rouletteLight(i), "visible", "0"), (std::vector<Time>{S + 2000}));
    EXPECT_EQ(h.port.timesOf(rouletteCaption(i), "visible", "0"), (std::vector<Time>{S + 2000}));
  }
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(h.port.timesOf(cardSlot(slot), "visible", "1"), (std::vector<Time>{S + 2000}));
    EXPECT_EQ(h.slotPicture(slot), "back");
  }
  EXPECT_EQ(h.port.timesOf(Widget::StartButton, "enabled", "1"), (std::vector<Time>{S + 4000}));
  EXPECT_EQ(h.s().playsLeft, 1);
  EXPECT_EQ(h.s().kaedeBonusPending, 1);  // until the next START
}

// The fixture's run only finds S. A second run with the same rolls stops at the same time, and its
// START is refused at S + 3999, then taken at S + 4000, which clears kaedeBonusPending.
TEST_F(Roulette, StartDuringThePayoutIsRefused) {
  run(1, 1);
  h.at(start + 30000);
  const Time S = stopTime();
  RouletteRun again;
  again.run(1, 1);
  again.h.at(S + 3999);
  EXPECT_FALSE(again.h.game.clickStart());
  again.h.at(S + 4000);
  EXPECT_TRUE(again.h.game.clickStart());
  EXPECT_EQ(again.h.s().kaedeBonusPending, 0);
}

TEST_F(Roulette, JackpotPaysBonusPlaysOnlyAndLeavesTheProgressivePot) {
  run(990, 1, 44, 11, 2, kind::Tsubaki);  // rank 12 wins 1000 at rate 1
  h.at(start + 30000);
  // Stop 5 pays only its 25 bonus plays: the pot stays at 11000 and the game score holds only the
  // hand's 1000.
  EXPECT_EQ(h.s().bonusPlaysAwarded, 25);
  EXPECT_EQ(h.s().progressivePot, 11000);
  EXPECT_EQ(h.s().gameScore, 1000);
}

// A whole game: the ordinary play, its roulette and the ten bonus plays it wins.
TEST_F(Roulette, BonusPlaysCountDownFromTheAwardAndTheGameEndsAfterTheLast) {
  run(1, 1);
  h.at(start + 30000);
  ASSERT_TRUE(h.enabled(Widget::StartButton));
  Time t = h.now();
  // Bonus roll 1 gives the 楓 2 card, face 23 = 21 + selector 2. The count shown drops from 10 to
  // 1, playsLeft stays 1 and no box appears, and each next START comes at tally + 2500.
  for (int play = 1; play <= 10; ++play) {
    h.at(t);
    h.bonusStartRolls(1);
    h.dealRolls(roll::dealFor(kind::Heihachi), 0, roll::dealFor(kind::Shizuku));
    h.penaltyRoll();
    ASSERT_TRUE(h.game.clickStart()) << "bonus play " << play;
    EXPECT_EQ(h.text(Widget::BonusPlaysLeft), std::to_string(11 - play));
    EXPECT_TRUE(h.visible(Widget::BonusPlaysLeft));
    h.at(t + 1500);
    EXPECT_EQ(h.slotPicture(1), "face:23");
    const Time tally = h.holdAllAndChange();
    h.at(tally + 999);
    EXPECT_EQ(h.s().playsLeft, 1) << "bonus play " << play;
    EXPECT_TRUE(h.port.boxes.empty());
    h.at(tally + 1500);  // the post-play step's second tick
    EXPECT_EQ(h.s().playsLeft, 1);
    t = tally + 2500;
  }
  // The tenth play used up the allowance: the game ended.
  EXPECT_EQ(h.port.boxTexts(), (std::vector<std::string>{"おわりです"}));
  EXPECT_EQ(h.s().bonusPlaysLeft, 0);
  // One results write for the whole game.
  ASSERT_EQ(h.port.writes.size(), 1U);
  // A START after the end is an ordinary play again, with the bonus count hidden at 0.
  h.startRolls();
  h.at(t);
  ASSERT_TRUE(h.game.clickStart());
  EXPECT_FALSE(h.visible(Widget::BonusPlaysLeft));
  EXPECT_EQ(h.text(Widget::BonusPlaysLeft), "0");
  h.at(t + 1500);
  EXPECT_EQ(h.slotPicture(1), "face:0");
  EXPECT_EQ(h.slotPicture(2), "face:9");
}

// ---- bonus card of a bonus play ----

struct FaceCase {
  int16_t category;
  int roll;
  int16_t selector;
  int16_t value;
};
std::ostream& operator<<(std::ostream& out, const FaceCase& c) {
  return out << "category " << c.category << " roll " << c.roll;
}

class BonusCard : public ::testing::TestWithParam<FaceCase> {};

// The picture is face 21 + selector, so category 0 roll 86 gives selector 5, face 26 and value
// 500. In the table only selector 6 puts the charm in play, and only selector 7 sets ringState 2.
TEST_P(BonusCard, CategoryTableChoosesTheCard) {
  const FaceCase& c = GetParam();
  GameHarness h;
  h.setUpBonusRun(20, c.category);
  h.bonusStartRolls(c.roll);
  h.dealRolls(roll::dealFor(kind::Heihachi), 0, roll::dealFor(kind::Shizuku));
  h.startAndDeal(0);
  EXPECT_EQ(h.s().bonusFaceRoll, c.roll);
  EXPECT_EQ(h.s().bonusFaceSelector, c.selector);
  EXPECT_EQ(h.s().bonusFaceValue, c.value);
  EXPECT_EQ(h.s().charmInPlay, c.selector == 6 ? 1 : 0);
  EXPECT_EQ(h.s().ringState, c.selector == 7 ? 2 : 0);
  EXPECT_EQ(h.slotPicture(1), "face:" + std::to_string(21 + c.selector));
}

// Category 0 bands: 1-35 楓 2, 36-70 楓 5, 71-85 selector 4, 86-93 the 500 card, 94-98 selector 6
// and 99-100 selector 7. Categories 1 and 2 begin at selectors 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Tables, BonusCard,
    ::testing::Values(FaceCase{0, 1, 2, 2}, FaceCase{0, 35, 2, 2}, FaceCase{0, 36, 3, 5},
                      FaceCase{0, 70, 3, 5}, FaceCase{0, 71, 4, 50}, FaceCase{0, 85, 4, 50},
                      FaceCase{0, 86, 5, 500}, FaceCase{0, 93, 5, 500}, FaceCase{0, 94, 6, 50},
                      FaceCase{0, 98, 6, 50}, FaceCase{0, 99, 7, 50}, FaceCase{0, 100, 7, 50},
                      // After a "20" stop no 楓 2; after the "JP" stop no 楓 2 or 楓 5.
                      FaceCase{1, 1, 3, 5}, FaceCase{1, 40, 3, 5}, FaceCase{1, 41, 4, 50},
                      FaceCase{1, 80, 4, 50}, FaceCase{1, 81, 5, 500}, FaceCase{1, 90, 5, 500},
                      FaceCase{1, 91, 6, 50}, FaceCase{1, 95, 6, 50}, FaceCase{1, 96, 7, 50},
                      FaceCase{1, 100, 7, 50}, FaceCase{2, 1, 4, 50}, FaceCase{2, 30, 4, 50},
                      FaceCase{2, 31, 5, 500}, FaceCase{2, 60, 5, 500}, FaceCase{2, 61, 6, 50},
                      FaceCase{2, 85, 6, 50}, FaceCase{2, 86, 7, 50}, FaceCase{2, 100, 7, 50}));

TEST(BonusCard, RingPlayIsFollowedByTheFiveHundredCardAndTripleHeroines) {
  GameHarness h;
  // Roll 99 gives selector 7, face 28, the ring, and leaves ringState 1. The next play's own rolls
  // are overridden: the 500 card sits between 椿 and 千草, making TripleHeroines at 500, with
  // ringState back to 0 and the heroine chance started.
  h.setUpBonusRun(10, 0);
  Time tally = h.playBonus(0, 99, kind::Heihachi, kind::Shizuku);  // the ring
  EXPECT_EQ(h.s().slotFaces[1], 28);
  EXPECT_EQ(h.s().handRank, HandRank::RingBonus);
  EXPECT_EQ(h.s().ringState, 1);
  // The next play's own rolls would give the 楓 2 card, 平八 and 雫.
  tally = h.playBonus(tally + 3000, 1, kind::Heihachi, kind::Shizuku);
  EXPECT_EQ(h.s().bonusFaceSelector, 5);
  EXPECT_EQ(h.s().bonusFaceValue, 500);
  EXPECT_EQ(h.s().slotKinds, (std::array<CardKind, 3>{kind::Tsubaki, kind::Kaede, kind::Chigusa}));
  EXPECT_EQ(h.s().slotFaces, (std::array<FaceIndex, 3>{2, 26, 1}));
  EXPECT_EQ(h.s().handRank, HandRank::TripleHeroines);
  EXPECT_EQ(h.s().multiplier, 500);
  EXPECT_EQ(h.s().ringState, 0);
  EXPECT_EQ(h.s().heroineChanceActive, 1);
  // And the play after that is free of the ring again.
  h.bonusStartRolls(1);
  // Rolled from the 88..100 range because the previous play started the chance; faces 1, 23, 2
  // show the 楓 2 card back in the middle.
  h.roll(88, 100, 91);
  h.roll(88, 100, 88);
  h.roll(88, 100, 92);
  h.playKeeping(tally + 4000);
  EXPECT_EQ(h.s().slotFaces, (std::array<FaceIndex, 3>{1, 23, 2}));
}

TEST(KaedeBonus, StartsWheneverKaedeIsInTheMiddleWithYoshihiroBesideItOutsideBonusPlays) {
  struct Case {
    std::array<CardKind, 3> kinds;
    bool bonusRun;
    bool starts;
  };
  // 義弘, 楓, 平八 starts the bonus with 義弘 on the left. 楓, 義弘, 平八 does not, since 楓 is not in the
  // middle, and in a bonus run even 義弘 on both sides does not.
  const Case cases[] = {
      {{kind::Tsubaki, kind::Kaede, kind::Yoshihiro}, false, true},
      {{kind::Yoshihiro, kind::Kaede, kind::Heihachi}, false, true},
      {{kind::Kaede, kind::Yoshihiro, kind::Heihachi}, false, false},
      {{kind::Heihachi, kind::Kaede, kind::Shizuku}, false, false},
      {{kind::Yoshihiro, kind::Kaede, kind::Yoshihiro}, true, false},
  };
  for (const Case& c : cases) {
    GameHarness h;
    // The charm's memory steers every card; entries 0, 1, 2 in turn give the three kinds.
    h.ms().charmKinds = {c.kinds[0], c.kinds[1], c.kinds[2]};
    if (c.bonusRun) {
      h.setUpBonusRun(10, 0);
      h.bonusStartRolls(1);
    } else {
      h.startRolls();
    }
    for (int slot = 0; slot < 3; ++slot) {
      h.roll(0, 100, 50);
      // In a bonus run slot 1 takes no charm-entry roll, so the three kinds come from entries 0, 2
      // and then the next.
      if (!(c.bonusRun && slot == 1)) h.roll(0, 2, slot);
    }
    const Time tally = h.playKeeping(0);
    EXPECT_EQ(h.s().kaedeBonusPending, c.starts ? 1 : 0) << c.kinds[0] << c.kinds[1] << c.kinds[2];
    EXPECT_EQ(h.game.scheduler().enabled(TimerId::KaedeBannerTimer), c.starts);
    // The banner shows 500 after the tally only when the bonus starts.
    h.at(tally + 500);
    EXPECT_EQ(h.visible(Widget::KaedeBonusBanner), c.starts);
  }
}

}  // namespace
}  // namespace ayaboshi::testing
