// Ranking three cards: precedence among the hands that match at once, the ring and the charm,
// and every hand as it comes out of a played bonus play, with its text and base points.
#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "hand_table.h"

namespace ayaboshi::testing {
namespace {

// A card as the player sees it: a kind, or one of the 楓 cards with a value.
enum Card : int8_t {
  Kaede = kind::Kaede, Chigusa = kind::Chigusa, Tsubaki = kind::Tsubaki, Rio = kind::Rio, Nana = kind::Nana,
  Heihachi = kind::Heihachi, Shizuku = kind::Shizuku, Sanae = kind::Sanae, Kosuke = kind::Kosuke,
  Yoshihiro = kind::Yoshihiro, Sachie = kind::Sachie, Reina = kind::Reina, Boots = kind::Boots,
  Pigeon = kind::Pigeon, MeatPie = kind::MeatPie,
  Bonus = 100,  // a 楓 card with a value: kind 0
  Charm,        // kind 0, and the charm takes part
  Ring,         // recorded as kind 0, but the evaluator takes it out again
};

struct RankCase {
  std::vector<Card> cards;
  HandRank rank;
};
std::ostream& operator<<(std::ostream& out, const RankCase& c) {
  out << "cards";
  for (const Card card : c.cards) out << ' ' << static_cast<int>(card);
  return out;
}

class RankHand : public ::testing::TestWithParam<RankCase> {};

TEST_P(RankHand, SmallestMatchingRankWins) {
  const RankCase& c = GetParam();
  KindCounts counts{};
  bool ring = false;
  bool charm = false;
  for (const Card card : c.cards) {
    if (card == Ring) {
      ring = true;  // counted, then taken out by the evaluator: not in the counts here
    } else if (card == Bonus || card == Charm) {
      ++counts[kind::Kaede];
      charm = charm || card == Charm;
    } else {
      ++counts[static_cast<std::size_t>(card)];
    }
  }
  EXPECT_EQ(rankHand(counts, ring, charm), c.rank);
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, RankHand,
    ::testing::Values(
        // Ranks 36 and 37 match on the way to トリプルヒロインズ.
        RankCase{{Kaede, Tsubaki, Chigusa}, 1},
        // c0 = 3 is no pair.
        RankCase{{Kaede, Kaede, Kaede}, 2}, RankCase{{Bonus, Kaede, Kaede}, 2},
        // A pair of one of the two kinds still makes the two-kind hand.
        RankCase{{Kaede, Kaede, Yoshihiro}, 32}, RankCase{{Kaede, Yoshihiro, Yoshihiro}, 32},
        RankCase{{Chigusa, Chigusa, Kaede}, 36}, RankCase{{Tsubaki, Tsubaki, Kaede}, 37},
        RankCase{{Sachie, Sachie, Heihachi}, 39}, RankCase{{Rio, Nana, Nana}, 42},
        RankCase{{Sanae, Shizuku, Shizuku}, 43},
        RankCase{{Kaede, Kaede, Heihachi}, 45}, RankCase{{Kaede, Kaede, MeatPie}, 45},
        RankCase{{Yoshihiro, Yoshihiro, Heihachi}, 45},
        // Three of a kind other than 楓 is neither a pair nor a hand.
        RankCase{{Heihachi, Heihachi, Heihachi}, 46}, RankCase{{Kosuke, Kosuke, Kosuke}, 46},
        RankCase{{Chigusa, Chigusa, Chigusa}, 46}, RankCase{{Heihachi, Shizuku, Rio}, 46},
        // Three-card hands beat the two-kind hands inside them.
        RankCase{{Reina, Kaede, Yoshihiro}, 26}, RankCase{{Tsubaki, Yoshihiro, Kaede}, 12},
        RankCase{{Kaede, Shizuku, Nana}, 25}, RankCase{{Kaede, Chigusa, Kosuke}, 8},
        // The ring is never a 楓.
        RankCase{{Ring, Kaede, Kaede}, 22}, RankCase{{Ring, Kaede, Yoshihiro}, 27},
        RankCase{{Ring, Tsubaki, Tsubaki}, 18}, RankCase{{Ring, Chigusa, Chigusa}, 19},
        RankCase{{Ring, Tsubaki, Yoshihiro}, 17}, RankCase{{Ring, Chigusa, Yoshihiro}, 28},
        RankCase{{Ring, Chigusa, Kaede}, 29}, RankCase{{Ring, Heihachi, Shizuku}, 31},
        RankCase{{Ring, Heihachi, Heihachi}, 31}, RankCase{{Ring, Kaede, Tsubaki}, 31},
        // The charm is a 楓.
        RankCase{{Charm, Yoshihiro, Heihachi}, 24}, RankCase{{Charm, Kaede, Yoshihiro}, 30},
        RankCase{{Charm, Kaede, Kaede}, 2}, RankCase{{Charm, Heihachi, Shizuku}, 30},
        RankCase{{Charm, Chigusa, Tsubaki}, 1}, RankCase{{Charm, Yoshihiro, MeatPie}, 5}));

// Every hand dealt in a bonus play: the bonus card in the middle (楓 2, the charm or the
// ring), the left and right cards rolled.
struct PlayedCase {
  HandRank rank;
  int faceRoll;  // category 0: 1 the 楓 2 card, 94 the charm, 99 the ring
  CardKind left;
  CardKind right;
  const char* text;
  int32_t basePoints;  // after the evaluation; prizes and pots at their scripted values
};
std::ostream& operator<<(std::ostream& out, const PlayedCase& c) { return out << "rank " << c.rank; }

constexpr int kPlain = 1;
constexpr int kCharm = 94;
constexpr int kRing = 99;

class PlayedHand : public ::testing::TestWithParam<PlayedCase> {};

TEST_P(PlayedHand, ShowsItsTextAndPaysItsBasePoints) {
  const PlayedCase& c = GetParam();
  GameHarness h;
  h.setUpBonusRun(10, 0);
  // Prize rolls 1: ミートパイ記念日 8000, ハト楓 4000, トリプルヒロインズ 2000.
  h.bonusStartRolls(c.faceRoll);
  h.dealRolls(roll::dealFor(c.left), 0, roll::dealFor(c.right));
  h.penaltyRoll(100);  // no hand: -100
  h.playKeeping(0);
  EXPECT_EQ(h.s().handRank, c.rank);
  EXPECT_EQ(h.text(Widget::HandText), c.text);
  EXPECT_EQ(h.s().basePoints, c.basePoints);
  // The ring is taken out of the counts, and stays out until the next START.
  const int counted = std::accumulate(h.s().kindCounts.begin(), h.s().kindCounts.end(), 0);
  EXPECT_EQ(counted, c.faceRoll == kRing ? 2 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    EveryRank, PlayedHand,
    ::testing::Values(
        PlayedCase{1, kPlain, kind::Tsubaki, kind::Chigusa, "トリプルヒロインズ（楓＋椿＋千草）", 2000},
        PlayedCase{2, kPlain, kind::Kaede, kind::Kaede, "３楓", 4000},
        PlayedCase{5, kPlain, kind::Yoshihiro, kind::MeatPie, "ミートパイ記念日（楓＋ミートパイ＋義弘）", 8000},
        PlayedCase{6, kPlain, kind::Pigeon, kind::Boots, "楓伝説（楓＋ハト＋長靴）", 10000},
        PlayedCase{7, kPlain, kind::Pigeon, kind::Yoshihiro, "ハト楓（ハト＋楓＋義弘）", 4000},
        PlayedCase{8, kPlain, kind::Chigusa, kind::Kosuke, "仲間記念日（楓＋千草＋康介）", 3000},
        PlayedCase{9, kPlain, kind::MeatPie, kind::Tsubaki, "ミートパイ製作現場（ミートパイ＋楓＋椿）", 1000},
        PlayedCase{11, kPlain, kind::Chigusa, kind::Yoshihiro, "親友との三角関係（千草＋楓＋義弘）", 1000},
        PlayedCase{12, kPlain, kind::Tsubaki, kind::Yoshihiro, "姉妹勝負（椿＋義弘＋楓）", 1000},
        PlayedCase{15, kPlain, kind::Shizuku, kind::Tsubaki, "名前１文字伝説（楓＋雫＋椿）", 200},
        PlayedCase{17, kRing, kind::Yoshihiro, kind::Tsubaki, "大間違いの幸せにて（リング＋義弘＋椿）", 12000},
        PlayedCase{18, kRing, kind::Tsubaki, kind::Tsubaki, "椿リング（椿＋椿＋リング）", 50000},
        PlayedCase{19, kRing, kind::Chigusa, kind::Chigusa, "千草リング（千草＋千草＋リング）", 50000},
        PlayedCase{20, kPlain, kind::Chigusa, kind::Reina, "青嶺女子３人衆（楓＋千草＋玲奈）", 200},
        PlayedCase{21, kPlain, kind::Sanae, kind::Yoshihiro, "絵本（早苗＋楓＋義弘）", 200},
        PlayedCase{22, kRing, kind::Kaede, kind::Kaede, "楓リング（楓＋楓＋リング）", 100000},
        PlayedCase{23, kPlain, kind::Kosuke, kind::Yoshihiro, "青嶺大を目指して・・・（康介＋楓＋義弘）", 400},
        PlayedCase{24, kCharm, kind::Yoshihiro, kind::Heihachi, "星空の下で・・・（おまじない＋楓＋義弘）", 163000},
        PlayedCase{25, kPlain, kind::Shizuku, kind::Nana, "和み系３人衆（楓＋雫＋なな）", 200},
        PlayedCase{26, kPlain, kind::Yoshihiro, kind::Reina, "魔性に魅入られた男（義弘＋楓＋玲奈）", -1000},
        PlayedCase{27, kRing, kind::Kaede, kind::Yoshihiro, "Sweet ring(リング＋楓＋義弘）", 200000},
        PlayedCase{28, kRing, kind::Chigusa, kind::Yoshihiro, "誕生日の贈り物（リング＋千草＋義弘）", 165400},
        PlayedCase{29, kRing, kind::Chigusa, kind::Kaede, "継承されし指輪（リング＋千草＋楓）", 183000},
        PlayedCase{30, kCharm, kind::Heihachi, kind::Shizuku, "おまじない・・（おまじない）", 500},
        PlayedCase{31, kRing, kind::Heihachi, kind::Shizuku, "リングボーナス（リング）", 1000},
        PlayedCase{32, kPlain, kind::Yoshihiro, kind::Heihachi, "「義弘くん」（楓＋義弘）", 50},
        PlayedCase{36, kPlain, kind::Chigusa, kind::Heihachi, "親友アフターライバル（千草＋楓）", 30},
        PlayedCase{37, kPlain, kind::Tsubaki, kind::Heihachi, "水野姉妹（楓＋椿）", 30},
        PlayedCase{39, kPlain, kind::Sachie, kind::Heihachi, "人生の先輩（サチエ＋平八）", 20},
        PlayedCase{42, kPlain, kind::Rio, kind::Nana, "りおなな劇場（りお＋なな）", 20},
        PlayedCase{43, kPlain, kind::Sanae, kind::Shizuku, "ノリ看護婦（早苗＋雫）", 10},
        PlayedCase{45, kPlain, kind::Heihachi, kind::Heihachi, "ペアカード", 5},
        PlayedCase{46, kPlain, kind::Heihachi, kind::Shizuku, "役なし", -100}));

// Ordinary plays: 楓 and 義弘 are fixed, so the left card alone makes the hand.
struct OrdinaryCase {
  CardKind left;
  HandRank rank;
};
std::ostream& operator<<(std::ostream& out, const OrdinaryCase& c) { return out << "left " << c.left; }

class OrdinaryHand : public ::testing::TestWithParam<OrdinaryCase> {};

TEST_P(OrdinaryHand, LeftCardDecidesTheHand) {
  const OrdinaryCase& c = GetParam();
  GameHarness h;
  h.startRolls();
  h.dealRolls(roll::dealFor(c.left), 0, 0);
  h.playKeeping(0);
  EXPECT_EQ(h.s().handRank, c.rank);
  EXPECT_EQ(h.text(Widget::HandText), handRow(c.rank).text);
}

INSTANTIATE_TEST_SUITE_P(
    LeftCards, OrdinaryHand,
    ::testing::Values(OrdinaryCase{kind::Kaede, 32}, OrdinaryCase{kind::Chigusa, 11}, OrdinaryCase{kind::Tsubaki, 12},
                      OrdinaryCase{kind::Rio, 32}, OrdinaryCase{kind::Sanae, 21}, OrdinaryCase{kind::Kosuke, 23},
                      OrdinaryCase{kind::Yoshihiro, 32}, OrdinaryCase{kind::Reina, 26},
                      OrdinaryCase{kind::Pigeon, 7}, OrdinaryCase{kind::MeatPie, 5}));

TEST(HandText, StaysUntilTheNextStartEmptiesIt) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  h.bonusStartRolls(1);
  h.dealRolls(roll::dealFor(kind::Tsubaki), 0, roll::dealFor(kind::Yoshihiro));
  const Time tally = h.playKeeping(0);
  h.at(tally + 2999);
  EXPECT_EQ(h.text(Widget::HandText), "姉妹勝負（椿＋義弘＋楓）");
  EXPECT_EQ(h.s().handRank, 12);
  ASSERT_TRUE(h.game.clickStart());
  EXPECT_EQ(h.text(Widget::HandText), "");
  EXPECT_EQ(h.s().handRank, 12);  // the rank is kept until the next evaluation
}

}  // namespace
}  // namespace ayaboshi::testing
