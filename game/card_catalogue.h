// The cards: the fifteen kinds the hands are made of, and the thirty faces a slot can show.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ayaboshi {

// What the hand evaluator counts: 0..14.
using CardKind = int16_t;
// A picture of the face bank: 0..29.
using FaceIndex = int16_t;

inline constexpr int kKindCount = 15;
inline constexpr int kFaceCount = 30;
inline constexpr int kSlotCount = 3;

namespace kind {
inline constexpr CardKind Kaede = 0;      // 楓, heroine
inline constexpr CardKind Chigusa = 1;    // 千草, heroine
inline constexpr CardKind Tsubaki = 2;    // 椿, heroine
inline constexpr CardKind Rio = 3;        // りお
inline constexpr CardKind Nana = 4;       // なな
inline constexpr CardKind Heihachi = 5;   // 平八
inline constexpr CardKind Shizuku = 6;    // 雫
inline constexpr CardKind Sanae = 7;      // 早苗
inline constexpr CardKind Kosuke = 8;     // 康介, the gold card
inline constexpr CardKind Yoshihiro = 9;  // 義弘
inline constexpr CardKind Sachie = 10;    // サチエ
inline constexpr CardKind Reina = 11;     // 玲奈
inline constexpr CardKind Boots = 12;     // 長靴
inline constexpr CardKind Pigeon = 13;    // ハト
inline constexpr CardKind MeatPie = 14;   // ミートパイ
}  // namespace kind

struct KindInfo {
  std::string_view name;   // as the hand texts write it
  std::string_view label;  // the hiragana on the card
};

inline constexpr std::array<KindInfo, kKindCount> kKinds{{
    {"楓", "かえで"},
    {"千草", "ちぐさ"},
    {"椿", "つばき"},
    {"りお", "りお"},
    {"なな", "なな"},
    {"平八", "へいはち"},
    {"雫", "しずく"},
    {"早苗", "さなえ"},
    {"康介", "こうすけ"},
    {"義弘", "よしひろ"},
    {"サチエ", "さちえ"},
    {"玲奈", "れいな"},
    {"長靴", "ながぐつ"},
    {"ハト", "はと"},
    {"ミートパイ", "みーとぱい"},
}};

// Each gold card among the final three multiplies the play's points by this.
inline constexpr int32_t kGoldCardFactor = 50;

// Faces beyond the fifteen kinds.
namespace face {
inline constexpr FaceIndex FirstNumberCard = 15;  // 15..21: the number cards 1, 2, 3, 5, 10, 20, 100
inline constexpr FaceIndex BonusFaceBase = 21;    // a bonus play's middle card is 21 + selector (2..7)
inline constexpr FaceIndex Charm = 27;
inline constexpr FaceIndex Ring = 28;
}  // namespace face

// Special cards of the bonus plays, by selector 2..7: the face shown and the factor it pays.
struct BonusFace {
  int16_t selector;
  FaceIndex face;
  int16_t value;
};

inline constexpr std::array<BonusFace, 6> kBonusFaces{{
    {2, 23, 2},    // かえで with 2
    {3, 24, 5},    // かえで with 5
    {4, 25, 50},   // かえで with 50
    {5, 26, 500},  // the 500 card
    {6, 27, 50},   // the charm
    {7, 28, 50},   // the ring
}};

inline constexpr int16_t kSelectorFiveHundred = 5;
inline constexpr int16_t kSelectorCharm = 6;
inline constexpr int16_t kSelectorRing = 7;

constexpr const BonusFace& bonusFace(int16_t selector) { return kBonusFaces.at(selector - 2); }

}  // namespace ayaboshi
