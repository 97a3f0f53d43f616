// The mean and the median of whole numbers (the scores of many games), as the simulator's
// statistics and the history's summary show them.
#pragma once

#include <cstddef>
#include <iterator>
#include <ranges>

namespace ayaboshi {

// 0 for no values. Summed in double: exact while the sum stays within 2^53.
template <std::ranges::sized_range Values>
double mean(const Values& values) {
  const auto n = std::ranges::size(values);
  if (n == 0) return 0.0;
  double sum = 0.0;
  for (const auto& v : values) sum += static_cast<double>(v);
  return sum / static_cast<double>(n);
}

// Of values sorted in ascending order: the middle one, or halfway between the two middle
// ones; 0 for no values.
template <std::ranges::random_access_range Sorted>
double medianOfSorted(const Sorted& sorted) {
  const auto n = static_cast<std::size_t>(std::ranges::size(sorted));
  if (n == 0) return 0.0;
  const auto at = [&](std::size_t i) {
    return static_cast<double>(
        std::ranges::begin(sorted)[static_cast<std::ranges::range_difference_t<Sorted>>(i)]);
  };
  return n % 2 == 1 ? at(n / 2) : (at(n / 2 - 1) + at(n / 2)) / 2.0;
}

}  // namespace ayaboshi
