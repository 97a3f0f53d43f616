// The end of a play and of a game: the post-play step, the allowance of plays, the payout
// limit, the game over with its final bonus window and record, the quit command, and what
// happens when the record cannot be written.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "results_file.h"

namespace ayaboshi::testing {
namespace {

// The title that every message box in these tests is checked against.
constexpr std::string_view kTitle = "綾星カードゲーム";

// Each test gets a fresh harness. tally and S hold the last play's tally time and its settlement,
// 500 later, and the tests count their waits from these.
class GameEnd : public ::testing::Test {
 protected:
  GameHarness h;
  Time tally = 0;
  Time S = 0;  // the settlement

  // A bonus play of an award of 10 with `left` bonus plays left after its START (1: the
  // last), 平八, 楓 2, 雫 by default: no hand, -100 × 2 points.
  void playBonus(int16_t leftAfterStart, CardKind left = kind::Heihachi, CardKind right = kind::Shizuku) {
    // bonusPlaysLeft is set one above leftAfterStart because the play's own START uses one. The
    // play runs to its tally, which playBonus returns, and a game ending here records -200.
    h.setUpBonusRun(10, 0);
    h.ms().bonusPlaysLeft = static_cast<int16_t>(leftAfterStart + 1);
    tally = h.playBonus(0, 1, left, right);
    S = tally + 500;
  }
};

// The game over falls 1000 after the settlement. At S + 999 nothing has changed. At S + 1000 the
// cards turn down, the end box shows, the B record of -200 is written, and the new game's state is
// already in place. Start stays disabled until S + 1500.
TEST_F(GameEnd, LastBonusPlayEndsTheGameAtThePostPlayStepsSecondTick) {
  playBonus(1);
  h.at(S + 999);
  EXPECT_EQ(h.s().playsLeft, 1);
  EXPECT_TRUE(h.port.boxes.empty());
  EXPECT_EQ(h.slotPicture(0), "face:5");
  h.at(S + 1000);
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(h.slotPicture(slot), "back");
  ASSERT_EQ(h.port.boxes.size(), 1U);
  EXPECT_EQ(h.port.boxes[0].text, "おわりです");
  EXPECT_EQ(h.port.boxes[0].title, kTitle);
  EXPECT_EQ(h.port.boxes[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(h.port.boxes[0].icon, MessageIcon::None);
  ASSERT_EQ(h.port.writes.size(), 1U);
  EXPECT_EQ(h.port.writes[0].contents, gameRecord(-200));
  // Reported for the history after the record: what the file got, and the game's own figures.
  ASSERT_EQ(h.port.games.size(), 1U);
  EXPECT_EQ(h.port.games[0].record.kind, 'B');
  EXPECT_EQ(h.port.games[0].record.value, -200);
  EXPECT_EQ(h.port.games[0].score, -200);
  EXPECT_EQ(h.port.games[0].finalBonus, 0);
  EXPECT_EQ(h.port.games[0].plays, 1);
  EXPECT_EQ(h.port.games[0].bonusPlays, 1);
  EXPECT_EQ(h.port.games[0].bestHand, HandRank::NoHand);  // no hand
  EXPECT_TRUE(h.game.screen().open(Window::FinalBonus));
  // A fresh game.
  EXPECT_EQ(h.s().playsLeft, 1);
  EXPECT_EQ(h.s().bonusPlaysLeft, 0);
  EXPECT_EQ(h.s().gameScore, 0);
  EXPECT_EQ(h.text(Widget::PlaysLeft), "1");
  EXPECT_EQ(h.text(Widget::GameScore), "0");
  h.at(S + 1499);
  EXPECT_FALSE(h.enabled(Widget::StartButton));
  h.at(S + 1500);
  EXPECT_TRUE(h.enabled(Widget::StartButton));
  EXPECT_EQ(h.port.boxes.size(), 1U);
}

// With another bonus play to go, no game over comes even 5000 after the settlement: no box, no
// record, and Start is enabled.
TEST_F(GameEnd, BonusPlayWithPlaysLeftKeepsTheAllowance) {
  playBonus(2);
  h.at(S + 5000);
  EXPECT_EQ(h.s().playsLeft, 1);
  EXPECT_TRUE(h.port.boxes.empty());
  EXPECT_TRUE(h.port.writes.empty());
  EXPECT_TRUE(h.enabled(Widget::StartButton));
}

// Fields are set just before the game over to see which it resets. Pots return to their starts,
// the repeat series and ring are cleared, the memory is forgotten, counts are zeroed and a record
// is pending. The two paid flags and the saved multiplier keep their values.
TEST_F(GameEnd, GameOverPutsTheGameBackToAFreshOne) {
  playBonus(1);
  h.ms().progressivePot = 77777;
  h.ms().bewitchedPot = -8888;
  h.ms().progressivePaidPending = 1;
  h.ms().bewitchedPaidPending = 1;
  h.ms().repeatRank = HandRank::SistersMatch;
  h.ms().savedMultiplier = 25;
  h.ms().ringState = 1;
  h.ms().charmKinds = {8, 0, 8};
  h.at(S + 1000);
  EXPECT_EQ(h.s().progressivePot, 10000);
  EXPECT_EQ(h.text(Widget::ProgressivePot), "10000");
  EXPECT_EQ(h.s().bewitchedPot, -1000);
  EXPECT_EQ(h.text(Widget::BewitchedPot), "-1000");
  EXPECT_EQ(h.s().progressivePaidPending, 1);  // left as they are
  EXPECT_EQ(h.s().bewitchedPaidPending, 1);
  EXPECT_EQ(h.s().repeatRank, HandRank::Unranked);
  EXPECT_EQ(h.s().savedMultiplier, 25);  // never reset by a game over
  EXPECT_EQ(h.s().ringState, 0);
  EXPECT_EQ(h.s().charmKinds[0], 999);
  EXPECT_EQ(h.s().finalBonusCounts, (std::array<int16_t, 3>{0, 0, 0}));
  EXPECT_EQ(h.s().gameRecordPending, 1);
}

TEST_F(GameEnd, GameOverStopsThePotGrowth) {
  // A last bonus play that wins: the pot grows for 3 s from the settlement, but the game over
  // at 1 s stops it and puts the pot back.
  playBonus(1, kind::Tsubaki, kind::Yoshihiro);
  h.at(S + 1000);
  // The pot timer is off from the game over, so at S + 5000 the pot still reads its reset 10000.
  EXPECT_FALSE(h.game.scheduler().enabled(TimerId::PotAnimationTimer));
  h.at(S + 5000);
  EXPECT_EQ(h.s().progressivePot, 10000);
}

// Counts of the three hands the final bonus pays for, in the window's order トリプルヒロインズ, 楓伝説,
// ミートパイ記念日, with the value shown for each and their total.
struct BonusCase {
  const char* name;
  std::array<int16_t, 3> counts;
  std::array<const char*, 3> shown;
  int32_t total;
};
std::ostream& operator<<(std::ostream& out, const BonusCase& c) { return out << c.name; }

class FinalBonus : public GameEnd, public ::testing::WithParamInterface<BonusCase> {};

// The total is written into the record at once but shown only 1200 after the window opens, when
// the reveal timer also stops. The game score widget already shows the fresh game's 0, so the
// bonus reaches only the record.
TEST_P(FinalBonus, PaysForTheCountedHandsOfTheGame) {
  const BonusCase& c = GetParam();
  playBonus(1);
  h.ms().finalBonusCounts = c.counts;
  h.at(S + 1000);
  ASSERT_TRUE(h.game.screen().exists(Window::FinalBonus));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(h.text(finalBonusValue(i)), c.shown[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(h.visible(finalBonusValue(i)));
  }
  EXPECT_EQ(h.text(Widget::FinalBonusTotal), std::to_string(c.total));
  EXPECT_FALSE(h.visible(Widget::FinalBonusTotal));
  ASSERT_EQ(h.port.writes.size(), 1U);
  EXPECT_EQ(h.port.writes[0].contents, gameRecord(-200 + c.total));
  EXPECT_EQ(h.text(Widget::GameScore), "0");  // the total goes only into the record
  EXPECT_EQ(h.s().finalBonusCounts, (std::array<int16_t, 3>{0, 0, 0}));
  h.at(S + 1000 + 1199);
  EXPECT_FALSE(h.visible(Widget::FinalBonusTotal));
  h.at(S + 1000 + 1200);
  EXPECT_TRUE(h.visible(Widget::FinalBonusTotal));
  EXPECT_FALSE(h.game.scheduler().enabled(TimerId::FinalBonusRevealTimer));
}

// A count of 1 pays 1000, 2 pays 10000, 3 pays 100000 and 6 pays 100000000, and 7 pays the same as
// 6. The total is the sum; for {1, 0, 2} it is 1000 + 0 + 10000 = 11000.
INSTANTIATE_TEST_SUITE_P(
    Counts, FinalBonus,
    ::testing::Values(BonusCase{"None", {0, 0, 0}, {"0", "0", "0"}, 0},
                      BonusCase{"OneHeroinesTwoPieDays", {1, 0, 2}, {"1000", "0", "10000"}, 11000},
                      BonusCase{"LegendThreeTimes", {0, 3, 0}, {"0", "100000", "0"}, 100000},
                      BonusCase{"SevenPaysLikeSix", {7, 0, 0}, {"100000000", "0", "0"}, 100000000},
                      BonusCase{"AllSix", {6, 6, 6}, {"100000000", "100000000", "100000000"}, 300000000}),
    [](const ::testing::TestParamInfo<BonusCase>& info) { return std::string(info.param.name); });

// Three bonus plays. 義弘 with ミートパイ gives ミートパイ記念日, and 椿 with 千草 gives トリプルヒロインズ. The ヒロインチャンス
// that follows deals 千草 (88) and 椿 (89) around the bonus 楓 for a second トリプルヒロインズ.
TEST_F(GameEnd, CountedHandsOfTheGameReachTheFinalBonus) {
  h.setUpBonusRun(10, 0);
  h.ms().bonusPlaysLeft = 4;  // three bonus plays to go
  // ミートパイ記念日, then トリプルヒロインズ twice (the ヒロインチャンス deals the second).
  Time E = h.playBonus(0, 1, kind::Yoshihiro, kind::MeatPie);
  E = h.playBonus(E + 3000, 1, kind::Tsubaki, kind::Chigusa);
  EXPECT_EQ(h.s().finalBonusCounts, (std::array<int16_t, 3>{1, 0, 1}));
  h.bonusStartRolls(1);
  h.roll(88, 100, 88);
  h.roll(88, 100, 88);
  h.roll(88, 100, 89);
  // After トリプルヒロインズ, Start returns only 4000 after the tally, so the third play begins at E +
  // 4000.
  E = h.playKeeping(E + 4000);
  EXPECT_EQ(h.s().handRank, HandRank::TripleHeroines);
  EXPECT_EQ(h.s().finalBonusCounts, (std::array<int16_t, 3>{2, 0, 1}));
  h.at(E + 500);
  // The score at the settlement is final. The record adds 10000 for two トリプルヒロインズ and 1000 for one
  // ミートパイ記念日, giving score + 11000.
  const int32_t score = h.s().gameScore;
  h.at(E + 4000);
  EXPECT_EQ(h.text(finalBonusValue(0)), "10000");
  EXPECT_EQ(h.text(finalBonusValue(1)), "0");
  EXPECT_EQ(h.text(finalBonusValue(2)), "1000");
  EXPECT_EQ(h.text(Widget::FinalBonusTotal), "11000");
  ASSERT_EQ(h.port.writes.size(), 1U);
  EXPECT_EQ(h.port.writes[0].contents, gameRecord(score + 11000));
}

// Until the 1200 reveal ends, the close button and the window's own close both report handled but
// leave the window open. After it, the click closes and destroys the window, and a further click
// finds none and returns false.
TEST_F(GameEnd, FinalBonusWindowRefusesToCloseWhileItReveals) {
  playBonus(1);
  const Time E = S + 1000;
  h.at(E);
  ASSERT_TRUE(h.game.screen().open(Window::FinalBonus));
  h.at(E + 1199);
  EXPECT_TRUE(h.game.clickFinalBonusClose());
  EXPECT_TRUE(h.game.closeFinalBonusWindow());
  EXPECT_TRUE(h.game.screen().open(Window::FinalBonus));
  h.at(E + 1200);
  EXPECT_TRUE(h.game.clickFinalBonusClose());
  EXPECT_FALSE(h.game.screen().open(Window::FinalBonus));
  EXPECT_FALSE(h.game.screen().exists(Window::FinalBonus));
  EXPECT_FALSE(h.game.clickFinalBonusClose());
}

TEST_F(GameEnd, NextPlayHidesTheFinalBonusWindowAndItsFirstDealClosesIt) {
  playBonus(1);
  // Start hides the window without destroying it. The reveal began at S + 1000 and ends at S +
  // 2200, so the deal tick at S + 2000 falls inside it and the one at S + 2500 after it.
  h.at(S + 1500);
  h.startRolls();
  ASSERT_TRUE(h.game.clickStart());
  EXPECT_TRUE(h.game.screen().exists(Window::FinalBonus));
  EXPECT_FALSE(h.game.screen().open(Window::FinalBonus));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(h.visible(finalBonusValue(i)));
  // The first deal tick comes while the window still reveals its values: refused.
  h.at(S + 2000);
  EXPECT_TRUE(h.game.screen().exists(Window::FinalBonus));
  h.at(S + 2500);
  EXPECT_FALSE(h.game.screen().exists(Window::FinalBonus));
}

// Once the first window is closed, a second game over builds a new one. Its reveal step is back at
// 0, the total is hidden, and the captions and zero values are shown as on first creation.
TEST_F(GameEnd, AFreshWindowIsCreatedForEachGameOver) {
  playBonus(1);
  h.at(S + 1000 + 1200);
  ASSERT_TRUE(h.game.clickFinalBonusClose());
  // The next game, shortened to its last bonus play.
  h.setUpBonusRun(10, 0);
  h.ms().bonusPlaysLeft = 2;
  const Time E = h.playBonus(h.now(), 1, kind::Heihachi, kind::Shizuku);
  h.at(E + 1500);
  ASSERT_TRUE(h.game.screen().open(Window::FinalBonus));
  EXPECT_FALSE(h.visible(Widget::FinalBonusTotal));
  EXPECT_EQ(h.game.revealStep(), 0);
  const std::vector<std::pair<Widget, std::string>> fixed{
      {Widget::FinalBonusTitle, "最終ボーナス"},
      {Widget::FinalTripleHeroinesCaption, "トリプルヒロインズ"},
      {Widget::FinalProgressiveCaption, "楓伝説"},
      {Widget::FinalPieDayCaption, "ミートパイ記念日"},
      {Widget::FinalEqualsSign, "＝"},
      {Widget::FinalBonusClose, "閉じる"}};
  for (const auto& [widget, text] : fixed) {
    EXPECT_EQ(h.text(widget), text);
    EXPECT_TRUE(h.visible(widget));
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(h.text(finalBonusValue(i)), "0");
  h.at(E + 1500 + 1200);
  EXPECT_TRUE(h.visible(Widget::FinalBonusTotal));
}

// ---- payout limit ----

struct LimitCase {
  // A score set at the settlement of a middle bonus play, and whether it must stop the game.
  int32_t score;
  bool stops;
};
std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.score; }

class PayoutLimit : public GameEnd, public ::testing::WithParamInterface<LimitCase> {};

// The check has happened by S + 1500. A score strictly above 1500000000 stops the game with two
// boxes and an A record in place of a B one, counting the bonus play (3). The state is then reset
// as at any game over. At exactly 1500000000 nothing happens and the score stays.
TEST_P(PayoutLimit, ScoreAboveOneAndAHalfThousandMillionStopsTheGame) {
  const LimitCase& c = GetParam();
  playBonus(8);  // the third bonus play of ten
  h.at(S);
  h.ms().gameScore = c.score;
  h.at(S + 1500);
  EXPECT_TRUE(h.enabled(Widget::StartButton));
  if (!c.stops) {
    EXPECT_TRUE(h.port.boxes.empty());
    EXPECT_TRUE(h.port.writes.empty());
    EXPECT_EQ(h.s().gameScore, c.score);
    return;
  }
  ASSERT_EQ(h.port.boxTexts(), (std::vector<std::string>{"打ち止め！", "おわりです"}));
  EXPECT_EQ(h.port.boxes[0].title, kTitle);
  EXPECT_EQ(h.port.boxes[0].buttons, MessageButtons::Ok);
  ASSERT_EQ(h.port.writes.size(), 1U);
  EXPECT_EQ(h.port.writes[0].contents, limitRecord(10, 8));
  EXPECT_EQ(h.port.writes[0].contents.substr(0, 8), "3\r\n\"A\"\r\n");
  // The history hears of the A record, not of a B one.
  ASSERT_EQ(h.port.games.size(), 1U);
  EXPECT_EQ(h.port.games[0].record.kind, 'A');
  EXPECT_EQ(h.port.games[0].record.value, 3);
  EXPECT_EQ(h.s().gameRecordPending, 1);
  EXPECT_EQ(h.s().gameScore, 0);
  EXPECT_EQ(h.s().bonusPlaysLeft, 0);
  EXPECT_EQ(h.s().playsLeft, 1);
  EXPECT_TRUE(h.game.screen().open(Window::FinalBonus));
}

// 1500000000 is the last score allowed, and 2147483647, the int32 maximum, still stops.
INSTANTIATE_TEST_SUITE_P(Scores, PayoutLimit,
                         ::testing::Values(LimitCase{1500000000, false}, LimitCase{1500000001, true},
                                           LimitCase{2147483647, true}));

// The same score set after the last bonus play only ends the game normally, and its B record
// carries the full 1600000000.
TEST_F(GameEnd, LimitIsNotTestedAfterTheLastBonusPlay) {
  playBonus(1);
  h.at(S);
  h.ms().gameScore = 1600000000;
  h.at(S + 2000);
  EXPECT_EQ(h.port.boxTexts(), (std::vector<std::string>{"おわりです"}));
  ASSERT_EQ(h.port.writes.size(), 1U);
  EXPECT_EQ(h.port.writes[0].contents, gameRecord(1600000000));
}

// After トリプルヒロインズ the next play is the ヒロインチャンス, and the limit is not applied: there is no box by
// tally + 4000 and Start is enabled.
TEST_F(GameEnd, LimitIsNotTestedInTheHeroineChance) {
  playBonus(5, kind::Tsubaki, kind::Chigusa);
  h.at(S);
  h.ms().gameScore = 1600000000;
  h.at(tally + 4000);
  EXPECT_TRUE(h.port.boxes.empty());
  EXPECT_TRUE(h.enabled(Widget::StartButton));
}

// The stop writes only the A record. The next game, cut short to its last bonus play, writes its B
// record of -200 as the second write, and the file then holds only that record.
TEST_F(GameEnd, GameStoppedAtTheLimitWritesNoGameRecordButTheNextGameDoes) {
  playBonus(8);
  h.at(S);
  h.ms().gameScore = 1600000000;
  h.at(S + 1500);
  ASSERT_EQ(h.port.writes.size(), 1U);
  h.setUpBonusRun(10, 0);
  h.ms().bonusPlaysLeft = 2;
  const Time E = h.playBonus(S + 2000, 1, kind::Heihachi, kind::Shizuku);
  h.at(E + 1500);
  ASSERT_EQ(h.port.writes.size(), 2U);
  EXPECT_EQ(h.port.writes[1].contents, gameRecord(-200));
  EXPECT_EQ(*h.port.file, gameRecord(-200));
}

// An ordinary play followed by a roulette. The score set at the settlement stops the game by tally
// + 30000, and this A record starts with 0 rather than a bonus play's count.
TEST(PayoutLimitAtThePayout, StopRightAfterTheRouletteWritesZero) {
  GameHarness h;
  h.startRolls();
  h.dealRolls(roll::dealFor(kind::Heihachi), 0, 0);
  h.penaltyRoll();
  // Each entry is a roll's range and the value it returns, queued in order after the penalty roll.
  for (const auto& [lo, hi, v] :
       std::vector<std::array<int, 3>>{{1, 1000, 1}, {1, 2, 1}, {40, 48, 44}, {10, 13, 11}, {1, 3, 2}}) {
    h.roll(lo, hi, v);
  }
  const Time tally = h.playKeeping(0);
  h.at(tally + 500);
  h.ms().gameScore = 1600000000;
  h.at(tally + 30000);
  EXPECT_EQ(h.port.boxTexts(), (std::vector<std::string>{"打ち止め！", "おわりです"}));
  ASSERT_EQ(h.port.writes.size(), 1U);
  EXPECT_EQ(h.port.writes[0].contents, limitRecord(10, 11));
  EXPECT_EQ(h.port.writes[0].contents.substr(0, 3), "0\r\n");
}

// ---- across games ----

TEST_F(GameEnd, TripleHeroinesAsTheLastPlayLeavesTheChanceForTheNextGame) {
  // The game over comes at S + 1000 but leaves the ヒロインチャンス active. Start therefore waits until
  // tally + 4000, and the new game's first deal draws from 88..100: 89 gives 椿, next to the fixed
  // 楓 and 義弘.
  playBonus(1, kind::Tsubaki, kind::Chigusa);
  h.at(S + 1000);
  ASSERT_EQ(h.port.boxTexts(), (std::vector<std::string>{"おわりです"}));
  EXPECT_EQ(h.s().heroineChanceActive, 1);
  h.at(tally + 3999);
  EXPECT_FALSE(h.enabled(Widget::StartButton));
  h.at(tally + 4000);
  h.startRolls();
  h.roll(88, 100, 89);  // 椿
  h.startAndDeal(tally + 4000);
  EXPECT_EQ(h.s().slotKinds, (std::array<CardKind, 3>{kind::Tsubaki, kind::Kaede, kind::Yoshihiro}));
}

// SistersMatch twice across a game over still has multiplier 1, because the game over clears the
// repeat rank.
TEST_F(GameEnd, RepeatSeriesStartsAgainInTheNextGame) {
  playBonus(1, kind::Tsubaki, kind::Yoshihiro);  // rank 12
  h.at(S + 1500);
  h.startRolls();
  h.dealRolls(roll::dealFor(kind::Tsubaki), 0, 0);  // rank 12 again, in the next game
  h.playKeeping(S + 1500);
  EXPECT_EQ(h.s().handRank, HandRank::SistersMatch);
  EXPECT_EQ(h.s().multiplier, 1);
}

// ---- the results file cannot be written ----

class WriteFailure : public GameEnd, public ::testing::WithParamInterface<WriteError> {};

// For each write error the end box comes first, then one error box naming kekka.txt whose text has
// bytes of 0x80 and up, so it is not plain ASCII. One attempt is made and no file is left. The
// next game starts and deals without further boxes.
TEST_P(WriteFailure, OneJapaneseMessageAndTheGameGoesOn) {
  h.port.failWith = GetParam();
  playBonus(1);
  h.at(S + 1500);
  ASSERT_EQ(h.port.boxes.size(), 2U);
  EXPECT_EQ(h.port.boxes[0].text, "おわりです");
  const auto& box = h.port.boxes[1];
  EXPECT_EQ(box.buttons, MessageButtons::Ok);
  EXPECT_EQ(box.title, kTitle);
  EXPECT_NE(box.text.find("kekka.txt"), std::string::npos);
  EXPECT_TRUE(std::any_of(box.text.begin(), box.text.end(),
                          [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }));
  EXPECT_EQ(h.port.writeAttempts, 1);
  EXPECT_FALSE(h.port.file.has_value());
  // The game goes on as after any game over.
  EXPECT_EQ(h.s().playsLeft, 1);
  EXPECT_TRUE(h.enabled(Widget::StartButton));
  h.startRolls();
  h.startAndDeal(S + 1500);
  EXPECT_EQ(h.slotPicture(1), "face:0");
  EXPECT_EQ(h.port.boxes.size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Errors, WriteFailure,
                         ::testing::Values(WriteError::PermissionDenied, WriteError::NoSpace,
                                           WriteError::NotAFile, WriteError::FolderGone, WriteError::Other));

// The message says where, why and what is lost; that the older record is still there only
// when there is one.
class WriteFailureMessage : public GameEnd, public ::testing::WithParamInterface<bool> {};

// The lost score is parsed from the message and must match the record that failed to write. The
// sentence saying the previous record remains appears only when a file existed, and that file is
// kept unchanged.
TEST_P(WriteFailureMessage, NamesThePathTheReasonAndTheScore) {
  const bool hadRecord = GetParam();
  if (hadRecord) h.port.file = gameRecord(777);
  h.port.failWith = WriteError::PermissionDenied;
  playBonus(1);
  h.at(S + 1500);
  ASSERT_EQ(h.port.boxes.size(), 2U);
  const std::string& text = h.port.boxes[1].text;
  EXPECT_EQ(h.port.boxes[1].icon, MessageIcon::Warning);
  EXPECT_NE(text.find("\n/home/player/kekka.txt\n"), std::string::npos) << text;
  EXPECT_NE(text.find("書き込む権限がありません"), std::string::npos) << text;
  const std::string lost = "記録できなかった得点：";
  const auto at = text.find(lost);
  ASSERT_NE(at, std::string::npos) << text;
  const int32_t score = std::stoi(text.substr(at + lost.size()));
  EXPECT_EQ(h.port.lastAttempt, gameRecord(score));
  EXPECT_EQ(text.find("前の記録はそのまま残っています。") != std::string::npos, hadRecord) << text;
  EXPECT_EQ(h.port.file.has_value(), hadRecord);
}

INSTANTIATE_TEST_SUITE_P(PreviousRecord, WriteFailureMessage, ::testing::Bool());

// A failed A record gives the limit box, one warning naming the bonus play count, then the end
// box, and only one write is tried.
TEST_F(GameEnd, LimitRecordThatCannotBeWrittenGivesOneMessageToo) {
  h.port.failWith = WriteError::NoSpace;
  playBonus(8);
  h.at(S);
  h.ms().gameScore = 1600000000;
  h.at(S + 1500);
  ASSERT_EQ(h.port.boxes.size(), 3U);
  EXPECT_EQ(h.port.boxes[0].text, "打ち止め！");
  EXPECT_EQ(h.port.boxes[1].icon, MessageIcon::Warning);
  // The third bonus play of ten is what the lost "A" record counts.
  EXPECT_NE(h.port.boxes[1].text.find("記録できなかった打ち止め：ボーナスプレイ 3 回目"), std::string::npos)
      << h.port.boxes[1].text;
  EXPECT_EQ(h.port.boxes[2].text, "おわりです");
  EXPECT_EQ(h.port.writeAttempts, 1);  // and no "B" record in its place
}

// ---- quit ----

// Everything the player or the game could observe: every state field, every widget, every timer.
std::vector<std::string> observe(const GameHarness& h) {
  // Fields, widgets and timers become strings in a fixed order, so two snapshots compare with ==.
  std::vector<std::string> out;
  forEachField(h.s(), [&](std::string_view name, const std::string& value) {
    out.push_back(std::string(name) + "=" + value);
  });
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    const auto& w = h.w(static_cast<Widget>(i));
    out.push_back(std::string(kWidgets[i].name) + " " + w.text + " " + std::to_string(w.visible) +
                  std::to_string(w.enabled) + std::to_string(w.value) + " " + pictureName(w.picture));
  }
  for (std::size_t i = 0; i < kTimerCount; ++i) {
    const auto id = static_cast<TimerId>(i);
    out.push_back(std::string(Game::kTimerTable[i].traceName) + " " +
                  std::to_string(h.game.scheduler().enabled(id)) + " " +
                  std::to_string(h.game.scheduler().interval(id)));
  }
  const auto due = h.game.scheduler().nextDue();
  // -1 stands for no timer due.
  out.push_back("next " + std::to_string(due.value_or(-1)));
  return out;
}

// twin gets the same inputs without the question, so comparing the two at 30000 shows the No left
// no trace in later play either. At 2700 the one-card redraw is still running.
TEST(Quit, AnsweredNoLeavesEverythingAsItWas) {
  GameHarness h;
  GameHarness twin;
  for (GameHarness* g : {&h, &twin}) {
    g->startRolls();
    g->dealRolls(roll::dealFor(kind::Tsubaki), 0, 0);
    g->startAndDeal(0);
    g->game.clickCard(1);
    ASSERT_TRUE(g->game.clickChange());
    g->at(2700);  // in the middle of the redraw
  }
  // The port answers message boxes from this queue in order, and this No goes to the quit
  // question.
  h.port.answers.push_back(MessageAnswer::No);
  const auto before = observe(h);
  EXPECT_TRUE(h.game.chooseQuit());
  ASSERT_EQ(h.port.boxes.size(), 1U);
  EXPECT_EQ(h.port.boxes[0].text, "終了しますか？");
  EXPECT_EQ(h.port.boxes[0].title, "終了確認");
  EXPECT_EQ(h.port.boxes[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(h.port.boxes[0].icon, MessageIcon::Warning);
  EXPECT_EQ(observe(h), before);
  EXPECT_FALSE(h.port.exited);
  // And the play goes on exactly as if nothing had been asked.
  h.at(30000);
  twin.at(30000);
  EXPECT_EQ(observe(h), observe(twin));
}

// Yes ends the program at once. Later clicks and quits return false, and running the clock to
// 100000 changes no widget, writes nothing and shows no box.
TEST(Quit, AnsweredYesEndsAtOnceWithoutARecord) {
  GameHarness h;
  h.startRolls();
  h.startAndDeal(0);
  h.port.answers.push_back(MessageAnswer::Yes);
  EXPECT_TRUE(h.game.chooseQuit());
  EXPECT_TRUE(h.port.exited);
  EXPECT_TRUE(h.game.ended());
  const auto after = observe(h);
  const auto changes = h.port.changes.size();
  EXPECT_FALSE(h.game.clickChange());
  EXPECT_FALSE(h.game.clickStart());
  EXPECT_FALSE(h.game.chooseQuit());
  h.at(100000);
  EXPECT_EQ(h.port.changes.size(), changes);
  EXPECT_EQ(h.port.writeAttempts, 0);
  EXPECT_EQ(h.port.boxes.size(), 1U);
}

// With no answer queued the port answers Yes, and the record written at the game over stays the
// only write.
TEST_F(GameEnd, QuitAfterAFinishedGameKeepsItsRecord) {
  playBonus(1);
  h.at(S + 1000 + 300);  // the final-bonus window is revealing
  ASSERT_EQ(h.port.writes.size(), 1U);
  EXPECT_TRUE(h.game.chooseQuit());  // Yes by default
  EXPECT_TRUE(h.port.exited);
  EXPECT_EQ(h.port.writes.size(), 1U);
  EXPECT_EQ(*h.port.file, gameRecord(-200));
}

// Closing the main window is not held back by the revealing final bonus window, unlike that
// window's own close.
TEST_F(GameEnd, ClosingTheMainWindowEndsTheProgramEvenWhileTheFinalBonusReveals) {
  playBonus(1);
  h.at(S + 1000 + 300);
  h.game.closeMainWindow();
  EXPECT_TRUE(h.port.exited);
  EXPECT_TRUE(h.game.ended());
  EXPECT_EQ(h.port.writes.size(), 1U);
}

}  // namespace
}  // namespace ayaboshi::testing
