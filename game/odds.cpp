#include "odds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "arithmetic.h"
#include "draw_rules.h"
#include "rules.h"

namespace ayaboshi {

namespace {

using KindChances = std::array<double, kKindCount>;

// The chance of each kind in a slot that is drawn now, dealt or redrawn. The special card of
// a bonus play counts as kind 0, as the evaluator counts it.
KindChances drawChances(const PlayConditions& play, int16_t slot, int16_t heroineThreshold) {
  std::array<int, kKindCount> ways{};
  int total = 0;
  const RollRange rolls = play.heroineChance ? kHeroineChanceDrawRoll : kDrawRoll;
  for (int16_t rolled = rolls.lo; rolled <= rolls.hi; ++rolled) {
    const int16_t roll =
        decidedRoll(rolled, slot, play.afterRingPlay, play.bonusPlay, play.bonusFaceSelector);
    // Three ways a roll: the charm's memory picks one of its three kinds with a roll of its own.
    if (roll > kBonusRollBase) {
      ways[kind::Kaede] += kCharmMemoryRoll.count();
    } else if (play.charmMemory) {
      for (const CardKind k : play.charmKinds) ++ways[static_cast<std::size_t>(k)];
    } else {
      ways[static_cast<std::size_t>(kindOfRoll(roll, heroineThreshold))] += kCharmMemoryRoll.count();
    }
    total += kCharmMemoryRoll.count();
  }
  KindChances chance{};
  for (std::size_t k = 0; k < chance.size(); ++k) chance[k] = ways[k] / static_cast<double>(total);
  return chance;
}

PrizeOdds prizeOutcomes(const PrizeBands& bands) {
  PrizeOdds out;
  int16_t below = kPrizeRoll.lo - 1;
  for (std::size_t i = 0; i < kPrizeBandTops.size(); ++i) {
    out.add({static_cast<double>(bands.values[i]),
             (kPrizeBandTops[i] - below) / static_cast<double>(kPrizeRoll.count())});
    below = kPrizeBandTops[i];
  }
  return out;
}

// The number cards' factors with their chances, from the rolls 0..99.
std::vector<Outcome> numberCardOutcomes() {
  std::array<int, kFactorOfStep.size()> ways{};
  for (int16_t r = kFactorRoll.lo; r <= kFactorRoll.hi; ++r) ++ways[static_cast<std::size_t>(factorStep(r))];
  std::vector<Outcome> out;
  for (std::size_t step = 1; step < ways.size(); ++step) {
    out.push_back(
        {static_cast<double>(kFactorOfStep[step]), ways[step] / static_cast<double>(kFactorRoll.count())});
  }
  return out;
}

HandRank rankOf(const PlayConditions& play, const std::array<CardKind, 3>& hand) {
  KindCounts counts{};
  for (const CardKind k : hand) ++counts[static_cast<std::size_t>(k)];
  if (play.ringInPlay) --counts[kind::Kaede];  // the ring is no 楓
  return rankHand(counts, play.ringInPlay, play.charmInPlay);
}

// What a final hand pays depends only on its rank and its number of gold cards: its class.
constexpr std::size_t kHandClasses = (rankNumber(HandRank::NoHand) + 1) * 4;
std::size_t handClass(const PlayConditions& play, const std::array<CardKind, 3>& hand) {
  const auto golds = static_cast<std::size_t>(std::count(hand.begin(), hand.end(), kind::Kosuke));
  return static_cast<std::size_t>(rankNumber(rankOf(play, hand))) * 4 + golds;
}

// ---- what a class pays ----

// Expected points over a base's values at a multiplier, the payout limit applied to each.
double overValues(int32_t multiplier, const Outcome* first, const Outcome* last) {
  double sum = 0.0;
  for (const Outcome* base = first; base != last; ++base)
    sum += base->chance * settledPoints(multiplier, static_cast<int32_t>(base->value));
  return sum;
}

// The penalty of 役なし at a multiplier: every penalty roll as likely.
double penaltySum(int32_t multiplier) {
  const double chance = 1.0 / kPenaltyRoll.count();
  double sum = 0.0;
  for (int16_t p = kPenaltyRoll.lo; p <= kPenaltyRoll.hi; ++p) sum += chance * settledPoints(multiplier, -p);
  return sum;
}

// Three 楓: the number cards replace the multiplier; the bonus face (`face`: the starting
// multiplier) and the gold cards still count.
double threeKaedeSum(int32_t face, int32_t gold) {
  static const std::vector<Outcome> cards = numberCardOutcomes();
  const int32_t base = handRow(HandRank::ThreeKaede).points;
  double sum = 0.0;
  for (const Outcome& a : cards)
    for (const Outcome& b : cards)
      for (const Outcome& c : cards) {
        const auto factor = static_cast<int32_t>(a.value * b.value * c.value);
        sum += a.chance * b.chance * c.chance * settledPoints(saturatingMultiply(face * factor, gold), base);
      }
  return sum;
}

// The multiplier a play starts from: its bonus face's value, else 1.
int32_t startingMultiplier(const PlayConditions& play) { return play.bonusPlay ? play.bonusFaceValue : 1; }

// A set of classes, a bit each.
using ClassBits = std::array<uint64_t, (kHandClasses + 63) / 64>;
constexpr bool hasClass(const ClassBits& bits, std::size_t c) { return (bits[c / 64] >> (c % 64) & 1U) != 0; }
constexpr void addClass(ClassBits& bits, std::size_t c) { bits[c / 64] |= uint64_t{1} << (c % 64); }

// The points of the classes that read no prize and no pot (fixed points, the penalty, the
// number cards) at one starting multiplier: see settledAt.
struct SettledPoints {
  int32_t multiplier = 0;
  std::array<double, kHandClasses> points{};
  ClassBits known{};
};
const SettledPoints* settledAt(int32_t multiplier);

// Expected points by class, each worked out once. `tabled`: the classes settledAt has are
// looked up (the judge's sums), else every class is worked out (the plain ones).
class Evaluator {
 public:
  Evaluator(const PlayConditions& play, bool tabled) : play_(play) {
    settled_ = tabled ? settledAt(startingMultiplier(play)) : nullptr;
    if (settled_ == nullptr) return;
    tabled_ = settled_->known;
    // The table is made outside a repeat series: the repeat rank's classes are worked out,
    // but for three 楓, whose number cards replace every multiplier.
    const auto repeat = static_cast<std::size_t>(rankNumber(play.repeatRank));
    if (play.repeatRank != HandRank::ThreeKaede && repeat < kHandClasses / 4)
      tabled_[repeat * 4 / 64] &= ~(uint64_t{0xF} << (repeat * 4 % 64));
  }

  double points(const std::array<CardKind, 3>& hand) { return ofClass(handClass(play_, hand)); }

  double ofClass(std::size_t handClass) {
    if (hasClass(tabled_, handClass)) return settled_->points[handClass];
    if (!hasClass(known_, handClass)) {
      points_[handClass] = compute(static_cast<HandRank>(handClass / 4), handClass % 4);
      addClass(known_, handClass);
    }
    return points_[handClass];
  }

 private:
  double compute(HandRank rank, std::size_t golds) const {
    int32_t gold = 1;
    for (std::size_t i = 0; i < golds; ++i) gold *= kGoldCardFactor;
    gold = std::min(gold, kGoldFactorCap);
    if (rank == HandRank::ThreeKaede) return threeKaedeSum(startingMultiplier(play_), gold);
    int32_t m = repeatMultiplier(play_.savedMultiplier, rank, play_.repeatRank);
    if (play_.bonusPlay) m *= play_.bonusFaceValue;
    if (rank != HandRank::NoHand) m = saturatingMultiply(m, gold);
    const auto single = [&](int32_t value) {
      const Outcome base{static_cast<double>(value), 1.0};
      return overValues(m, &base, &base + 1);
    };
    switch (handRow(rank).pays) {
      case Pays::Fixed: return single(handRow(rank).points);
      case Pays::TripleHeroinesPrize:
        return overValues(m, play_.tripleHeroinesPrize.begin(), play_.tripleHeroinesPrize.end());
      case Pays::PieDayPrize: return overValues(m, play_.pieDayPrize.begin(), play_.pieDayPrize.end());
      case Pays::PigeonPrize: return overValues(m, play_.pigeonPrize.begin(), play_.pigeonPrize.end());
      case Pays::ProgressivePot: return single(play_.progressivePot);
      case Pays::BewitchedPot: return single(play_.bewitchedPot);
      case Pays::Penalty: return penaltySum(m);
    }
    return 0.0;
  }

  const PlayConditions& play_;
  const SettledPoints* settled_ = nullptr;
  ClassBits tabled_{};                       // the classes looked up in settled_
  std::array<double, kHandClasses> points_;  // by class, where known_ says
  ClassBits known_{};
};

// ---- the plain enumeration ----

// Walks every final hand that the dealt cards can become under the holds, with its chance.
template <class Visit>
void forEachRedraw(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                   const std::array<bool, 3>& holds, Visit&& visit) {
  std::array<KindChances, 3> slot{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (holds[i]) {
      slot[i][static_cast<std::size_t>(dealt[i])] = 1.0;
    } else {
      slot[i] = drawChances(play, static_cast<int16_t>(i), kRedrawHeroineThreshold);
    }
  }
  for (int a = 0; a < kKindCount; ++a) {
    const double pa = slot[0][static_cast<std::size_t>(a)];
    if (pa == 0.0) continue;
    for (int b = 0; b < kKindCount; ++b) {
      const double pb = slot[1][static_cast<std::size_t>(b)];
      if (pb == 0.0) continue;
      for (int c = 0; c < kKindCount; ++c) {
        const double pc = slot[2][static_cast<std::size_t>(c)];
        if (pc == 0.0) continue;
        visit(std::array<CardKind, 3>{static_cast<CardKind>(a), static_cast<CardKind>(b),
                                      static_cast<CardKind>(c)},
              pa * pb * pc);
      }
    }
  }
}

template <class Classes>
double expectedOver(Evaluator& evaluator, const Classes& classes) {
  double sum = 0.0;
  for (const ClassChance& c : classes) sum += c.chance * evaluator.ofClass(c.handClass);
  return sum;
}

std::size_t holdIndex(const std::array<bool, 3>& holds) {
  return (holds[0] ? 1U : 0U) | (holds[1] ? 2U : 0U) | (holds[2] ? 4U : 0U);
}

}  // namespace

// ---- the judge's sums ----
// The same hands in the same order, the same products summed in the same order, the same
// points: only what does not change from play to play is looked up instead of done again.

// Outside the unnamed namespace, as the cache's entries hold them.
namespace detail {

// The kinds a slot's card can be after Change, with their chances, in kind order: the kinds
// that drawChances gives a chance, or the one card held. Entries past `count` are unset.
struct SlotDraw {
  std::size_t count = 0;
  std::array<uint8_t, kKindCount> kinds;
  std::array<double, kKindCount> chances;

  static SlotDraw held(CardKind k) {
    SlotDraw d;
    d.count = 1;
    d.kinds[0] = static_cast<uint8_t>(k);
    d.chances[0] = 1.0;
    return d;
  }
  static SlotDraw drawn(const KindChances& chance) {
    SlotDraw d;
    for (std::size_t k = 0; k < chance.size(); ++k) {
      if (chance[k] == 0.0) continue;
      d.kinds[d.count] = static_cast<uint8_t>(k);
      d.chances[d.count++] = chance[k];
    }
    return d;
  }
  // The card comes back as this kind whether it is held or not.
  bool certainly(CardKind k) const { return count == 1 && kinds[0] == k && chances[0] == 1.0; }
};

// Each slot's card after Change if it is not held, and what decides the rank besides the cards.
struct Redraws {
  std::array<SlotDraw, 3> slots;
  bool ring = false;
  bool charm = false;

  explicit Redraws(const PlayConditions& play) : ring(play.ringInPlay), charm(play.charmInPlay) {
    for (std::size_t i = 0; i < slots.size(); ++i)
      slots[i] = SlotDraw::drawn(drawChances(play, static_cast<int16_t>(i), kRedrawHeroineThreshold));
  }

  // The slots (as bits, left the lowest) whose card comes back as dealt whether it is held or
  // not: holding them changes no chance, so holds that differ only there share one sum.
  unsigned sameEitherWay(const std::array<CardKind, 3>& dealt) const {
    unsigned same = 0;
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i].certainly(dealt[i])) same |= 1U << i;
    return same;
  }
};

}  // namespace detail

namespace {

using detail::Redraws;
using detail::SlotDraw;

// The class of every three kinds in slot order, with and without the ring and the charm in
// play: handClass's own answers, worked out once for each set of cards (a class reads the
// counts of the kinds, not their order) and looked up for the hundreds of hands one
// judgement sums over.
class ClassTable {
 public:
  ClassTable() {
    for (const bool ring : {false, true}) {
      for (const bool charm : {false, true}) {
        PlayConditions play;
        play.ringInPlay = ring;
        play.charmInPlay = charm;
        for (std::size_t a = 0; a < kKindCount; ++a) {
          for (std::size_t b = a; b < kKindCount; ++b) {
            for (std::size_t c = b; c < kKindCount; ++c) {
              const auto sameClass = static_cast<uint8_t>(handClass(
                  play, {static_cast<CardKind>(a), static_cast<CardKind>(b), static_cast<CardKind>(c)}));
              reachable_[sameClass] = true;
              for (const auto& [x, y, z] : {std::array{a, b, c}, std::array{a, c, b}, std::array{b, a, c},
                                            std::array{b, c, a}, std::array{c, a, b}, std::array{c, b, a}})
                classes_[index(ring, charm, x, y) + z] = sameClass;
            }
          }
        }
      }
    }
  }
  // The classes of the hands with these two cards on the left, by the right card.
  const uint8_t* row(bool ring, bool charm, std::size_t left, std::size_t middle) const {
    return &classes_[index(ring, charm, left, middle)];
  }
  // Some hand has this class.
  bool reachable(std::size_t handClass) const { return reachable_[handClass]; }

 private:
  static std::size_t index(bool ring, bool charm, std::size_t left, std::size_t middle) {
    const std::size_t plane = (ring ? 2U : 0U) + (charm ? 1U : 0U);
    return ((plane * kKindCount + left) * kKindCount + middle) * kKindCount;
  }
  static_assert(kHandClasses <= 256, "a class fits a byte");
  std::array<uint8_t, 4 * kKindCount * kKindCount * kKindCount> classes_{};
  std::array<bool, kHandClasses> reachable_{};
};

const ClassTable& classTable() {
  static const ClassTable table;
  return table;
}

// The points of every class a hand can have that reads no prize and no pot, at each
// multiplier a play starts from (1, and each bonus face's value), outside a repeat series:
// the plain evaluator's own sums, worked out once each, as they are the same at every Change.
const SettledPoints* settledAt(int32_t multiplier) {
  static const auto table = [] {
    std::vector<SettledPoints> out;
    const auto add = [&](int32_t m) {
      for (const SettledPoints& known : out)
        if (known.multiplier == m) return;
      PlayConditions play;
      play.bonusPlay = m != 1;
      play.bonusFaceValue = static_cast<int16_t>(m);
      Evaluator plain(play, false);
      SettledPoints& settled = out.emplace_back();
      settled.multiplier = m;
      for (std::size_t c = 0; c < kHandClasses; ++c) {
        const auto rank = static_cast<HandRank>(c / 4);
        const Pays pays = handRow(rank).pays;
        if (!classTable().reachable(c)) continue;
        if (rank != HandRank::ThreeKaede && pays != Pays::Fixed && pays != Pays::Penalty) continue;
        settled.points[c] = plain.ofClass(c);
        addClass(settled.known, c);
      }
    };
    add(1);
    for (const BonusFace& face : kBonusFaces) add(face.value);
    return out;
  }();
  for (const SettledPoints& settled : table)
    if (settled.multiplier == multiplier) return &settled;
  return nullptr;
}

// A list of class chances in class order, in place: one entry per class at most.
struct ClassList {
  std::array<ClassChance, kHandClasses> entries;
  std::size_t size = 0;
  std::span<const ClassChance> view() const { return {entries.data(), size}; }
};

// redrawClasses' sums over the slots' draws, into `out`.
void sumClasses(const std::array<const SlotDraw*, 3>& slots, bool ring, bool charm, ClassList& out) {
  const ClassTable& table = classTable();
  std::array<double, kHandClasses> chance;  // read only where `seen` says it was written
  ClassBits seen{};
  const SlotDraw& left = *slots[0];
  const SlotDraw& middle = *slots[1];
  const SlotDraw& right = *slots[2];
  if (left.count == 1 && middle.count == 1 && right.count == 1) {  // one hand: its class, its chance
    const uint8_t c = table.row(ring, charm, left.kinds[0], middle.kinds[0])[right.kinds[0]];
    out.entries[0] = {c, left.chances[0] * middle.chances[0] * right.chances[0]};
    out.size = 1;
    return;
  }
  for (std::size_t i = 0; i < left.count; ++i) {
    const double pa = left.chances[i];
    for (std::size_t j = 0; j < middle.count; ++j) {
      const double pab = pa * middle.chances[j];
      const uint8_t* row = table.row(ring, charm, left.kinds[i], middle.kinds[j]);
      for (std::size_t k = 0; k < right.count; ++k) {
        const std::size_t c = row[right.kinds[k]];
        const double p = pab * right.chances[k];
        // The first product of a class is the plain sum's 0 + p.
        if (hasClass(seen, c)) {
          chance[c] += p;
        } else {
          chance[c] = p;
          addClass(seen, c);
        }
      }
    }
  }
  out.size = 0;
  for (std::size_t w = 0; w < seen.size(); ++w) {
    for (uint64_t bits = seen[w]; bits != 0; bits &= bits - 1) {
      const std::size_t c = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      out.entries[out.size++] = {static_cast<uint16_t>(c), chance[c]};
    }
  }
}

}  // namespace

// One set of draw rules: each slot's card after Change, and the lists of class chances made
// from them.
struct OddsCache::Draw {
  explicit Draw(const PlayConditions& play) : redraws(play) {}

  detail::Redraws redraws;
  // The class chances with no card held ([0]) and with one card held (1 + slot × 15 + kind),
  // each made the first time it is asked for.
  std::array<std::vector<ClassChance>, 1 + kSlotCount * kKindCount> lists;
  std::array<bool, 1 + kSlotCount * kKindCount> made{};
};

namespace {

// The chances of the classes after Change with the cards of `held` (bits, left the lowest)
// held, summed into `scratch`, and kept in `kept` when it keeps that list.
std::span<const ClassChance> sumAfter(const Redraws& redraws, const std::array<CardKind, 3>& dealt,
                                      unsigned held, ClassList& scratch, std::vector<ClassChance>* kept) {
  std::array<SlotDraw, 3> heldCards;
  std::array<const SlotDraw*, 3> slots{};
  for (std::size_t i = 0; i < 3; ++i) {
    if ((held & (1U << i)) != 0) {
      heldCards[i] = SlotDraw::held(dealt[i]);
      slots[i] = &heldCards[i];
    } else {
      slots[i] = &redraws.slots[i];
    }
  }
  sumClasses(slots, redraws.ring, redraws.charm, scratch);
  if (kept == nullptr) return scratch.view();
  kept->assign(scratch.entries.begin(), scratch.entries.begin() + static_cast<std::ptrdiff_t>(scratch.size));
  return *kept;
}

// The same from the cache's draw when it keeps the list (at most one card held), made there
// the first time.
std::span<const ClassChance> classesAfter(const Redraws& redraws, const std::array<CardKind, 3>& dealt,
                                          unsigned held, ClassList& scratch, OddsCache::Draw* draw) {
  if (draw == nullptr || std::popcount(held) > 1) return sumAfter(redraws, dealt, held, scratch, nullptr);
  std::size_t list = 0;
  for (std::size_t i = 0; i < 3; ++i)
    if ((held & (1U << i)) != 0) list = 1 + i * kKindCount + static_cast<std::size_t>(dealt[i]);
  if (draw->made[list]) return draw->lists[list];
  draw->made[list] = true;
  return sumAfter(redraws, dealt, held, scratch, &draw->lists[list]);
}

// Past this many sets of draw rules the cache starts afresh: the charm's memories make many
// (about 1,400 in 100,000 games), each a few kilobytes.
constexpr std::size_t kCacheBound = 1 << 12;

// What decides the redrawn cards and the rank, in one number: the flags, the bonus face of a
// bonus play and the kinds of a charm's memory (each 0..14).
uint64_t drawKey(const PlayConditions& play) {
  uint64_t key = (play.bonusPlay ? 1U : 0U) | (play.ringInPlay ? 2U : 0U) | (play.charmInPlay ? 4U : 0U) |
                 (play.afterRingPlay ? 8U : 0U) | (play.heroineChance ? 16U : 0U) |
                 (play.charmMemory ? 32U : 0U);
  if (play.bonusPlay) key |= uint64_t{static_cast<uint16_t>(play.bonusFaceSelector)} << 6;
  if (play.charmMemory) {
    for (std::size_t i = 0; i < play.charmKinds.size(); ++i)
      key |= uint64_t{static_cast<uint8_t>(play.charmKinds[i])} << (22 + 8 * i);
  }
  return key;
}

}  // namespace

OddsCache::OddsCache() = default;
OddsCache::~OddsCache() = default;
OddsCache::OddsCache(OddsCache&&) noexcept = default;
OddsCache& OddsCache::operator=(OddsCache&&) noexcept = default;

OddsCache::Draw& OddsCache::draw(const PlayConditions& play) {
  const uint64_t key = drawKey(play);
  auto found = draws_.find(key);
  if (found == draws_.end()) {
    if (draws_.size() >= kCacheBound) draws_.clear();
    found = draws_.emplace(key, std::make_unique<Draw>(play)).first;
  }
  return *found->second;
}

std::span<const ClassChance> OddsCache::classes(const PlayConditions& play,
                                                const std::array<CardKind, 3>& dealt,
                                                const std::array<bool, 3>& holds) {
  Draw& d = draw(play);
  ClassList scratch;
  const unsigned held = static_cast<unsigned>(holdIndex(holds)) & ~d.redraws.sameEitherWay(dealt);
  const std::span<const ClassChance> list = classesAfter(d.redraws, dealt, held, scratch, &d);
  if (list.data() != scratch.entries.data()) return list;
  scratch_.assign(list.begin(), list.end());
  return scratch_;
}

std::string_view policyName(HoldPolicy policy) {
  switch (policy) {
    case HoldPolicy::None: return "none";
    case HoldPolicy::All: return "all";
    case HoldPolicy::Best: return "best";
    case HoldPolicy::Hint: return "hint";
  }
  return "";
}

KindOdds rolledKindOdds(int16_t heroineThreshold, bool heroineChance) {
  KindOdds odds;
  const RollRange rolls = heroineChance ? kHeroineChanceDrawRoll : kDrawRoll;
  for (int16_t roll = rolls.lo; roll <= rolls.hi; ++roll) {
    ++odds.ways[static_cast<std::size_t>(kindOfRoll(roll, heroineThreshold))];
    ++odds.rolls;
  }
  return odds;
}

PlayConditions averagePlay(Middle middle) {
  PlayConditions play;
  play.bonusPlay = middle != kOrdinaryPlay;
  if (play.bonusPlay) {
    play.bonusFaceSelector = middle;
    play.bonusFaceValue = bonusFace(middle).value;
    play.ringInPlay = middle == kSelectorRing;
    play.charmInPlay = middle == kSelectorCharm;
  }
  play.tripleHeroinesPrize = prizeOutcomes(kTripleHeroinesPrizes);
  play.pieDayPrize = prizeOutcomes(kPieDayPrizes);
  play.pigeonPrize = prizeOutcomes(kPigeonPrizes);
  play.progressivePot = kProgressivePotStart;
  play.bewitchedPot = kBewitchedPotStart;
  return play;
}

PlayConditions currentPlay(const GameState& s) {
  PlayConditions play;
  play.bonusPlay = s.bonusPlay();
  play.bonusFaceSelector = s.bonusFaceSelector;
  play.bonusFaceValue = play.bonusPlay ? s.bonusFaceValue : int16_t{1};
  play.ringInPlay = s.ringPlay();
  play.charmInPlay = s.charmPlay();
  play.afterRingPlay = s.afterRingPlay();
  play.heroineChance = s.heroineChance();
  play.charmMemory = s.charmMemory();
  if (play.charmMemory) play.charmKinds = s.charmKinds;
  play.savedMultiplier = s.savedMultiplier;
  play.repeatRank = s.repeatRank;
  play.tripleHeroinesPrize = {{static_cast<double>(s.tripleHeroinesPrize), 1.0}};
  play.pieDayPrize = {{static_cast<double>(s.pieDayPrize), 1.0}};
  play.pigeonPrize = {{static_cast<double>(s.pigeonPrize), 1.0}};
  play.progressivePot = s.progressivePot;
  play.bewitchedPot = s.bewitchedPot;
  return play;
}

double expectedPoints(const PlayConditions& play, const std::array<CardKind, 3>& hand) {
  Evaluator evaluator(play, false);
  return evaluator.points(hand);
}

std::vector<ClassChance> redrawClasses(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                                       const std::array<bool, 3>& holds) {
  std::array<double, kHandClasses> chance{};
  forEachRedraw(play, dealt, holds, [&](const auto& hand, double p) { chance[handClass(play, hand)] += p; });
  std::vector<ClassChance> out;
  for (std::size_t c = 0; c < chance.size(); ++c)
    if (chance[c] != 0.0) out.push_back({static_cast<uint16_t>(c), chance[c]});
  return out;
}

double expectedAfterHolds(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                          const std::array<bool, 3>& holds) {
  Evaluator evaluator(play, false);
  return expectedOver(evaluator, redrawClasses(play, dealt, holds));
}

namespace {

HoldOdds holdOdds(const PlayConditions& play, const std::array<CardKind, 3>& dealt, const Redraws& redraws,
                  OddsCache::Draw* kept) {
  Evaluator evaluator(play, true);
  ClassList scratch;
  // Holds that differ only in cards that come back the same share one sum.
  const unsigned same = redraws.sameEitherWay(dealt);
  std::array<double, 8> sums{};
  unsigned summed = 0;
  HoldOdds odds;
  for (unsigned h = 0; h < odds.expected.size(); ++h) {
    const unsigned held = h & ~same;
    if ((summed & (1U << held)) == 0) {
      sums[held] = expectedOver(evaluator, classesAfter(redraws, dealt, held, scratch, kept));
      summed |= 1U << held;
    }
    odds.expected[h] = sums[held];
  }
  const std::array<bool, 3> all{true, true, true};
  odds.best = {all, odds.of(all)};
  for (const bool middle : {true, false}) {
    for (const bool left : {false, true}) {
      for (const bool right : {false, true}) {
        const std::array<bool, 3> holds{left, middle, right};
        if (holds == all) continue;
        // Ties keep the cards: holding more is never worse for the player.
        if (!noBetter(odds.of(holds), odds.best.expectedPoints)) odds.best = {holds, odds.of(holds)};
      }
    }
  }
  return odds;
}

}  // namespace

HoldOdds holdOdds(const PlayConditions& play, const std::array<CardKind, 3>& dealt, OddsCache* cache) {
  if (cache != nullptr) {
    OddsCache::Draw& kept = cache->draw(play);
    return holdOdds(play, dealt, kept.redraws, &kept);
  }
  return holdOdds(play, dealt, Redraws(play), nullptr);
}

double HoldOdds::of(const std::array<bool, 3>& holds) const { return expected[holdIndex(holds)]; }

HoldChoice bestHoldChoice(const PlayConditions& play, const std::array<CardKind, 3>& dealt) {
  return holdOdds(play, dealt).best;
}

std::array<bool, 3> bestHolds(Middle middle, const std::array<CardKind, 3>& dealt) {
  return bestHoldChoice(averagePlay(middle), dealt).holds;
}

PlayOdds playOdds(Middle middle, HoldPolicy policy) {
  const PlayConditions play = averagePlay(middle);
  Evaluator evaluator(play, true);
  std::array<KindChances, 3> deal{};
  for (std::size_t i = 0; i < 3; ++i)
    deal[i] = drawChances(play, static_cast<int16_t>(i), kDealHeroineThreshold);
  PlayOdds odds;
  for (int a = 0; a < kKindCount; ++a) {
    for (int b = 0; b < kKindCount; ++b) {
      for (int c = 0; c < kKindCount; ++c) {
        const double chance = deal[0][static_cast<std::size_t>(a)] * deal[1][static_cast<std::size_t>(b)] *
                              deal[2][static_cast<std::size_t>(c)];
        if (chance == 0.0) continue;
        const std::array<CardKind, 3> dealt{static_cast<CardKind>(a), static_cast<CardKind>(b),
                                            static_cast<CardKind>(c)};
        std::array<bool, 3> holds{false, false, false};
        if (policy == HoldPolicy::All) holds = {true, true, true};
        if (policy == HoldPolicy::Best || policy == HoldPolicy::Hint)
          holds = bestHoldChoice(play, dealt).holds;
        forEachRedraw(play, dealt, holds, [&](const auto& hand, double p) {
          odds.rank[rankOf(play, hand)] += chance * p;
          odds.expectedPoints += chance * p * evaluator.points(hand);
        });
      }
    }
  }
  return odds;
}

}  // namespace ayaboshi
