// The results file kekka.txt: one three-line record of the last game, with check digits.
//
// Record "B" (a finished game):      Record "A" (stopped at the payout limit):
//   <gameScore>                         <bonus plays of the award started so far>
//   "B"                                 "A"
//   "<d1><d2><d3>"                      "<d1><d2><d3>"
// Every line ends in CR LF; the file is ASCII only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ayaboshi {

inline constexpr std::string_view kResultsFileName = "kekka.txt";

// The constants of the check digits. Readers of the file need the same values.
namespace check {
inline constexpr int64_t kFirstScoreModulus = 9;      // d1 of "B"
inline constexpr int64_t kSecondScoreModulus = 1009;  // d2 of "B", before the digit modulus
inline constexpr int64_t kDigitModulus = 10;          // shared by both records
inline constexpr int64_t kFirstCountMultiplier = 7;   // d1 of "A"
inline constexpr int64_t kCountAddend = 3;            // d2 of "A"
inline constexpr int64_t kSecondCountMultiplier = 9;  // d2 of "A"
inline constexpr int64_t kCountModulus = 10;          // d2 of "A"
}  // namespace check

// From the score; a score and its negative share them.
std::string scoreCheckDigits(int32_t gameScore);
// From the bonus plays left at the moment of the stop.
std::string limitCheckDigits(int16_t bonusPlaysLeft);

std::string gameRecord(int32_t gameScore);
std::string limitRecord(int16_t bonusPlaysAwarded, int16_t bonusPlaysLeft);

// A record as the game makes it: the file's text and what it says, so that no one has to read
// the text back.
struct GameRecord {
  char kind = 'B';     // 'B' a finished game, 'A' stopped at the payout limit
  int64_t value = 0;   // the first line
  std::string text{};  // the whole file
};
GameRecord finishedGameRecord(int32_t gameScore);
GameRecord payoutLimitRecord(int16_t bonusPlaysAwarded, int16_t bonusPlaysLeft);

// Reading a record back (for the checker tool).
struct RecordCheck {
  bool valid = false;
  char tag = 0;        // 'A' or 'B' when it could be read
  int64_t number = 0;  // line 1
  std::string reason;  // why it is not valid
};
RecordCheck checkRecord(std::string_view contents);

}  // namespace ayaboshi
