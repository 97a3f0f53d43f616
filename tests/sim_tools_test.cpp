// The simulator's other commands: the exact odds must agree with the game's own table of
// chances, and `verify` tells an untouched record from a changed one by its exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "odds.h"
#include "results_file.h"
#include "temp_folder.h"

namespace ayaboshi {
namespace {

// Tests call the odds functions directly and run the simulator's verify command through the shell
// inside a temporary folder. The odds tests compare counts of ways out of 101 or 13 rolls with
// fixed arrays, and check that the hand chances of an ordinary play kept as dealt sum to 1. The
// Verify fixture writes a record to kekka.txt, runs verify with all output sent to out.txt, and
// returns the exit status: 0 valid, 1 invalid, 2 unreadable.
TEST(Odds, RolledKindsFollowTheTableOfChances) {
  const KindOdds deal = rolledKindOdds(86);
  EXPECT_EQ(deal.rolls, 101);
  // The ways add up to the roll count: 5 + 5 + 5 + 8 + 8 + 10 × 7 = 101, and for the redraw 11 × 7
  // + 4 × 6 = 101.
  EXPECT_EQ(deal.ways, (std::array<int, kKindCount>{5, 5, 5, 8, 8, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
  const KindOdds redraw = rolledKindOdds(81);
  EXPECT_EQ(redraw.rolls, 101);
  EXPECT_EQ(redraw.ways, (std::array<int, kKindCount>{7, 7, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6}));
  for (const int threshold : {86, 81}) {
    const KindOdds chance = rolledKindOdds(static_cast<int16_t>(threshold), true);
    EXPECT_EQ(chance.rolls, 13);
    // The unlisted kinds are zero, and 4 + 5 + 4 = 13 matches the roll count.
    EXPECT_EQ(chance.ways, (std::array<int, kKindCount>{4, 5, 4}));
  }
}

TEST(Odds, OrdinaryPlayKeptAsDealtIsDecidedByTheLeftCard) {
  // 楓 and 義弘 are fixed; the left card's 101 rolls give these hands.
  const std::map<HandRank, int> ways{{HandRank::YoshihiroKun, 56},
                                     {HandRank::BestFriendTriangle, 5},
                                     {HandRank::SistersMatch, 5},
                                     {HandRank::PictureBook, 7},
                                     {HandRank::TowardSeireiUniversity, 7},
                                     {HandRank::BewitchedMan, 7},
                                     {HandRank::PigeonKaede, 7},
                                     {HandRank::PieDay, 7}};
  const PlayOdds odds = playOdds(kOrdinaryPlay, HoldPolicy::All);
  double total = 0.0;
  for (const auto& [rank, chance] : odds.rank) {
    total += chance;
    const auto it = ways.find(rank);
    // A rank that is missing from the expected map must have a chance of 0.
    EXPECT_NEAR(chance, it == ways.end() ? 0.0 : it->second / 101.0, 1e-12) << "rank " << rankNumber(rank);
  }
  EXPECT_NEAR(total, 1.0, 1e-12);
  // The expected ways, 56 + 5 + 5 + 5 × 7 = 101, must all appear as ranks in the result.
  for (const auto& [rank, n] : ways) EXPECT_TRUE(odds.rank.count(rank)) << "rank " << rank;
}

class Verify : public TempFolderTest {
 protected:
  int verify(const std::string& file) {
    const std::string command =
        std::string("'") + AYABOSHI_SIM_PATH + "' verify '" + file + "' >'" + dir + "/out.txt' 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status; a run that did not exit normally gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output() const {
    std::ifstream in(dir + "/out.txt");
    std::string line;
    // Only the first line of the output is compared.
    std::getline(in, line);
    return line;
  }
  std::string write(const std::string& contents) {
    const std::string path = dir + "/kekka.txt";
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
};

TEST_F(Verify, UntouchedRecordIsValid) {
  EXPECT_EQ(verify(write(gameRecord(-4321))), 0);
  EXPECT_EQ(output(), "valid B -4321");
  EXPECT_EQ(verify(write(limitRecord(10, 8))), 0);
  EXPECT_EQ(output(), "valid A 3");
}

TEST_F(Verify, ChangedRecordIsInvalid) {
  std::string record = gameRecord(4321);
  // Changing the first character alone makes the record invalid, with status 1.
  record[0] = '5';
  EXPECT_EQ(verify(write(record)), 1);
  EXPECT_EQ(output().rfind("invalid", 0), 0U);
}

TEST_F(Verify, MissingFileIsUnreadable) { EXPECT_EQ(verify(dir + "/none.txt"), 2); }

}  // namespace
}  // namespace ayaboshi
