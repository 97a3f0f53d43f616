// Drawing cards: the odds of a rolled card in the deal and in a redraw, the fixed cards, the
// ヒロインチャンス, the ring's follow-up, the bonus card of a bonus play and the charm's memory.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>

#include "game_fixture.h"

namespace ayaboshi::testing {
namespace {

using Kinds = std::array<CardKind, 3>;
using Faces = std::array<FaceIndex, 3>;

// The left card of an ordinary deal, rolled with `dealRoll` from `lo..hi`.
Kinds dealtWith(int dealRoll, int lo = 0, int hi = 100) {
  // A new harness for each call, so rolls queued for one deal never reach the next.
  GameHarness h;
  h.startRolls();
  // Three rolls are queued, one per slot from left to right. Only the left takes dealRoll. The
  // middle and right take lo, which does not matter outside a bonus play because those slots come
  // out as 楓 and 義弘 whatever they roll.
  h.roll(lo, hi, dealRoll);
  h.roll(lo, hi, lo);
  h.roll(lo, hi, lo);
  h.startAndDeal(0);
  // In an ordinary deal each slot's face index equals its kind, and its picture is named
  // face:<kind>.
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(h.s().slotFaces[static_cast<std::size_t>(slot)],
              h.s().slotKinds[static_cast<std::size_t>(slot)]);
    EXPECT_EQ(h.slotPicture(slot), "face:" + std::to_string(h.s().slotKinds[static_cast<std::size_t>(slot)]));
  }
  // All three kinds are returned, but the odds tests read only [0], the rolled left card.
  return h.s().slotKinds;
}

// The left card redrawn with `redrawRoll` after an ordinary deal, the other two held.
Kinds redrawnWith(int redrawRoll, int lo = 0, int hi = 100) {
  GameHarness h;
  h.startRolls();
  // The three deal rolls all take lo. The fourth roll, redrawRoll, is the one the redraw uses,
  // since only one card is turned down.
  h.roll(lo, hi, lo);
  h.roll(lo, hi, lo);
  h.roll(lo, hi, lo);
  h.roll(lo, hi, redrawRoll);
  h.startAndDeal(0);
  // Clicking the middle and right cards holds them, so Change redraws the left card alone and
  // draws exactly one more roll.
  h.game.clickCard(1);
  h.game.clickCard(2);
  EXPECT_TRUE(h.game.clickChange());
  // By 1500 + 1200 the one redrawn card is face up again. When all three are redrawn, the tests
  // below wait until 1500 + 3600.
  h.at(1500 + 1200);
  EXPECT_EQ(h.slotPicture(0), "face:" + std::to_string(h.s().slotKinds[0]));
  return h.s().slotKinds;
}

// Every roll from 0 to 100 is dealt once, 101 deals in all, so each count is the number of roll
// values the kind's bands cover: 5 + 5 + 5 + 8 + 8 + 10 × 7 = 101.
TEST(RolledCard, DealOddsFollowTheTableOfKinds) {
  std::array<int, kKindCount> count{};
  for (int r = 0; r <= 100; ++r) {
    const Kinds kinds = dealtWith(r);
    ++count[static_cast<std::size_t>(kinds[0])];
  }
  EXPECT_EQ(count, (std::array<int, kKindCount>{5, 5, 5, 8, 8, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
}

// The redraw has its own table. Its counts are 7 + 7 + 6 + 9 × 7 + 6 + 6 + 6, again 101, so a
// kind's odds differ between a deal and a redraw.
TEST(RolledCard, RedrawOddsFollowTheTableOfKinds) {
  std::array<int, kKindCount> count{};
  for (int r = 0; r <= 100; ++r) ++count[static_cast<std::size_t>(redrawnWith(r)[0])];
  EXPECT_EQ(count, (std::array<int, kKindCount>{7, 7, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6}));
}

// One boundary case: whether the roll feeds the redraw or the deal, the roll value, and the kind
// the left card must show.
struct ThresholdCase {
  bool redraw;
  int roll;
  CardKind kind;
};
// gtest prints a parameter through this when a case fails, naming it by draw and roll.
std::ostream& operator<<(std::ostream& out, const ThresholdCase& c) {
  return out << (c.redraw ? "redraw " : "deal ") << c.roll;
}

class HeroineThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(HeroineThreshold, RollGivesTheKind) {
  const ThresholdCase& c = GetParam();
  EXPECT_EQ((c.redraw ? redrawnWith(c.roll) : dealtWith(c.roll))[0], c.kind);
}

// The cases sit on either side of band edges. Deal rolls 0 and 12 both give りお with ミートパイ at 11
// between them, so one kind can own more than one band. Rolls 85, 86 and 87 give three kinds on
// three neighbouring values. The redraw cases 80 to 83 show that its edges differ from the deal's.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, HeroineThreshold,
    ::testing::Values(ThresholdCase{false, 0, kind::Rio}, ThresholdCase{false, 11, kind::MeatPie},
                      ThresholdCase{false, 12, kind::Rio}, ThresholdCase{false, 85, kind::Nana},
                      ThresholdCase{false, 86, kind::Tsubaki}, ThresholdCase{false, 87, kind::Kaede},
                      ThresholdCase{false, 100, kind::Chigusa}, ThresholdCase{true, 80, kind::Reina},
                      ThresholdCase{true, 81, kind::Kaede}, ThresholdCase{true, 82, kind::Chigusa},
                      ThresholdCase{true, 83, kind::Tsubaki}, ThresholdCase{true, 100, kind::Chigusa}));

// The three values are the two ends of the random source's range and its middle, so no roll
// anywhere across it moves the fixed cards.
TEST(FixedCards, OutsideBonusPlaysTheMiddleIsKaedeAndTheRightYoshihiroWhateverTheRolls) {
  for (const float r : {0.0F, 0.5F, std::nextafter(1.0F, 0.0F)}) {
    GameHarness h;
    h.startRolls();
    // Six values are queued although only the left card varies: one per slot for the deal, and one
    // per slot for the redraw that follows with no holds.
    for (int i = 0; i < 3 + 3; ++i) h.random.queue(r);  // the deal, then the redraw
    h.startAndDeal(0);
    EXPECT_EQ(h.s().slotKinds[1], kind::Kaede) << r;
    EXPECT_EQ(h.s().slotKinds[2], kind::Yoshihiro) << r;
    // No card is clicked, so Change redraws all three, and by 1500 + 3600 the whole redraw has
    // finished.
    ASSERT_TRUE(h.game.clickChange());
    h.at(1500 + 3600);
    EXPECT_EQ(h.s().slotKinds[1], kind::Kaede) << "redrawn, r " << r;
    EXPECT_EQ(h.s().slotKinds[2], kind::Yoshihiro) << "redrawn, r " << r;
    // Faces 0 and 9 are 楓's and 義弘's own faces, since ordinary faces equal kinds.
    EXPECT_EQ(h.slotPicture(1), "face:0");
    EXPECT_EQ(h.slotPicture(2), "face:9");
  }
}

// While the ヒロインチャンス is active, every roll comes from 88..100 and maps only onto kinds 0 to 2.
// That is why the kind can index a three-slot count.
TEST(HeroineChanceDraw, EveryRolledCardIsAHeroineFromRolls88To100) {
  std::array<int, 3> deal{};
  std::array<int, 3> redraw{};
  for (int r = 88; r <= 100; ++r) {
    for (const bool isRedraw : {false, true}) {
      GameHarness h;
      h.ms().heroineChanceActive = 1;
      h.startRolls();
      // In a deal the left card takes r. In a redraw the deal's left card takes 88, and the fourth
      // roll, r, feeds the redraw of the left card alone.
      h.roll(88, 100, isRedraw ? 88 : r);
      h.roll(88, 100, 88);
      h.roll(88, 100, 88);
      h.roll(88, 100, r);
      h.startAndDeal(0);
      if (isRedraw) {
        h.game.clickCard(1);
        h.game.clickCard(2);
        ASSERT_TRUE(h.game.clickChange());
        h.at(1500 + 1200);
      }
      const CardKind k = h.s().slotKinds[0];
      ASSERT_LE(k, kind::Tsubaki) << "roll " << r;
      ++(isRedraw ? redraw : deal)[static_cast<std::size_t>(k)];
      // The fixed cards stay.
      EXPECT_EQ(h.s().slotKinds[1], kind::Kaede);
      EXPECT_EQ(h.s().slotKinds[2], kind::Yoshihiro);
    }
  }
  // The 13 roll values split 4, 5, 4 over 楓, 千草 and 椿 (kinds 0, 1, 2), the same for the deal and
  // the redraw.
  EXPECT_EQ(deal, (std::array<int, 3>{4, 5, 4}));
  EXPECT_EQ(redraw, (std::array<int, 3>{4, 5, 4}));
}

// Only the left card takes the queued value here. 0.1 lies between the 千草 at 0 and the 楓 at 0.2,
// and gives 椿.
TEST(HeroineChanceDraw, RollsComeFromTheRange88To100) {
  // r = 0 is roll 88 (千草), r just below 1 is roll 100 (千草); r = 0.2 is roll 90 (楓).
  struct Case {
    float r;
    CardKind kind;
  };
  for (const Case c : {Case{0.0F, kind::Chigusa}, Case{0.2F, kind::Kaede}, Case{0.1F, kind::Tsubaki},
                       Case{std::nextafter(1.0F, 0.0F), kind::Chigusa}}) {
    GameHarness h;
    h.ms().heroineChanceActive = 1;
    h.startRolls();
    h.random.queue(c.r);
    h.startAndDeal(0);
    EXPECT_EQ(h.s().slotKinds[0], c.kind) << c.r;
    EXPECT_EQ(h.s().drawRoll, 6);  // the right card's fixed roll was the last
  }
}

// A ring follow-up case: whether the play is a bonus one, whether a redraw follows, and the kinds
// and faces the three slots must end with.
struct RingCase {
  const char* name;
  bool bonusPlay;
  bool redraw;
  Kinds kinds;
  Faces faces;
};
std::ostream& operator<<(std::ostream& out, const RingCase& c) { return out << c.name; }

class RingFollowUp : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingFollowUp, LeftIsTsubakiAndRightChigusaInABonusPlay) {
  const RingCase& c = GetParam();
  GameHarness h;
  // ringState 1 puts the ring's follow-up into this play. It overrides the rolled left card, and
  // in a bonus play it also overrides the right card and the bonus face.
  h.ms().ringState = 1;
  if (c.bonusPlay) {
    h.setUpBonusRun(10, 0);
    h.bonusStartRolls(/*faceRoll=*/1);  // the 楓 2 card by the roll, but the ring's sequel wins
  } else {
    h.startRolls();
  }
  // Rolls that would give other kinds, for the deal and the redraw.
  h.dealRolls(roll::dealFor(kind::Heihachi), roll::dealFor(kind::Heihachi), roll::dealFor(kind::Heihachi));
  // Deal and redraw rolls are both queued with kinds the follow-up must override, so a result that
  // matched the rolls would show the follow-up was not applied.
  h.dealRolls(roll::redrawFor(kind::Rio), roll::redrawFor(kind::Rio), roll::redrawFor(kind::Rio));
  h.startAndDeal(0);
  if (c.redraw) {
    ASSERT_TRUE(h.game.clickChange());
    h.at(1500 + 3600);
  }
  EXPECT_EQ(h.s().slotKinds, c.kinds);
  EXPECT_EQ(h.s().slotFaces, c.faces);
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(h.slotPicture(slot), "face:" + std::to_string(c.faces[static_cast<std::size_t>(slot)]));
  }
}

// Bonus plays end 椿, 楓, 千草, with the middle shown as face 26 instead of the face a face roll of 1
// picks. Ordinary plays keep 義弘 on the right, with faces equal to kinds. A redraw changes neither.
// The last argument names each case after its name field.
INSTANTIATE_TEST_SUITE_P(Plays, RingFollowUp,
                         ::testing::Values(RingCase{"BonusDeal", true, false, {2, 0, 1}, {2, 26, 1}},
                                           RingCase{"BonusRedraw", true, true, {2, 0, 1}, {2, 26, 1}},
                                           RingCase{"OrdinaryDeal", false, false, {2, 0, 9}, {2, 0, 9}},
                                           RingCase{"OrdinaryRedraw", false, true, {2, 0, 9}, {2, 0, 9}}),
                         [](const ::testing::TestParamInfo<RingCase>& info) {
                           return std::string(info.param.name);
                         });

// The category and face roll given to the bonus start, and the face the middle card must then
// show.
struct FaceCase {
  int16_t category;
  int faceRoll;
  FaceIndex face;
};
std::ostream& operator<<(std::ostream& out, const FaceCase& c) {
  return out << "category " << c.category << " roll " << c.faceRoll;
}

class BonusFaceInTheMiddle : public ::testing::TestWithParam<FaceCase> {};

TEST_P(BonusFaceInTheMiddle, DealtAndRedrawnAsTheSameBonusCard) {
  const FaceCase& c = GetParam();
  GameHarness h;
  h.setUpBonusRun(10, c.category);
  h.bonusStartRolls(c.faceRoll);
  // The middle's own roll would give a heroine; the bonus card takes its place.
  h.dealRolls(roll::dealFor(kind::Heihachi), 100, roll::dealFor(kind::Shizuku));
  h.dealRolls(roll::redrawFor(kind::Heihachi), 100, roll::redrawFor(kind::Shizuku));
  h.startAndDeal(0);
  EXPECT_EQ(h.s().slotFaces[1], c.face);
  EXPECT_EQ(h.s().slotKinds[1], kind::Kaede);
  EXPECT_EQ(h.slotPicture(1), "face:" + std::to_string(c.face));
  // The left and right cards are rolled in a bonus play.
  EXPECT_EQ(h.s().slotKinds[0], kind::Heihachi);
  EXPECT_EQ(h.s().slotKinds[2], kind::Shizuku);

  // With no holds, Change redraws the middle too. It is turned down and dealt again as the same
  // bonus card, so its picture changes twice after 1501 and ends as it began.
  ASSERT_TRUE(h.game.clickChange());
  h.at(1500 + 3100);
  EXPECT_EQ(h.port.changesOf(cardSlot(1), "picture", 1501).size(), 2U);  // turned down, redrawn
  EXPECT_EQ(h.s().slotFaces[1], c.face);
  EXPECT_EQ(h.s().slotKinds[1], kind::Kaede);
  EXPECT_EQ(h.slotPicture(1), "face:" + std::to_string(c.face));
}

// With category 0, face rolls 1, 36, 71, 86, 94 and 99 give faces 23 to 28 in order.
INSTANTIATE_TEST_SUITE_P(Selectors, BonusFaceInTheMiddle,
                         ::testing::Values(FaceCase{0, 1, 23}, FaceCase{0, 36, 24}, FaceCase{0, 71, 25},
                                           FaceCase{0, 86, 26}, FaceCase{0, 94, 27}, FaceCase{0, 99, 28}));

// Each slot takes a 0..100 card roll, then an entry roll in 0..2 that picks which remembered kind
// it becomes, the fixed middle and right included. For example, entries 1, 0, 1 over the memory 8,
// 0, 8 give 0, 8, 0.
TEST(CharmMemory, SteersEveryRolledCardIncludingTheFixedOnes) {
  // Memory 康介, 楓, 康介: the entry drawn by RandomInRange(0, 2) gives the kind.
  struct Case {
    std::array<int, 3> entries;
    Kinds kinds;
  };
  for (const Case& c : {Case{{0, 1, 2}, {8, 0, 8}}, Case{{1, 0, 1}, {0, 8, 0}}, Case{{2, 2, 2}, {8, 8, 8}}}) {
    GameHarness h;
    h.ms().charmKinds = {8, 0, 8};
    h.startRolls();
    for (int slot = 0; slot < 3; ++slot) {
      h.roll(0, 100, 50);
      h.roll(0, 2, c.entries[static_cast<std::size_t>(slot)]);
    }
    h.startAndDeal(0);
    EXPECT_EQ(h.s().slotKinds, c.kinds);
    EXPECT_EQ(h.s().slotFaces, (Faces{c.kinds[0], c.kinds[1], c.kinds[2]}));
  }
}

// Each slot gets 0.3 for its card roll, then an entry value at the low end, the middle, or just
// below the top of the source's range. These must land on entries 0, 1 and 2 in turn and so
// reproduce the memory in order.
TEST(CharmMemory, EntryDrawnAtTheEndsOfItsRange) {
  GameHarness h;
  h.ms().charmKinds = {8, 0, 8};
  h.startRolls();
  for (const float entry : {0.0F, 0.5F, std::nextafter(1.0F, 0.0F)}) {
    h.random.queue(0.3F);
    h.random.queue(entry);
  }
  h.startAndDeal(0);
  EXPECT_EQ(h.s().slotKinds, (Kinds{8, 0, 8}));
}

// In a bonus play the middle card is the bonus card: it takes a card roll but no entry roll. The
// five rolls therefore cover the left (card, entry 2), the middle (card) and the right (card,
// entry 0). The 0.123 queued after them is still there after the deal, so no sixth value was
// drawn.
TEST(CharmMemory, LeavesTheBonusCardAloneAndDrawsNoEntryForIt) {
  GameHarness h;
  h.setUpBonusRun(10, 0);
  h.ms().charmKinds = {8, 0, 8};
  h.bonusStartRolls(86);  // the 500 card
  h.roll(0, 100, 0);
  h.roll(0, 2, 2);
  h.roll(0, 100, 0);  // the middle: bonus card, no entry drawn
  h.roll(0, 100, 0);
  h.roll(0, 2, 0);
  h.random.queue(0.123F);  // must still be queued after the deal
  h.startAndDeal(0);
  EXPECT_EQ(h.s().slotKinds, (Kinds{8, 0, 8}));
  EXPECT_EQ(h.s().slotFaces, (Faces{8, 26, 8}));
  EXPECT_EQ(h.random.queued(), 1U);
}

// Entries 0, 1, 2 reproduce 康介, 楓, 康介. The two 康介 drawn from the memory give a factor of 50 × 50 =
// 2500, and the play points shown at the settlement are 5 × 2500 = 12500.
TEST(CharmMemory, GoldCardsOfTheMemoryMultiplyThePlay) {
  GameHarness h;
  h.ms().charmKinds = {8, 0, 8};
  h.startRolls();
  for (const int entry : {0, 1, 2}) {
    h.roll(0, 100, 50);
    h.roll(0, 2, entry);
  }
  h.penaltyRoll();
  const Time tally = h.playKeeping(0);
  EXPECT_EQ(h.s().goldFactor, 2500);
  EXPECT_EQ(h.s().handRank, HandRank::Pair);  // 康介, 楓, 康介: a pair
  h.at(tally + 500);
  EXPECT_EQ(h.text(Widget::PointsMultiplier), "2500");
  EXPECT_EQ(h.text(Widget::PlayPoints), "12500");
}

// Three 康介 give 50 × 50 × 50 = 125000 at the tally. By the settlement, 500 later, the factor reads
// 10000.
TEST(CharmMemory, ThreeGoldCardsGiveGoldFactor125000BeforeTheSettlement) {
  GameHarness h;
  h.ms().charmKinds = {8, 8, 8};
  h.startRolls();
  const Time tally = h.playKeeping(0);
  EXPECT_EQ(h.s().slotKinds, (Kinds{8, 8, 8}));
  EXPECT_EQ(h.s().goldFactor, 50 * 50 * 50);
  h.at(tally + 500);
  EXPECT_EQ(h.s().goldFactor, 10000);
}

// The charm play remembers its final cards; they steer the next play and are forgotten at the
// tally of that one.
TEST(CharmMemory, ACharmPlaySteersTheNextPlayOnly) {
  // The charm's bonus play remembers its own final kinds, with the bonus middle stored as 楓. At
  // its tally charmInPlay drops back to 0.
  GameHarness h;
  h.setUpBonusRun(10, 0);
  h.bonusStartRolls(94);  // the charm
  h.dealRolls(roll::dealFor(kind::Yoshihiro), 0, roll::dealFor(kind::Heihachi));
  h.penaltyRoll();
  Time tally = h.playKeeping(0);
  EXPECT_EQ(h.s().slotFaces, (Faces{9, 27, 5}));
  EXPECT_EQ(h.s().handRank, HandRank::UnderTheStars);
  EXPECT_EQ(h.text(Widget::HandText), "星空の下で・・・（おまじない＋楓＋義弘）");
  EXPECT_EQ(h.s().basePoints, 163000);
  EXPECT_EQ(h.s().charmInPlay, 0);
  EXPECT_EQ(h.s().charmKinds, (std::array<int16_t, 3>{kind::Yoshihiro, kind::Kaede, kind::Heihachi}));

  // Next play: rolls that alone would give りお; the memory gives 平八 and 義弘.
  h.at(tally + 3000);
  // The next play rolls 0 for every card, which alone would deal りお. Entry rolls 2 for the left
  // and 0 for the right pick 平八 and 義弘 from the memory, and the middle bonus card draws no entry.
  h.bonusStartRolls(1);
  h.roll(0, 100, 0);
  h.roll(0, 2, 2);
  h.roll(0, 100, 0);
  h.roll(0, 100, 0);
  h.roll(0, 2, 0);
  h.penaltyRoll();
  tally = h.playKeeping(tally + 3000);
  EXPECT_EQ(h.s().slotKinds, (Kinds{kind::Heihachi, kind::Kaede, kind::Yoshihiro}));
  // 999 in every entry is the forgotten memory, the same value a game over leaves.
  EXPECT_EQ(h.s().charmKinds, (std::array<int16_t, 3>{999, 999, 999}));

  // And the play after it is rolled freely again.
  h.at(tally + 3000);
  h.bonusStartRolls(1);
  // No entry rolls are queued now, and rolls of 0 give りお on both sides: the memory no longer
  // steers.
  h.dealRolls(0, 0, 0);
  h.playKeeping(tally + 3000);
  EXPECT_EQ(h.s().slotKinds, (Kinds{kind::Rio, kind::Kaede, kind::Rio}));
}

}  // namespace
}  // namespace ayaboshi::testing
