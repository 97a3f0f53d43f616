// ayaboshi-sim odds: prints the exact odds of every hand for each kind of play and hold policy.
#pragma once

#include <iosfwd>

namespace ayaboshi {

int oddsMain(std::ostream& out);

}  // namespace ayaboshi
