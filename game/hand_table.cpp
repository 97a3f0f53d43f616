#include "hand_table.h"

#include <algorithm>
#include <ostream>

namespace ayaboshi {

namespace {

using namespace kind;
using R = HandRank;

constexpr std::array<CardCount, 3> one(int8_t a, int8_t b, int8_t c) { return {{{a, 1}, {b, 1}, {c, 1}}}; }
constexpr std::array<CardCount, 3> cards(CardCount a, CardCount b = {}, CardCount c = {}) {
  return {{a, b, c}};
}
constexpr std::array<CardCount, 3> none() { return {}; }

constexpr HandRow row(HandRank rank, std::string_view text, Needs needs, std::array<CardCount, 3> c,
                      int32_t points) {
  return {rank, text, needs, false, c, Pays::Fixed, points};
}
constexpr HandRow paid(HandRank rank, std::string_view text, std::array<CardCount, 3> c, Pays pays) {
  return {rank, text, Needs::Cards, false, c, pays, 0};
}
constexpr HandRow twoKinds(HandRank rank, std::string_view text, int8_t a, int8_t b, int32_t points) {
  return {rank, text, Needs::Cards, true, cards({a, 1}, {b, 1}), Pays::Fixed, points};
}

}  // namespace

constexpr std::array<HandRow, 33> kHandTable{{
    paid(R::TripleHeroines, "トリプルヒロインズ（楓＋椿＋千草）", one(Kaede, Chigusa, Tsubaki),
         Pays::TripleHeroinesPrize),
    row(R::ThreeKaede, "３楓", Needs::Cards, cards({Kaede, 3}), 4000),
    paid(R::PieDay, "ミートパイ記念日（楓＋ミートパイ＋義弘）", one(Kaede, Yoshihiro, MeatPie),
         Pays::PieDayPrize),
    paid(R::KaedeLegend, "楓伝説（楓＋ハト＋長靴）", one(Kaede, Boots, Pigeon), Pays::ProgressivePot),
    paid(R::PigeonKaede, "ハト楓（ハト＋楓＋義弘）", one(Kaede, Yoshihiro, Pigeon), Pays::PigeonPrize),
    row(R::FriendsDay, "仲間記念日（楓＋千草＋康介）", Needs::Cards, one(Kaede, Chigusa, Kosuke), 3000),
    row(R::PieKitchen, "ミートパイ製作現場（ミートパイ＋楓＋椿）", Needs::Cards, one(Kaede, Tsubaki, MeatPie),
        1000),
    row(R::BestFriendTriangle, "親友との三角関係（千草＋楓＋義弘）", Needs::Cards,
        one(Kaede, Chigusa, Yoshihiro), 1000),
    row(R::SistersMatch, "姉妹勝負（椿＋義弘＋楓）", Needs::Cards, one(Kaede, Tsubaki, Yoshihiro), 1000),
    row(R::OneLetterNames, "名前１文字伝説（楓＋雫＋椿）", Needs::Cards, one(Kaede, Tsubaki, Shizuku), 200),
    row(R::HappyMistake, "大間違いの幸せにて（リング＋義弘＋椿）", Needs::Ring,
        cards({Tsubaki, 1}, {Yoshihiro, 1}), 12000),
    row(R::TsubakiRing, "椿リング（椿＋椿＋リング）", Needs::Ring, cards({Tsubaki, 2}), 50000),
    row(R::ChigusaRing, "千草リング（千草＋千草＋リング）", Needs::Ring, cards({Chigusa, 2}), 50000),
    row(R::SeireiGirlsTrio, "青嶺女子３人衆（楓＋千草＋玲奈）", Needs::Cards, one(Kaede, Chigusa, Reina),
        200),
    row(R::PictureBook, "絵本（早苗＋楓＋義弘）", Needs::Cards, one(Kaede, Sanae, Yoshihiro), 200),
    row(R::KaedeRing, "楓リング（楓＋楓＋リング）", Needs::Ring, cards({Kaede, 2}), 100000),
    row(R::TowardSeireiUniversity, "青嶺大を目指して・・・（康介＋楓＋義弘）", Needs::Cards,
        one(Kaede, Kosuke, Yoshihiro), 400),
    row(R::UnderTheStars, "星空の下で・・・（おまじない＋楓＋義弘）", Needs::Charm,
        cards({Kaede, 1}, {Yoshihiro, 1}), 163000),
    row(R::SoothingTrio, "和み系３人衆（楓＋雫＋なな）", Needs::Cards, one(Kaede, Nana, Shizuku), 200),
    paid(R::BewitchedMan, "魔性に魅入られた男（義弘＋楓＋玲奈）", one(Kaede, Yoshihiro, Reina),
         Pays::BewitchedPot),
    row(R::SweetRing, "Sweet ring(リング＋楓＋義弘）", Needs::Ring, cards({Kaede, 1}, {Yoshihiro, 1}),
        200000),
    row(R::BirthdayPresent, "誕生日の贈り物（リング＋千草＋義弘）", Needs::Ring,
        cards({Chigusa, 1}, {Yoshihiro, 1}), 165400),
    row(R::InheritedRing, "継承されし指輪（リング＋千草＋楓）", Needs::Ring, cards({Kaede, 1}, {Chigusa, 1}),
        183000),
    row(R::Charm, "おまじない・・（おまじない）", Needs::Charm, none(), 500),
    row(R::RingBonus, "リングボーナス（リング）", Needs::Ring, none(), 1000),
    twoKinds(R::YoshihiroKun, "「義弘くん」（楓＋義弘）", Kaede, Yoshihiro, 50),
    twoKinds(R::FriendAfterRival, "親友アフターライバル（千草＋楓）", Kaede, Chigusa, 30),
    twoKinds(R::MizunoSisters, "水野姉妹（楓＋椿）", Kaede, Tsubaki, 30),
    twoKinds(R::SeniorsInLife, "人生の先輩（サチエ＋平八）", Heihachi, Sachie, 20),
    twoKinds(R::RioNanaTheatre, "りおなな劇場（りお＋なな）", Rio, Nana, 20),
    twoKinds(R::NoriNurse, "ノリ看護婦（早苗＋雫）", Shizuku, Sanae, 10),
    row(R::Pair, "ペアカード", Needs::Pair, none(), 5),
    {R::NoHand, "役なし", Needs::Nothing, false, none(), Pays::Penalty, 0},
}};

namespace {

// Each rank's row in kHandTable, by rank number; ranks without a row get the last row.
constexpr std::size_t kRankNumbers = rankNumber(HandRank::NoHand) + 1;
constexpr auto kRowOfRank = [] {
  std::array<uint8_t, kRankNumbers> rows{};
  rows.fill(static_cast<uint8_t>(kHandTable.size() - 1));
  for (std::size_t i = 0; i < kHandTable.size(); ++i)
    rows[static_cast<std::size_t>(rankNumber(kHandTable[i].rank))] = static_cast<uint8_t>(i);
  return rows;
}();

constexpr bool countsHold(const HandRow& row, const KindCounts& counts) {
  return std::all_of(row.cards.begin(), row.cards.end(), [&](const CardCount& c) {
    if (c.kind < 0) return true;
    const int16_t have = counts[static_cast<std::size_t>(c.kind)];
    return row.atLeast ? have >= c.count : have == c.count;
  });
}

constexpr bool matches(const HandRow& row, const KindCounts& counts, bool ring, bool charm) {
  switch (row.needs) {
    case Needs::Cards: return countsHold(row, counts);
    case Needs::Ring: return ring && countsHold(row, counts);
    case Needs::Charm: return charm && countsHold(row, counts);
    case Needs::Pair: return std::find(counts.begin(), counts.end(), 2) != counts.end();
    case Needs::Nothing: return true;
  }
  return false;
}

// The kinds each row names, a bit each: a hand that lacks one of them cannot match the row.
constexpr auto kNamedKinds = [] {
  std::array<unsigned, kHandTable.size()> kinds{};
  for (std::size_t i = 0; i < kHandTable.size(); ++i)
    for (const CardCount& c : kHandTable[i].cards)
      if (c.kind >= 0) kinds[i] |= 1U << c.kind;
  return kinds;
}();

// The smallest rank whose requirement holds. `present`: the kinds the hand holds, to pass over
// at once the rows that name another (every bit set: every row is tried).
constexpr HandRank firstMatch(const KindCounts& counts, bool ringInPlay, bool charmInPlay, unsigned present) {
  // The hands are tried from 役なし down to トリプルヒロインズ, each match overwriting the last; so the
  // smallest matching rank is the result, and the table is kept in that order.
  for (std::size_t i = 0; i < kHandTable.size(); ++i) {
    if ((kNamedKinds[i] & ~present) != 0) continue;
    if (matches(kHandTable[i], counts, ringInPlay, charmInPlay)) return kHandTable[i].rank;
  }
  return HandRank::NoHand;
}

// Up to three cards as one number: their kinds in ascending order, kKindCount for each card
// fewer than three (the ring taken out), four bits each.
constexpr std::size_t kNoCard = kKindCount;
constexpr std::size_t kHandKeys = 16 * 16 * 16;
constexpr std::size_t handKey(std::size_t a, std::size_t b, std::size_t c) { return (a * 16 + b) * 16 + c; }

// The key of the cards counted, if they are at most three with no count below zero.
constexpr std::optional<std::size_t> handKey(const KindCounts& counts) {
  std::array<std::size_t, 3> kinds{kNoCard, kNoCard, kNoCard};
  std::size_t cards = 0;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const int16_t count = counts[k];
    if (count == 0) continue;
    if (count < 0 || cards + static_cast<std::size_t>(count) > kinds.size()) return std::nullopt;
    for (int16_t i = 0; i < count; ++i) kinds[cards++] = k;
  }
  return handKey(kinds[0], kinds[1], kinds[2]);
}

// Every rank worked out once, at the first look-up: by the ring, the charm and the cards'
// key; searchHand's answers, each row that names a kind the cards lack passed over. (At
// compile time the search took more steps than clang allows a constant.)
constexpr std::size_t rankIndex(bool ring, bool charm, std::size_t key) {
  return ((ring ? 2 : 0) + (charm ? 1 : 0)) * kHandKeys + key;
}
using RankTable = std::array<uint8_t, 4 * kHandKeys>;
RankTable rankEveryHand() {
  RankTable ranks{};
  for (const bool ring : {false, true}) {
    for (const bool charm : {false, true}) {
      for (std::size_t a = 0; a <= kNoCard; ++a) {
        for (std::size_t b = a; b <= kNoCard; ++b) {
          for (std::size_t c = b; c <= kNoCard; ++c) {
            KindCounts counts{};
            unsigned present = 0;
            for (const std::size_t k : {a, b, c}) {
              if (k == kNoCard) continue;
              ++counts[k];
              present |= 1U << k;
            }
            ranks[rankIndex(ring, charm, handKey(a, b, c))] =
                static_cast<uint8_t>(rankNumber(firstMatch(counts, ring, charm, present)));
          }
        }
      }
    }
  }
  return ranks;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, HandRank rank) { return out << rankNumber(rank); }

const HandRow& handRow(HandRank rank) {
  const auto number = static_cast<std::size_t>(rankNumber(rank));
  return kHandTable[number < kRankNumbers ? kRowOfRank[number] : kHandTable.size() - 1];
}

HandRank searchHand(const KindCounts& counts, bool ringInPlay, bool charmInPlay) {
  return firstMatch(counts, ringInPlay, charmInPlay, ~0U);
}

HandRank rankHand(const KindCounts& counts, bool ringInPlay, bool charmInPlay) {
  // A hand of at most three cards, the usual case, is looked up; anything else (the ring taken
  // out of a hand without a 楓) is searched.
  static const RankTable ranks = rankEveryHand();
  if (const auto key = handKey(counts))
    return static_cast<HandRank>(ranks[rankIndex(ringInPlay, charmInPlay, *key)]);
  unsigned present = 0;
  for (std::size_t k = 0; k < counts.size(); ++k)
    if (counts[k] > 0) present |= 1U << k;
  return firstMatch(counts, ringInPlay, charmInPlay, present);
}

}  // namespace ayaboshi
