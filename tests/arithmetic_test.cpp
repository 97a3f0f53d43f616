// Rounding as the game rounds (halves to the even neighbour) and 32-bit results that stop at
// the ends of their range.
#include <gtest/gtest.h>

#include <limits>

#include "arithmetic.h"

namespace ayaboshi {
namespace {

// Besides exact halves, the cases include values just off a half, exact integers, the largest
// double below 0.5 (which must still give 0) and 1e15 + 0.5. A double holds that last value
// exactly, so it is a true half and goes to the even 1e15.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double x;
    double rounded;
  };
  const Case cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {10000.5, 10000},
      {10001.5, 10002},
      {10012.34, 10012},
      {-1123.4, -1123},
      {-1004.6, -1005},
      {0.49999999999999994, 0},
      {999999999.5, 1000000000},
      {-999999999.5, -1000000000},
      {12.0, 12},
      {-7.0, -7},
      {1e15 + 0.5, 1e15},
  };
  for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.x), c.rounded) << c.x;
}

// 46341 × 46340 = 2147441940 lies just under 2147483647 and comes through unchanged. 250000 ×
// 10000 = 2.5e9 overflows and stops at the maximum, or at the minimum when a factor is negative.
TEST(Saturating, ProductsAndSumsStopAtTheEndsOfTheRange) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(saturatingMultiply(250000, 10000), kMax);
  EXPECT_EQ(saturatingMultiply(-250000, 10000), kMin);
  EXPECT_EQ(saturatingMultiply(46341, 46340), 2147441940);
  EXPECT_EQ(saturatingAdd(kMax - 5, 10), kMax);
  EXPECT_EQ(saturatingAdd(kMin + 5, -10), kMin);
  EXPECT_EQ(saturatingAdd(1500000000, -200), 1499999800);
}

}  // namespace
}  // namespace ayaboshi
