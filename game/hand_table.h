// The hands: every rank, the text the message line shows for it, the cards it needs and
// what it pays. A smaller rank wins.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "card_catalogue.h"

namespace ayaboshi {

using HandRank = int16_t;

inline constexpr HandRank kNoHand = 46;
inline constexpr HandRank kPairRank = 45;
inline constexpr HandRank kFirstUnrepeatableRank = 32;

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

}  // namespace ayaboshi
