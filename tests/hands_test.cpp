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
  Kaede = kind::Kaede,
  Chigusa = kind::Chigusa,
  Tsubaki = kind::Tsubaki,
  Rio = kind::Rio,
  Nana = kind::Nana,
  Heihachi = kind::Heihachi,
  Shizuku = kind::Shizuku,
  Sanae = kind::Sanae,
  Kosuke = kind::Kosuke,
  Yoshihiro = kind::Yoshihiro,
  Sachie = kind::Sachie,
  Reina = kind::Reina,
  Boots = kind::Boots,
  Pigeon = kind::Pigeon,
  MeatPie = kind::MeatPie,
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

INSTANTIATE_TEST_SUITE_P(Precedence, RankHand,
                         ::testing::Values(
                             // Ranks 36 and 37 match on the way to トリプルヒロインズ.
                             RankCase{{Kaede, Tsubaki, Chigusa}, HandRank::TripleHeroines},
                             // c0 = 3 is no pair.
                             RankCase{{Kaede, Kaede, Kaede}, HandRank::ThreeKaede},
                             RankCase{{Bonus, Kaede, Kaede}, HandRank::ThreeKaede},
                             // A pair of one of the two kinds still makes the two-kind hand.
                             RankCase{{Kaede, Kaede, Yoshihiro}, HandRank::YoshihiroKun},
                             RankCase{{Kaede, Yoshihiro, Yoshihiro}, HandRank::YoshihiroKun},
                             RankCase{{Chigusa, Chigusa, Kaede}, HandRank::FriendAfterRival},
                             RankCase{{Tsubaki, Tsubaki, Kaede}, HandRank::MizunoSisters},
                             RankCase{{Sachie, Sachie, Heihachi}, HandRank::SeniorsInLife},
                             RankCase{{Rio, Nana, Nana}, HandRank::RioNanaTheatre},
                             RankCase{{Sanae, Shizuku, Shizuku}, HandRank::NoriNurse},
                             RankCase{{Kaede, Kaede, Heihachi}, HandRank::Pair},
                             RankCase{{Kaede, Kaede, MeatPie}, HandRank::Pair},
                             RankCase{{Yoshihiro, Yoshihiro, Heihachi}, HandRank::Pair},
                             // Three of a kind other than 楓 is neither a pair nor a hand.
                             RankCase{{Heihachi, Heihachi, Heihachi}, HandRank::NoHand},
                             RankCase{{Kosuke, Kosuke, Kosuke}, HandRank::NoHand},
                             RankCase{{Chigusa, Chigusa, Chigusa}, HandRank::NoHand},
                             RankCase{{Heihachi, Shizuku, Rio}, HandRank::NoHand},
                             // Three-card hands beat the two-kind hands inside them.
                             RankCase{{Reina, Kaede, Yoshihiro}, HandRank::BewitchedMan},
                             RankCase{{Tsubaki, Yoshihiro, Kaede}, HandRank::SistersMatch},
                             RankCase{{Kaede, Shizuku, Nana}, HandRank::SoothingTrio},
                             RankCase{{Kaede, Chigusa, Kosuke}, HandRank::FriendsDay},
                             // The ring is never a 楓.
                             RankCase{{Ring, Kaede, Kaede}, HandRank::KaedeRing},
                             RankCase{{Ring, Kaede, Yoshihiro}, HandRank::SweetRing},
                             RankCase{{Ring, Tsubaki, Tsubaki}, HandRank::TsubakiRing},
                             RankCase{{Ring, Chigusa, Chigusa}, HandRank::ChigusaRing},
                             RankCase{{Ring, Tsubaki, Yoshihiro}, HandRank::HappyMistake},
                             RankCase{{Ring, Chigusa, Yoshihiro}, HandRank::BirthdayPresent},
                             RankCase{{Ring, Chigusa, Kaede}, HandRank::InheritedRing},
                             RankCase{{Ring, Heihachi, Shizuku}, HandRank::RingBonus},
                             RankCase{{Ring, Heihachi, Heihachi}, HandRank::RingBonus},
                             RankCase{{Ring, Kaede, Tsubaki}, HandRank::RingBonus},
                             // The charm is a 楓.
                             RankCase{{Charm, Yoshihiro, Heihachi}, HandRank::UnderTheStars},
                             RankCase{{Charm, Kaede, Yoshihiro}, HandRank::Charm},
                             RankCase{{Charm, Kaede, Kaede}, HandRank::ThreeKaede},
                             RankCase{{Charm, Heihachi, Shizuku}, HandRank::Charm},
                             RankCase{{Charm, Chigusa, Tsubaki}, HandRank::TripleHeroines},
                             RankCase{{Charm, Yoshihiro, MeatPie}, HandRank::PieDay}));

// rankHand looks hands up in a table made at its first call, passing over the rows that name a
// kind the cards lack: every hand of up to three cards, and every hand with the ring taken
// out (a count of -1 where there was no 楓), ranks as trying every row in order ranks it.
TEST(RankHand, EveryHandRanksAsTheRowsTriedInOrder) {
  constexpr int kNoCard = kKindCount;
  for (const bool ring : {false, true}) {
    for (const bool charm : {false, true}) {
      for (int a = 0; a <= kNoCard; ++a) {
        for (int b = a; b <= kNoCard; ++b) {
          for (int c = b; c <= kNoCard; ++c) {
            KindCounts counts{};
            for (const int k : {a, b, c})
              if (k != kNoCard) ++counts[static_cast<std::size_t>(k)];
            for (const bool ringTakenOut : {false, true}) {
              if (ringTakenOut) --counts[kind::Kaede];
              ASSERT_EQ(rankHand(counts, ring, charm), searchHand(counts, ring, charm))
                  << "cards " << a << ' ' << b << ' ' << c << (ringTakenOut ? ", ring taken out" : "")
                  << ", ring " << ring << ", charm " << charm;
            }
          }
        }
      }
    }
  }
}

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
std::ostream& operator<<(std::ostream& out, const PlayedCase& c) {
  return out << "rank " << rankNumber(c.rank);
}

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
        PlayedCase{HandRank::TripleHeroines, kPlain, kind::Tsubaki, kind::Chigusa,
                   "トリプルヒロインズ（楓＋椿＋千草）", 2000},
        PlayedCase{HandRank::ThreeKaede, kPlain, kind::Kaede, kind::Kaede, "３楓", 4000},
        PlayedCase{HandRank::PieDay, kPlain, kind::Yoshihiro, kind::MeatPie,
                   "ミートパイ記念日（楓＋ミートパイ＋義弘）", 8000},
        PlayedCase{HandRank::KaedeLegend, kPlain, kind::Pigeon, kind::Boots, "楓伝説（楓＋ハト＋長靴）",
                   10000},
        PlayedCase{HandRank::PigeonKaede, kPlain, kind::Pigeon, kind::Yoshihiro, "ハト楓（ハト＋楓＋義弘）",
                   4000},
        PlayedCase{HandRank::FriendsDay, kPlain, kind::Chigusa, kind::Kosuke, "仲間記念日（楓＋千草＋康介）",
                   3000},
        PlayedCase{HandRank::PieKitchen, kPlain, kind::MeatPie, kind::Tsubaki,
                   "ミートパイ製作現場（ミートパイ＋楓＋椿）", 1000},
        PlayedCase{HandRank::BestFriendTriangle, kPlain, kind::Chigusa, kind::Yoshihiro,
                   "親友との三角関係（千草＋楓＋義弘）", 1000},
        PlayedCase{HandRank::SistersMatch, kPlain, kind::Tsubaki, kind::Yoshihiro, "姉妹勝負（椿＋義弘＋楓）",
                   1000},
        PlayedCase{HandRank::OneLetterNames, kPlain, kind::Shizuku, kind::Tsubaki,
                   "名前１文字伝説（楓＋雫＋椿）", 200},
        PlayedCase{HandRank::HappyMistake, kRing, kind::Yoshihiro, kind::Tsubaki,
                   "大間違いの幸せにて（リング＋義弘＋椿）", 12000},
        PlayedCase{HandRank::TsubakiRing, kRing, kind::Tsubaki, kind::Tsubaki, "椿リング（椿＋椿＋リング）",
                   50000},
        PlayedCase{HandRank::ChigusaRing, kRing, kind::Chigusa, kind::Chigusa,
                   "千草リング（千草＋千草＋リング）", 50000},
        PlayedCase{HandRank::SeireiGirlsTrio, kPlain, kind::Chigusa, kind::Reina,
                   "青嶺女子３人衆（楓＋千草＋玲奈）", 200},
        PlayedCase{HandRank::PictureBook, kPlain, kind::Sanae, kind::Yoshihiro, "絵本（早苗＋楓＋義弘）",
                   200},
        PlayedCase{HandRank::KaedeRing, kRing, kind::Kaede, kind::Kaede, "楓リング（楓＋楓＋リング）",
                   100000},
        PlayedCase{HandRank::TowardSeireiUniversity, kPlain, kind::Kosuke, kind::Yoshihiro,
                   "青嶺大を目指して・・・（康介＋楓＋義弘）", 400},
        PlayedCase{HandRank::UnderTheStars, kCharm, kind::Yoshihiro, kind::Heihachi,
                   "星空の下で・・・（おまじない＋楓＋義弘）", 163000},
        PlayedCase{HandRank::SoothingTrio, kPlain, kind::Shizuku, kind::Nana, "和み系３人衆（楓＋雫＋なな）",
                   200},
        PlayedCase{HandRank::BewitchedMan, kPlain, kind::Yoshihiro, kind::Reina,
                   "魔性に魅入られた男（義弘＋楓＋玲奈）", -1000},
        PlayedCase{HandRank::SweetRing, kRing, kind::Kaede, kind::Yoshihiro, "Sweet ring(リング＋楓＋義弘）",
                   200000},
        PlayedCase{HandRank::BirthdayPresent, kRing, kind::Chigusa, kind::Yoshihiro,
                   "誕生日の贈り物（リング＋千草＋義弘）", 165400},
        PlayedCase{HandRank::InheritedRing, kRing, kind::Chigusa, kind::Kaede,
                   "継承されし指輪（リング＋千草＋楓）", 183000},
        PlayedCase{HandRank::Charm, kCharm, kind::Heihachi, kind::Shizuku, "おまじない・・（おまじない）",
                   500},
        PlayedCase{HandRank::RingBonus, kRing, kind::Heihachi, kind::Shizuku, "リングボーナス（リング）",
                   1000},
        PlayedCase{HandRank::YoshihiroKun, kPlain, kind::Yoshihiro, kind::Heihachi,
                   "「義弘くん」（楓＋義弘）", 50},
        PlayedCase{HandRank::FriendAfterRival, kPlain, kind::Chigusa, kind::Heihachi,
                   "親友アフターライバル（千草＋楓）", 30},
        PlayedCase{HandRank::MizunoSisters, kPlain, kind::Tsubaki, kind::Heihachi, "水野姉妹（楓＋椿）", 30},
        PlayedCase{HandRank::SeniorsInLife, kPlain, kind::Sachie, kind::Heihachi,
                   "人生の先輩（サチエ＋平八）", 20},
        PlayedCase{HandRank::RioNanaTheatre, kPlain, kind::Rio, kind::Nana, "りおなな劇場（りお＋なな）", 20},
        PlayedCase{HandRank::NoriNurse, kPlain, kind::Sanae, kind::Shizuku, "ノリ看護婦（早苗＋雫）", 10},
        PlayedCase{HandRank::Pair, kPlain, kind::Heihachi, kind::Heihachi, "ペアカード", 5},
        PlayedCase{HandRank::NoHand, kPlain, kind::Heihachi, kind::Shizuku, "役なし", -100}));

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

INSTANTIATE_TEST_SUITE_P(LeftCards, OrdinaryHand,
                         ::testing::Values(OrdinaryCase{kind::Kaede, HandRank::YoshihiroKun},
                                           OrdinaryCase{kind::Chigusa, HandRank::BestFriendTriangle},
                                           OrdinaryCase{kind::Tsubaki, HandRank::SistersMatch},
                                           OrdinaryCase{kind::Rio, HandRank::YoshihiroKun},
                                           OrdinaryCase{kind::Sanae, HandRank::PictureBook},
                                           OrdinaryCase{kind::Kosuke, HandRank::TowardSeireiUniversity},
                                           OrdinaryCase{kind::Yoshihiro, HandRank::YoshihiroKun},
                                           OrdinaryCase{kind::Reina, HandRank::BewitchedMan},
                                           OrdinaryCase{kind::Pigeon, HandRank::PigeonKaede},
                                           OrdinaryCase{kind::MeatPie, HandRank::PieDay}));

TEST(HandText, StaysUntilTheNextStartEmptiesIt) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  h.bonusStartRolls(1);
  h.dealRolls(roll::dealFor(kind::Tsubaki), 0, roll::dealFor(kind::Yoshihiro));
  const Time tally = h.playKeeping(0);
  h.at(tally + 2999);
  EXPECT_EQ(h.text(Widget::HandText), "姉妹勝負（椿＋義弘＋楓）");
  EXPECT_EQ(h.s().handRank, HandRank::SistersMatch);
  ASSERT_TRUE(h.game.clickStart());
  EXPECT_EQ(h.text(Widget::HandText), "");
  EXPECT_EQ(h.s().handRank, HandRank::SistersMatch);  // the rank is kept until the next evaluation
}

}  // namespace
}  // namespace ayaboshi::testing
