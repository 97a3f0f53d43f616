/*
 * Prints exact odds tables, one block for the ordinary play and one for each bonus-face selector
 * 2..7, and within each block one table for each of the three hold policies. playOdds does all the
 * computing. This function only formats what it returns: the expected points for one play, then
 * every rank that can come, with its rank number, its probability and the hand table's text. A
 * closing note states the assumptions behind the expected points.
 */
#include "odds_command.h"

#include <ostream>

#include "odds.h"
#include "rules.h"

namespace ayaboshi {

int oddsMain(std::ostream& out) {
  constexpr std::array<std::string_view, 8> kMiddleNames{
      "ordinary play", "",          "bonus 楓×2",  "bonus 楓×5",
      "bonus 楓×50",   "bonus 500", "bonus charm", "bonus ring"};
  constexpr std::array<HoldPolicy, 3> kPolicies{HoldPolicy::None, HoldPolicy::All, HoldPolicy::Best};
  // Fixed notation at six decimals holds for every double printed after this, both the
  // probabilities and the expected points.
  out.setf(std::ios::fixed);
  out.precision(6);
  // Selector 1 is not in this list, so the empty entry at index 1 of kMiddleNames is never
  // printed.
  for (const Middle middle : {Middle{0}, Middle{2}, Middle{3}, Middle{4}, Middle{5}, Middle{6}, Middle{7}}) {
    out << "# " << kMiddleNames[static_cast<std::size_t>(middle)] << '\n';
    for (const HoldPolicy policy : kPolicies) {
      const PlayOdds odds = playOdds(middle, policy);
      out << "holds " << policyName(policy) << "  expected points " << odds.expectedPoints << '\n';
      for (const auto& [rank, chance] : odds.rank) {
        out << "  " << rankNumber(rank) << ' ' << chance << ' ' << handRow(rank).text << '\n';
      }
    }
    out << '\n';
  }
  out << "Expected points are for one play on its own: no repeat series, pots at " << kProgressivePotStart
      << " and " << kBewitchedPotStart
      << ",\n"
         "prizes and the penalty at their average, the ３カードチャンス factors averaged.\n";
  return 0;
}

}  // namespace ayaboshi
