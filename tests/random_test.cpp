// The source of chance: the mapping of r to a whole number in every range the game draws from,
// scripted values, and reseeding.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "game_fixture.h"
#include "random_source.h"

namespace ayaboshi {
namespace {

// Holds one inclusive range that the game draws whole numbers from, as the lo and hi bounds passed
// to randomInRange.
struct Range {
  int16_t lo;
  int16_t hi;
};
// Lets googletest print a parameter as "lo..hi" in failure messages, such as "88..100".
std::ostream& operator<<(std::ostream& out, const Range& r) { return out << r.lo << ".." << r.hi; }

// Every range the game draws from.
constexpr std::array<Range, 11> kGameRanges{{
    {0, 100},   // card roll
    {88, 100},  // card roll in the ヒロインチャンス
    {0, 2},     // charm memory entry
    {30, 200},  // penalty of no hand
    {1, 100},   // rate, prizes, bonus card
    {0, 99},    // ３カードチャンス number card
    {1, 1000},  // roulette stop
    {1, 2},     // roulette approach
    {40, 48},   // first slowdown
    {10, 13},   // second slowdown
    {1, 3},     // roulette tease
}};

// Each test in this suite runs once for every range in kGameRanges.
class RangeTest : public ::testing::TestWithParam<Range> {};

// An r of zero must give lo, and the largest float below one must give hi, so both ends of every
// range can be drawn. Two values are queued here and taken in that order by the two calls.
TEST_P(RangeTest, ZeroGivesLoAndJustBelowOneGivesHi) {
  const Range range = GetParam();
  RandomSource random = RandomSource::seeded(1);
  random.queue(0.0F);
  random.queue(std::nextafter(1.0F, 0.0F));
  EXPECT_EQ(randomInRange(random, range.lo, range.hi), range.lo);
  EXPECT_EQ(randomInRange(random, range.lo, range.hi), range.hi);
}

// Walks every value from lo to hi, queuing the r that testing::rFor gives for that value, and
// expects randomInRange to map it back to that same value. This checks that no value in the range
// is skipped.
TEST_P(RangeTest, EveryValueHasItsShareOfTheUnitInterval) {
  const Range range = GetParam();
  RandomSource random = RandomSource::seeded(1);
  for (int v = range.lo; v <= range.hi; ++v) {
    random.queue(testing::rFor(range.lo, range.hi, v));
    EXPECT_EQ(randomInRange(random, range.lo, range.hi), v);
  }
}

// Draws 20000 times from a seeded source and requires every result to lie inside lo..hi.
TEST_P(RangeTest, GeneratedValuesStayInRange) {
  const Range range = GetParam();
  RandomSource random = RandomSource::seeded(12345);
  // One counter per value, indexed by v - lo. For 88..100 that makes 13 counters.
  std::vector<int> seen(static_cast<std::size_t>(range.hi - range.lo + 1), 0);
  for (int i = 0; i < 20000; ++i) {
    const int v = randomInRange(random, range.lo, range.hi);
    ASSERT_GE(v, range.lo);
    ASSERT_LE(v, range.hi);
    ++seen[static_cast<std::size_t>(v - range.lo)];
  }
  // The check that every value was drawn only runs for spans under 200. The 1..1000 roulette stop
  // is left out, because 20000 draws need not reach every one of its values.
  if (range.hi - range.lo < 200) {
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_GT(seen[i], 0) << "never drew " << range.lo + i;
  }
}

// Names each instance from its bounds, for example "From88To100", so a failing range is easy to
// find.
INSTANTIATE_TEST_SUITE_P(GameRanges, RangeTest, ::testing::ValuesIn(kGameRanges),
                         [](const ::testing::TestParamInfo<Range>& info) {
                           return "From" + std::to_string(info.param.lo) + "To" +
                                  std::to_string(info.param.hi);
                         });

// Each case queues one r on a fresh source and expects floor((hi - lo + 1) * r) + lo. For 0.5 in
// 88..100 the span is 13, 13 * 0.5 = 6.5 floors to 6, and 6 + 88 = 94. For 0.6666 in 0..2, 3 *
// 0.6666 = 1.9998 gives 1, while 0.6667 gives 2.0001 and so 2. For 0.998 in 1..1000, 998 + 1 =
// 999.
TEST(RandomInRange, IsFloorOfSpanTimesRPlusLo) {
  struct Case {
    float r;
    int16_t lo, hi;
    int expected;
  };
  const Case cases[] = {
      {0.5F, 0, 99, 50},   {0.25F, 0, 99, 25},   {0.75F, 1, 100, 76},     {0.5F, 1, 1000, 501},
      {0.5F, 88, 100, 94}, {0.5F, 30, 200, 115}, {0.5F, 1, 2, 2},         {0.4999F, 1, 2, 1},
      {0.6666F, 0, 2, 1},  {0.6667F, 0, 2, 2},   {0.999F, 1, 1000, 1000}, {0.998F, 1, 1000, 999},
  };
  for (const Case& c : cases) {
    RandomSource random = RandomSource::seeded(1);
    random.queue(c.r);
    EXPECT_EQ(randomInRange(random, c.lo, c.hi), c.expected) << "r " << c.r << " in " << c.lo << ".." << c.hi;
  }
}

// With r exactly one the formula would give floor(100 * 1) + 1 = 101, so the expected 100 shows
// the result is held at hi.
TEST(RandomInRange, NeverLeavesTheRangeEvenForAValueOfOne) {
  RandomSource random = RandomSource::seeded(1);
  random.queue(1.0F);
  EXPECT_EQ(randomInRange(random, 1, 100), 100);
}

// Sixty thousand draws must all fall in [0, 1), and each third of that interval must get between
// 30% and 37% of them, which is 18000 to 22200 draws.
TEST(RandomSource, GeneratorValuesLieInTheUnitIntervalAndSpreadEvenly) {
  RandomSource random = RandomSource::seeded(99);
  std::array<int, 3> thirds{};
  constexpr int kDraws = 60000;
  for (int i = 0; i < kDraws; ++i) {
    const float r = random.next();
    ASSERT_GE(r, 0.0F);
    ASSERT_LT(r, 1.0F);
    // Near 1, r * 3.0F can round up to 3.0F in float. The min keeps the index at 2 for such draws.
    ++thirds[static_cast<std::size_t>(std::min(2, static_cast<int>(r * 3.0F)))];
  }
  for (const int n : thirds) {
    EXPECT_GT(n, kDraws * 30 / 100);
    EXPECT_LT(n, kDraws * 37 / 100);
  }
}

// Queued values are handed out first, in the order they were queued, and queued() counts the ones
// still waiting.
TEST(RandomSource, ScriptedValuesComeFirstInOrderThenTheSeededSequence) {
  RandomSource plain = RandomSource::seeded(7);
  const float first = plain.next();
  const float second = plain.next();

  RandomSource scripted = RandomSource::seeded(7);
  scripted.queue(0.25F);
  scripted.queue(0.75F);
  EXPECT_EQ(scripted.queued(), 2U);
  EXPECT_EQ(scripted.next(), 0.25F);
  EXPECT_EQ(scripted.next(), 0.75F);
  EXPECT_EQ(scripted.queued(), 0U);
  // The scripted values did not move the generator on.
  EXPECT_EQ(scripted.next(), first);
  EXPECT_EQ(scripted.next(), second);
}

// On a source made by seeded(), reseed() changes nothing, so b matches a even though b is reseeded
// before every draw. setSeed() does restart the sequence: c's first draw after setSeed(42) equals
// a's first draw, and seed 43 gives a different first draw.
TEST(RandomSource, SeededSourceIgnoresReseedingAndRestartsFromASeed) {
  RandomSource a = RandomSource::seeded(42);
  RandomSource b = RandomSource::seeded(42);
  std::vector<float> fromA;
  std::vector<float> fromB;
  for (int i = 0; i < 10; ++i) {
    fromA.push_back(a.next());
    b.reseed(0);
    fromB.push_back(b.next());
  }
  EXPECT_EQ(fromA, fromB);

  RandomSource c = RandomSource::seeded(1);
  c.next();
  c.setSeed(42);
  EXPECT_EQ(c.next(), fromA[0]);

  RandomSource other = RandomSource::seeded(43);
  EXPECT_NE(other.next(), fromA[0]);
}

// Returns the next n values in order. Queued values are included, because they come out of next()
// first.
std::vector<float> draw(RandomSource& random, int n) {
  std::vector<float> out;
  for (int i = 0; i < n; ++i) out.push_back(random.next());
  return out;
}

// On a reseeding source, reseeding twice with the same time must not replay the same eight draws.
TEST(RandomSource, TwoReseedsAtTheSameGameTimeGiveDifferentSequences) {
  RandomSource random = RandomSource::reseeding(1234567);
  random.reseed(500);
  const auto first = draw(random, 8);
  random.reseed(500);
  const auto second = draw(random, 8);
  EXPECT_NE(first, second);
}

// What makes a kept game play again: the same start state and reseed times give the same
// draws, and another reseed time gives others.
TEST(RandomSource, ReseedingSourceFollowsItsStateAndTheReseedTimes) {
  // b starts from a's state before a has drawn anything, so it must follow a exactly. c starts
  // from the same seed but is reseeded at 1001 instead of 1000, which must change its draws.
  RandomSource a = RandomSource::reseeding(99);
  RandomSource b = RandomSource::reseeding(a.state());
  RandomSource c = RandomSource::reseeding(99);
  std::vector<float> fromA;
  std::vector<float> fromB;
  std::vector<float> fromC;
  // At each reseed time, all three sources take three draws, and the draws go into their own
  // vectors.
  for (uint64_t t : {0, 500, 1000, 1500, 4000}) {
    a.reseed(t);
    b.reseed(t);
    c.reseed(t == 1000 ? 1001 : t);
    for (const auto& [source, out] : {std::pair{&a, &fromA}, std::pair{&b, &fromB}, std::pair{&c, &fromC}}) {
      const auto drawn = draw(*source, 3);
      out->insert(out->end(), drawn.begin(), drawn.end());
    }
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);
  // After matching reseeds and draws, a and b must also end in the same state. Without this, a
  // game saved from that state could not be played again.
  EXPECT_EQ(a.state(), b.state());
}

// A queued value still comes first after a reseed. Then a thousand reseed-and-draw rounds must
// each give a value in [0, 1).
TEST(RandomSource, ReseedingSourceDrawsInTheUnitIntervalAndHonoursTheQueue) {
  RandomSource random = RandomSource::reseeding(1234567);
  random.queue(0.5F);
  random.reseed(0);
  EXPECT_EQ(random.next(), 0.5F);
  for (uint64_t t = 0; t < 1000; ++t) {
    random.reseed(t);
    const float r = random.next();
    ASSERT_GE(r, 0.0F);
    ASSERT_LT(r, 1.0F);
  }
}

}  // namespace
}  // namespace ayaboshi
