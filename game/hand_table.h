// The hands: every rank, the text the message line shows for it, the cards it needs and
// what it pays. A smaller rank wins.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "card_catalogue.h"

namespace ayaboshi {

// The ranks by the hands' texts; the numbers are the game's own (the trace prints them).
enum class HandRank : int16_t {
  Unranked = 0,                 // no hand evaluated yet; as a repeat rank: no repeat series
  TripleHeroines = 1,           // トリプルヒロインズ
  ThreeKaede = 2,               // ３楓
  PieDay = 5,                   // ミートパイ記念日
  KaedeLegend = 6,              // 楓伝説
  PigeonKaede = 7,              // ハト楓
  FriendsDay = 8,               // 仲間記念日
  PieKitchen = 9,               // ミートパイ製作現場
  BestFriendTriangle = 11,      // 親友との三角関係
  SistersMatch = 12,            // 姉妹勝負
  OneLetterNames = 15,          // 名前１文字伝説
  HappyMistake = 17,            // 大間違いの幸せにて
  TsubakiRing = 18,             // 椿リング
  ChigusaRing = 19,             // 千草リング
  SeireiGirlsTrio = 20,         // 青嶺女子３人衆
  PictureBook = 21,             // 絵本
  KaedeRing = 22,               // 楓リング
  TowardSeireiUniversity = 23,  // 青嶺大を目指して・・・
  UnderTheStars = 24,           // 星空の下で・・・
  SoothingTrio = 25,            // 和み系３人衆
  BewitchedMan = 26,            // 魔性に魅入られた男
  SweetRing = 27,               // Sweet ring
  BirthdayPresent = 28,         // 誕生日の贈り物
  InheritedRing = 29,           // 継承されし指輪
  Charm = 30,                   // おまじない・・
  RingBonus = 31,               // リングボーナス
  YoshihiroKun = 32,            // 「義弘くん」
  FriendAfterRival = 36,        // 親友アフターライバル
  MizunoSisters = 37,           // 水野姉妹
  SeniorsInLife = 39,           // 人生の先輩
  RioNanaTheatre = 42,          // りおなな劇場
  NoriNurse = 43,               // ノリ看護婦
  Pair = 45,                    // ペアカード
  NoHand = 46,                  // 役なし
};

// The rank's number, as the trace, the records and the simulator print it.
constexpr int16_t rankNumber(HandRank rank) { return static_cast<int16_t>(rank); }

// Only the hands of three named cards repeat: the two-kind hands, the pair and no hand
// do not.
constexpr bool repeatable(HandRank rank) { return rank < HandRank::YoshihiroKun; }

// Prints the rank's number (for the tests' messages).
std::ostream& operator<<(std::ostream& out, HandRank rank);

// What a rank pays as base points: a constant, or the value of a prize or pot at the moment
// of evaluation, or a random penalty.
enum class Pays : uint8_t {
  Fixed,
  TripleHeroinesPrize,
  PieDayPrize,
  PigeonPrize,
  ProgressivePot,
  BewitchedPot,
  Penalty,
};

// Which special card the rank asks for, besides its card counts.
enum class Needs : uint8_t { Cards, Ring, Charm, Pair, Nothing };

struct CardCount {
  int8_t kind = -1;  // -1: unused
  int8_t count = 0;
};

struct HandRow {
  HandRank rank;
  std::string_view text;
  Needs needs;
  bool atLeast;  // counts are minimums (the two-kind hands), else exact
  std::array<CardCount, 3> cards;
  Pays pays;
  int32_t points;  // for Pays::Fixed
};

// In ascending rank order; the evaluator takes the first row that matches.
extern const std::array<HandRow, 33> kHandTable;

const HandRow& handRow(HandRank rank);

// The counts of the three final cards, the ring already taken out of kind 0.
using KindCounts = std::array<int16_t, kKindCount>;

// The rank of three cards: the smallest rank whose requirement holds.
HandRank rankHand(const KindCounts& counts, bool ringInPlay, bool charmInPlay);
// The same found by trying every row of kHandTable in order: what rankHand looks up.
HandRank searchHand(const KindCounts& counts, bool ringInPlay, bool charmInPlay);

}  // namespace ayaboshi
