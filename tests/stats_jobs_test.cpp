// stats on several threads: each game's random sequence comes from the seed and the game's
// index alone, so the output must not depend on how many threads played the games.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "stats.h"

namespace ayaboshi {
namespace {

std::string statsOutput(std::vector<std::string> args, int jobs) {
  args.insert(args.end(), {"--jobs", std::to_string(jobs)});
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(statsMain(args, out, err), 0) << err.str();
  return out.str();
}

TEST(StatsJobs, EveryNumberOfThreadsPrintsTheSame) {
  const std::vector<std::vector<std::string>> cases{
      {"--games", "60", "--seed", "1", "--holds", "none"},
      {"--games", "60", "--seed", "7", "--holds", "all", "--json"},
      {"--games", "45", "--seed", "12345", "--holds", "best", "--json"},
      {"--games", "45", "--seed", "2", "--holds", "best", "--check"},
      {"--games", "1", "--seed", "3", "--holds", "none"},  // fewer games than threads
  };
  for (const auto& args : cases) {
    const std::string one = statsOutput(args, 1);
    for (const int jobs : {2, 3}) {
      EXPECT_EQ(statsOutput(args, jobs), one) << args[3] << ' ' << args[5] << " --jobs " << jobs;
    }
  }
}

TEST(StatsJobs, GamesDependOnTheSeed) {
  const std::vector<std::string> args{"--games", "20", "--holds", "none", "--json"};
  auto seeded = [&](const char* seed) {
    auto a = args;
    a.insert(a.end(), {"--seed", seed});
    return statsOutput(a, 2);
  };
  const std::string one = seeded("1");
  const std::string two = seeded("2");
  // Only the line naming the seed would differ if the games ignored it.
  EXPECT_NE(one.substr(one.find("\"score\"")), two.substr(two.find("\"score\"")));
}

// More threads than a few a core are not started: the run says so and plays on as many as
// it allows, with the same figures.
TEST(StatsJobs, TooManyThreadsAreCappedWithANote) {
  const std::vector<std::string> args{"--games", "3", "--seed", "5", "--holds", "none"};
  const std::string capped = std::to_string(maxStatsJobs());
  auto many = args;
  many.insert(many.end(), {"--jobs", "100000"});
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(statsMain(many, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), statsOutput(args, 1));
  EXPECT_NE(err.str().find("--jobs 100000 is more than 4 threads a core; playing on " + capped),
            std::string::npos)
      << err.str();
}

TEST(StatsJobs, RefusesNoThreads) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(statsMain({"--games", "1", "--jobs", "0"}, out, err), 2);
  EXPECT_EQ(statsMain({"--games", "1", "--jobs", "x"}, out, err), 2);
}

}  // namespace
}  // namespace ayaboshi
