// The mean and the median of scores, as the simulator and the history summarise them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "statistics.h"

namespace ayaboshi {
namespace {

TEST(Statistics, MeanAndMedianOfSortedScores) {
  struct Case {
    std::vector<int64_t> sorted;
    double mean;
    double median;
  };
  const Case cases[] = {
      {{}, 0.0, 0.0},
      {{-7}, -7.0, -7.0},
      {{1, 2, 10}, 13.0 / 3.0, 2.0},                           // odd: the middle one
      {{-3, 4}, 0.5, 0.5},                                     // even: halfway between the middle two
      {{1, 2, 3, 100}, 26.5, 2.5},                             // the extremes move the mean only
      {{2147483647, 2147483647}, 2147483647.0, 2147483647.0},  // a sum past 32 bits
      {{-2147483648, 0, 2147483647, 2147483647}, 536870911.5, 1073741823.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mean(c.sorted), c.mean) << ::testing::PrintToString(c.sorted);
    EXPECT_EQ(medianOfSorted(c.sorted), c.median) << ::testing::PrintToString(c.sorted);
  }
}

}  // namespace
}  // namespace ayaboshi
