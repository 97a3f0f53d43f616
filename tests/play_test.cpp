// One play on the virtual clock: the start-up screen, START and the deal, holding and
// changing cards, the tally and the pause on the result.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace ayaboshi::testing {
namespace {

// The caption a held slot shows; the tests compare a slot's caption with it when held and with the
// empty string when not.
constexpr std::string_view kHold = "[ＨＯＬＤ]";

// A fresh harness with no clicks and no time run: the counters, pots and prize labels have their
// start-up text, only START can be clicked, all three slots show the back, and no timer is armed.
TEST(StartUp, TheWindowOpensWithTheStartUpValues) {
  GameHarness h;
  EXPECT_EQ(h.text(Widget::PlaysLeft), "1");
  EXPECT_EQ(h.text(Widget::GameScore), "0");
  EXPECT_EQ(h.text(Widget::ProgressivePot), "10000");
  EXPECT_EQ(h.text(Widget::BewitchedPot), "-1000");
  for (const Widget prize : {Widget::PieDayPrize, Widget::PigeonPrize, Widget::TripleHeroinesPrize})
    EXPECT_EQ(h.text(prize), "");
  EXPECT_TRUE(h.enabled(Widget::StartButton));
  EXPECT_FALSE(h.enabled(Widget::ChangeButton));
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(h.slotPicture(slot), "back");
  EXPECT_EQ(h.picture(Widget::ProgressiveRate), "rate:0");
  for (const Widget hidden : {Widget::BonusPlaysLeft, Widget::PlayPoints, Widget::PointsCaption,
                              Widget::PointsMultiplier, Widget::PointsLine, Widget::HeroineChanceBanner,
                              Widget::ThreeCardChanceBanner, Widget::KaedeBonusBanner}) {
    EXPECT_FALSE(h.visible(hidden)) << widgetInfo(hidden).name;
  }
  EXPECT_EQ(h.s().handRank, HandRank::Unranked);
  EXPECT_EQ(h.s().charmKinds, (std::array<int16_t, 3>{999, 0, 0}));
  EXPECT_EQ(h.s().playsLeft, 1);
  EXPECT_EQ(h.s().gameScore, 0);
  EXPECT_EQ(h.s().gameRecordPending, 1);
  // Walks every timer id from 0 to kTimerCount - 1, naming each failure by its trace name from the
  // timer table.
  for (std::size_t i = 0; i < kTimerCount; ++i) {
    EXPECT_FALSE(h.game.scheduler().enabled(static_cast<TimerId>(i))) << Game::kTimerTable[i].traceName;
  }
  EXPECT_FALSE(h.game.screen().exists(Window::FinalBonus));
}

// Before the first START, Change reports it did nothing, card clicks leave every hold mark and
// caption empty, and closing the final bonus window reports nothing done.
TEST(StartUp, ClicksBeforeTheFirstStartChangeNothing) {
  GameHarness h;
  EXPECT_FALSE(h.game.clickChange());
  for (int slot = 0; slot < 3; ++slot) h.game.clickCard(slot);
  EXPECT_EQ(h.s().holdMarks, (std::array<int16_t, 4>{0, 0, 0, 0}));
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(h.text(holdCaption(slot)), "");
  EXPECT_FALSE(h.game.clickFinalBonusClose());
}

// Rolls traced through the bands of the pots and prizes tests: rate roll 71 falls in 71..90, rate
// 5 with picture 2; pie-day roll 46 gives 16000, pigeon roll 46 gives 2000, triple roll 91 gives
// 10000. A second START while locked returns false.
TEST(TypicalPlay, StartLocksItselfAndShowsTheRollsOfThePlay) {
  GameHarness h;
  h.at(1000);
  h.startRolls(/*rate=*/71, /*pie=*/46, /*pigeon=*/46, /*triple=*/91);
  ASSERT_TRUE(h.game.clickStart());
  EXPECT_FALSE(h.enabled(Widget::StartButton));
  EXPECT_FALSE(h.game.clickStart());
  EXPECT_EQ(h.picture(Widget::ProgressiveRate), "rate:2");
  EXPECT_EQ(h.text(Widget::PieDayPrize), "16000");
  EXPECT_EQ(h.text(Widget::PigeonPrize), "2000");
  EXPECT_EQ(h.text(Widget::TripleHeroinesPrize), "10000");
  EXPECT_EQ(h.text(Widget::HandText), "");
  EXPECT_EQ(h.s().goldFactor, 1);
  EXPECT_TRUE(h.game.scheduler().enabled(TimerId::DealTimer));
}

// START at 1000 deals the left card 500 ms later, then one card every 500 ms: 1500, 2000, 2500.
// Change is enabled once, at the third card, and the deal timer then stops.
TEST(TypicalPlay, DealsOneCardEvery500MsThenEnablesChange) {
  GameHarness h;
  h.startRolls();
  h.dealRolls(roll::dealFor(kind::Sachie), 50, 50);
  h.at(1000);
  ASSERT_TRUE(h.game.clickStart());

  h.at(1499);
  EXPECT_EQ(h.slotPicture(0), "back");
  EXPECT_FALSE(h.game.clickChange());
  h.at(1500);
  EXPECT_EQ(h.slotPicture(0), "face:10");
  EXPECT_EQ(h.slotPicture(1), "back");
  h.at(1999);
  EXPECT_EQ(h.slotPicture(1), "back");
  h.at(2000);
  EXPECT_EQ(h.slotPicture(1), "face:0");
  EXPECT_EQ(h.slotPicture(2), "back");
  h.at(2499);
  EXPECT_FALSE(h.enabled(Widget::ChangeButton));
  h.at(2500);
  EXPECT_EQ(h.slotPicture(2), "face:9");
  EXPECT_EQ(h.port.timesOf(Widget::ChangeButton, "enabled", "1"), (std::vector<Time>{2500}));
  EXPECT_FALSE(h.game.scheduler().enabled(TimerId::DealTimer));
  EXPECT_EQ(h.s().slotKinds, (std::array<CardKind, 3>{kind::Sachie, kind::Kaede, kind::Yoshihiro}));
  EXPECT_EQ(h.s().slotFaces, (std::array<FaceIndex, 3>{10, 0, 9}));
}

// START at 100 finishes the deal at 1600; with one card held, two are redrawn, the tally lands at
// 4001 and the settlement 500 ms later, at 4501. START is never re-enabled in that span.
TEST(TypicalPlay, StartStaysDisabledFromStartThroughThePlayUntilTheSettlement) {
  GameHarness h;
  h.startRolls();
  h.dealRolls(roll::dealFor(kind::Heihachi), 0, 0);
  h.roll(0, 100, roll::redrawFor(kind::Heihachi));  // the two redrawn cards
  h.roll(0, 100, 0);
  h.at(100);
  ASSERT_TRUE(h.game.clickStart());
  h.at(1600);
  h.game.clickCard(1);
  ASSERT_TRUE(h.game.clickChange());  // the tally comes at 1600 + 2 × 700 + 1000 + 1
  h.at(4001);
  EXPECT_EQ(h.text(Widget::HandText), "「義弘くん」（楓＋義弘）");
  h.at(4500);
  EXPECT_FALSE(h.visible(Widget::PlayPoints));
  EXPECT_TRUE(h.port.timesOf(Widget::StartButton, "enabled", "1").empty());
  EXPECT_TRUE(h.game.startLocked());
  h.at(4501);  // the settlement
  EXPECT_TRUE(h.visible(Widget::PlayPoints));
  EXPECT_FALSE(h.game.startLocked());
}

// After the deal nothing is scheduled until Change is clicked, so running the clock far ahead
// leaves the hand unranked and no timer due.
TEST(TypicalPlay, WaitingAfterTheDealWaitsForeverWithStartDisabled) {
  GameHarness h;
  h.startAndDeal(0);
  h.at(10'000'000);
  EXPECT_FALSE(h.enabled(Widget::StartButton));
  EXPECT_TRUE(h.enabled(Widget::ChangeButton));
  EXPECT_EQ(h.s().handRank, HandRank::Unranked);
  EXPECT_EQ(h.text(Widget::HandText), "");
  EXPECT_FALSE(h.game.scheduler().nextDue().has_value());
}

// Without bonus features after the tally: a bonus play with bonus plays still to come, two
// cards held (the table of a typical play, times from Change).
TEST(TypicalPlay, TimelineFromChangeToStartWithoutBonusFeatures) {
  // A bonus run with the 楓 2 card as its special card; left and middle held, so only the right
  // card turns down and comes back.
  GameHarness h;
  h.setUpBonusRun(10, 0);
  h.bonusStartRolls(/*faceRoll=*/1);  // the 楓 2 card
  h.dealRolls(roll::dealFor(kind::Tsubaki), 0, roll::dealFor(kind::Heihachi));
  h.roll(0, 100, roll::redrawFor(kind::Yoshihiro));  // the redrawn right card
  h.penaltyRoll();
  h.startAndDeal(0);
  h.game.clickCard(0);
  h.game.clickCard(1);
  // Measured from Change: right card down at +500 and back at +1200, tally at +1201, points at
  // +1701, captions and cards cleared at +2701, START at +3201, and the end-of-pause timer
  // stopping at +3701.
  const Time T = 2000;
  h.at(T);
  ASSERT_TRUE(h.game.clickChange());

  h.at(T + 499);
  EXPECT_EQ(h.slotPicture(2), "face:5");
  h.at(T + 500);
  EXPECT_EQ(h.slotPicture(2), "back");
  h.at(T + 1199);
  EXPECT_EQ(h.slotPicture(2), "back");
  h.at(T + 1200);
  EXPECT_EQ(h.slotPicture(2), "face:9");
  EXPECT_EQ(h.text(Widget::HandText), "");
  h.at(T + 1201);
  EXPECT_EQ(h.text(Widget::HandText), "姉妹勝負（椿＋義弘＋楓）");
  EXPECT_EQ(h.s().handRank, HandRank::SistersMatch);
  h.at(T + 1700);
  EXPECT_FALSE(h.visible(Widget::PlayPoints));
  h.at(T + 1701);
  EXPECT_TRUE(h.visible(Widget::PlayPoints));
  EXPECT_EQ(h.text(Widget::PlayPoints), "2000");  // 1000 × the 楓 2 card
  EXPECT_EQ(h.text(Widget::GameScore), "2000");
  h.at(T + 2700);
  EXPECT_EQ(h.text(holdCaption(0)), kHold);
  EXPECT_EQ(h.slotPicture(0), "face:2");
  h.at(T + 2701);
  EXPECT_EQ(h.text(holdCaption(0)), "");
  EXPECT_EQ(h.text(holdCaption(1)), "");
  EXPECT_EQ(h.s().holdMarks, (std::array<int16_t, 4>{0, 0, 0, 0}));
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(h.slotPicture(slot), "back");
  h.at(T + 3200);
  EXPECT_FALSE(h.enabled(Widget::StartButton));
  h.at(T + 3201);
  EXPECT_TRUE(h.enabled(Widget::StartButton));
  EXPECT_TRUE(h.game.scheduler().enabled(TimerId::EndOfPauseTimer));
  h.at(T + 3701);
  EXPECT_FALSE(h.game.scheduler().enabled(TimerId::EndOfPauseTimer));
  EXPECT_EQ(h.s().playsLeft, 1);
}

// Both steps fall on fixed offsets from the tally: the turn-down at +1500 and the end-of-pause at
// +2500, when the pause has counted one tick.
TEST(TypicalPlay, ResultPauseTurnsTheCardsDownTwoAndAHalfSecondsAfterTheTally) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  h.bonusStartRolls(1);
  h.dealRolls(roll::dealFor(kind::Heihachi), 0, roll::dealFor(kind::Shizuku));  // no hand
  const Time tally = h.playKeeping(0);
  // The post-play step turns them down first (1500 ms after the tally); the pause's own
  // turn-down finds them so and only stops its timer.
  h.at(tally + 1499);
  EXPECT_NE(h.slotPicture(1), "back");
  h.at(tally + 1500);
  EXPECT_EQ(h.slotPicture(1), "back");
  h.at(tally + 2499);
  EXPECT_TRUE(h.game.scheduler().enabled(TimerId::EndOfPauseTimer));
  h.at(tally + 2500);
  EXPECT_FALSE(h.game.scheduler().enabled(TimerId::EndOfPauseTimer));
  EXPECT_EQ(h.s().resultPauseTicks, 1);
}

// One hold pattern and the times, measured from Change, at which each slot's picture turns and the
// hand text first appears.
struct HoldCase {
  const char* name;
  std::array<bool, 3> held;
  std::vector<Time> backAt;    // per slot, from Change; 0 = never turned
  std::vector<Time> redrawAt;  // per slot, from Change; 0 = never redrawn
  Time tallyAt;
};
std::ostream& operator<<(std::ostream& out, const HoldCase& c) { return out << c.name; }

class ChangeTiming : public ::testing::TestWithParam<HoldCase> {};

// For each slot the picture changes after Change are collected: an unheld slot must show exactly
// two, first the back and then a face; a held slot must show none.
TEST_P(ChangeTiming, UnheldCardsTurnDownThenComeBackInTurn) {
  const HoldCase& c = GetParam();
  GameHarness h;
  h.startAndDeal(0);
  for (int slot = 0; slot < 3; ++slot) {
    if (c.held[static_cast<std::size_t>(slot)]) h.game.clickCard(slot);
  }
  const Time T = 1700;
  h.at(T);
  ASSERT_TRUE(h.game.clickChange());
  h.at(T + c.tallyAt - 1);
  EXPECT_EQ(h.text(Widget::HandText), "");
  h.at(T + c.tallyAt);
  EXPECT_NE(h.text(Widget::HandText), "");
  // The first hand-text change after Change must fall exactly at the expected tally time, not
  // merely by then.
  EXPECT_EQ(h.port.changesOf(Widget::HandText, "text", T).front().time, T + c.tallyAt);

  int unheld = 0;
  for (int slot = 0; slot < 3; ++slot) {
    std::vector<std::pair<Time, bool>> seen;  // (time from Change, turned to the back)
    for (const auto& change : h.port.changesOf(cardSlot(slot), "picture", T)) {
      seen.emplace_back(change.time - T, change.value == "back");
    }
    std::vector<std::pair<Time, bool>> expected;
    if (c.backAt[static_cast<std::size_t>(slot)] != 0) {
      ++unheld;
      expected = {{c.backAt[static_cast<std::size_t>(slot)], true},
                  {c.redrawAt[static_cast<std::size_t>(slot)], false}};
    }
    EXPECT_EQ(seen, expected) << "slot " << slot;
  }
  // The game's own count of cards to change must equal the number of slots the case expects to
  // turn.
  EXPECT_EQ(h.s().cardsToChange, unheld);
}

// With n unheld cards they turn down 500 ms apart from +500; the first comes back at 500 + 700 × n
// and the rest 500 ms apart, and the tally follows 1 ms after the last. For n = 2: down at 500 and
// 1000, back at 1900 and 2400, tally at 2401. With all held the tally comes 1 ms after Change.
INSTANTIATE_TEST_SUITE_P(
    Holds, ChangeTiming,
    ::testing::Values(HoldCase{"NoHolds", {false, false, false}, {500, 1000, 1500}, {2600, 3100, 3600}, 3601},
                      HoldCase{"LeftAndRightHeld", {true, false, true}, {0, 500, 0}, {0, 1200, 0}, 1201},
                      HoldCase{"MiddleHeld", {false, true, false}, {500, 0, 1000}, {1900, 0, 2400}, 2401},
                      HoldCase{"LeftHeld", {true, false, false}, {0, 500, 1000}, {0, 1900, 2400}, 2401},
                      HoldCase{"LeftAndMiddleHeld", {true, true, false}, {0, 0, 500}, {0, 0, 1200}, 1201},
                      HoldCase{"MiddleAndRightHeld", {false, true, true}, {500, 0, 0}, {1200, 0, 0}, 1201},
                      HoldCase{"AllHeld", {true, true, true}, {0, 0, 0}, {0, 0, 0}, 1}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

// A mark set on a slot still showing its back is kept through the deal and counts at Change,
// leaving two cards to change.
TEST(Holding, AMarkSetBeforeItsCardIsDealtCountsAtChange) {
  GameHarness h;
  h.at(0);
  ASSERT_TRUE(h.game.clickStart());
  h.at(500);  // only the left card is dealt
  EXPECT_EQ(h.slotPicture(2), "back");
  h.game.clickCard(2);
  EXPECT_EQ(h.s().holdMarks[2], 1);
  EXPECT_EQ(h.text(holdCaption(2)), kHold);
  h.at(1500);
  EXPECT_EQ(h.text(holdCaption(2)), kHold);
  ASSERT_TRUE(h.game.clickChange());
  EXPECT_EQ(h.s().cardsToChange, 2);
  h.at(5000);
  // Counting from 1501 leaves out the right card's own deal at 1500; the held right card then
  // never turns, while the left card turns down and comes back.
  EXPECT_EQ(h.port.changesOf(cardSlot(2), "picture", 1501).size(), 0U);
  EXPECT_EQ(h.port.changesOf(cardSlot(0), "picture", 1501).size(), 2U);
}

// A click before the first card is dealt sets no mark, and after Change holding is switched off,
// so later clicks leave the marks as Change found them.
TEST(Holding, ClicksBeforeTheFirstDealAndAfterChangeAreIgnored) {
  GameHarness h;
  h.at(0);
  ASSERT_TRUE(h.game.clickStart());
  h.at(499);
  h.game.clickCard(0);
  EXPECT_EQ(h.s().holdMarks[0], 0);
  EXPECT_EQ(h.text(holdCaption(0)), "");
  EXPECT_EQ(h.s().clickedSlot, 0);

  h.at(1500);
  h.game.clickCard(1);
  ASSERT_TRUE(h.game.clickChange());
  EXPECT_EQ(h.s().holdEnabled, 0);
  h.at(1510);
  h.game.clickCard(0);
  h.game.clickCard(1);
  EXPECT_EQ(h.s().holdMarks, (std::array<int16_t, 4>{0, 1, 0, 0}));
  EXPECT_EQ(h.text(holdCaption(0)), "");
  EXPECT_EQ(h.text(holdCaption(1)), kHold);
  EXPECT_EQ(h.s().clickedSlot, 1);
}

// Each click toggles the mark: two clicks clear it, a third sets it and a fourth clears it, so
// Change redraws all three and starts with the left slot.
TEST(Holding, ClickingACardTwiceLeavesItUnheld) {
  GameHarness h;
  h.startAndDeal(0);
  h.game.clickCard(1);
  h.game.clickCard(1);
  EXPECT_EQ(h.s().holdMarks[1], 0);
  EXPECT_EQ(h.text(holdCaption(1)), "");
  h.game.clickCard(1);
  EXPECT_EQ(h.text(holdCaption(1)), kHold);
  h.game.clickCard(1);
  ASSERT_TRUE(h.game.clickChange());
  EXPECT_EQ(h.s().cardsToChange, 3);
  EXPECT_EQ(h.s().firstUnheldSlot, 0);
}

// Change is disabled at its first click and stays so for the rest of the play, even after every
// timer has run.
TEST(Holding, ChangeWorksOncePerPlay) {
  GameHarness h;
  h.startAndDeal(0);
  ASSERT_TRUE(h.game.clickChange());
  EXPECT_FALSE(h.enabled(Widget::ChangeButton));
  EXPECT_FALSE(h.game.clickChange());
  h.at(20000);
  EXPECT_FALSE(h.enabled(Widget::ChangeButton));
}

// With two cards held the tally comes 1201 ms after Change; the marks and captions last until 1500
// ms after the tally and clear together.
TEST(Holding, MarksLastUntilTheResultPauseClearsThem) {
  GameHarness h;
  h.startAndDeal(0);
  h.game.clickCard(0);
  h.game.clickCard(2);
  ASSERT_TRUE(h.game.clickChange());
  const Time tally = 1500 + 1201;
  h.at(tally + 1499);
  EXPECT_EQ(h.s().holdMarks, (std::array<int16_t, 4>{1, 0, 1, 0}));
  EXPECT_EQ(h.text(holdCaption(2)), kHold);
  h.at(tally + 1500);
  EXPECT_EQ(h.s().holdMarks, (std::array<int16_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(h.text(holdCaption(0)), "");
  EXPECT_EQ(h.text(holdCaption(2)), "");
}

TEST(Tally, CountsTheKindsOfTheFinalCards) {
  GameHarness h;
  h.startRolls();
  h.dealRolls(roll::dealFor(kind::Kaede), 0, 0);
  h.playKeeping(0);
  // Zero-initialised, so every kind not set here must count zero.
  std::array<int16_t, kKindCount> expected{};
  expected[kind::Kaede] = 2;
  expected[kind::Yoshihiro] = 1;
  EXPECT_EQ(h.s().kindCounts, expected);
  EXPECT_EQ(h.s().handRank, HandRank::YoshihiroKun);
  // START clears the counters for the next play (after the roulette has given START back).
  h.at(30000);
  ASSERT_TRUE(h.game.clickStart());
  EXPECT_EQ(h.s().kindCounts, (std::array<int16_t, kKindCount>{}));
}

}  // namespace
}  // namespace ayaboshi::testing
