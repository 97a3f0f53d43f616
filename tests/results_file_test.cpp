// The results file: the two records with their check digits, and reading a record back.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "results_file.h"

namespace ayaboshi {
namespace {

// The check digits as the record's reader computes them, from the published constants.
std::string expectedScoreDigits(int64_t score) {
  // Taking the absolute value gives a score and its negative the same digits, and because the
  // parameter is int64_t, INT32_MIN becomes 2147483648 without overflow.
  const int64_t s = score < 0 ? -score : score;
  // Each digit is a remainder below its modulus, so the three pieces make three characters; d3
  // depends on both d1 and d2.
  const int64_t d1 = s % check::kFirstScoreModulus;
  const int64_t d2 = (s % check::kSecondScoreModulus) % check::kDigitModulus;
  const int64_t d3 = ((d1 + d2) * d2) % check::kDigitModulus;
  return std::to_string(d1) + std::to_string(d2) + std::to_string(d3);
}

std::string expectedCountDigits(int64_t left) {
  // The count digits come from the plays left alone, not from the record's first line.
  const int64_t d1 = (left * check::kFirstCountMultiplier) % check::kDigitModulus;
  const int64_t d2 = ((d1 + check::kCountAddend) * check::kSecondCountMultiplier) % check::kCountModulus;
  const int64_t d3 = ((d1 + d2) * d2) % check::kDigitModulus;
  return std::to_string(d1) + std::to_string(d2) + std::to_string(d3);
}

// A modulus from 2 to 10 leaves remainders 0 to 9, one character each; kSecondScoreModulus only
// needs to be at least 2 because its remainder is reduced again by kDigitModulus.
TEST(CheckConstants, EveryDigitIsOneCharacter) {
  for (const int64_t m : {check::kFirstScoreModulus, check::kDigitModulus, check::kCountModulus}) {
    EXPECT_GE(m, 2);
    EXPECT_LE(m, 10);
  }
  EXPECT_GE(check::kSecondScoreModulus, 2);
}

TEST(GameRecord, IsThreeAsciiLinesEndedByCrLf) {
  // The score line, the quoted tag B and the quoted digits each end in CRLF; the extremes check
  // that the sign and the widest values print whole.
  for (const int32_t score : {0, 7, 1234, -1234, 1000000000, INT32_MAX, INT32_MIN}) {
    const std::string record = gameRecord(score);
    EXPECT_EQ(record, std::to_string(score) + "\r\n\"B\"\r\n\"" + expectedScoreDigits(score) + "\"\r\n")
        << score;
    for (const char c : record) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  }
  // Zero is written as a single 0, with no padding.
  EXPECT_EQ(gameRecord(0).substr(0, 3), "0\r\n");
}

TEST(GameRecord, ScoreAndItsNegativeShareTheCheckDigits) {
  // INT32_MIN is left out because negating it as int32_t overflows.
  for (const int32_t score : {1, 9, 1008, 1009, 123456789, 1500000000, INT32_MAX}) {
    EXPECT_EQ(scoreCheckDigits(score), scoreCheckDigits(-score)) << score;
    EXPECT_EQ(scoreCheckDigits(score).size(), 3U);
  }
}

TEST(LimitRecord, FirstLineCountsTheBonusPlaysStarted) {
  struct Case {
    int16_t awarded;
    int16_t left;
    const char* first;
  };
  // The first line is awarded minus left plus one: 10 and 8 give 3, 25 and 2 give 24, and 10 and
  // 11 give 0.
  for (const Case c :
       {Case{10, 11, "0"}, Case{10, 10, "1"}, Case{10, 8, "3"}, Case{25, 2, "24"}, Case{20, 5, "16"}}) {
    EXPECT_EQ(limitRecord(c.awarded, c.left),
              std::string(c.first) + "\r\n\"A\"\r\n\"" + expectedCountDigits(c.left) + "\"\r\n");
  }
}

// The name becomes the gtest test name, so it must stay a valid identifier.
struct CheckCase {
  const char* name;
  std::string contents;
  bool valid;
};
// This lets a failing case print its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const CheckCase& c) { return out << c.name; }

class CheckRecord : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckRecord, AcceptsOnlyUntouchedRecords) {
  const CheckCase& c = GetParam();
  const RecordCheck result = checkRecord(c.contents);
  // A rejected record must say why, so the reason is printed on any mismatch.
  EXPECT_EQ(result.valid, c.valid) << result.reason;
  if (!c.valid) {
    EXPECT_FALSE(result.reason.empty());
  }
}

// A record ends with three digits, a quote and CRLF, so the digits start six characters from the
// end.
std::string withDigits(const std::string& record, const std::string& digits) {
  std::string out = record;
  out.replace(out.size() - 6, 3, digits);
  return out;
}
std::string otherDigits(const std::string& digits) {
  std::string out = digits;
  // Bumping the first digit, with 9 wrapping to 0, always gives digits that differ from the right
  // ones.
  out[0] = out[0] == '9' ? '0' : static_cast<char>(out[0] + 1);
  return out;
}

std::vector<CheckCase> checkCases() {
  const std::string b = gameRecord(123456);
  const std::string a = limitRecord(10, 8);
  std::string lfOnly = b;
  // Each pass erases the CR of the first CRLF left and then searches again from the start, so the
  // loop ends once no CRLF remains.
  for (std::size_t at = lfOnly.find("\r\n"); at != std::string::npos; at = lfOnly.find("\r\n"))
    lfOnly.erase(at, 1);
  // Each broken case keeps every other part right: ScoreChangedByHand swaps the six-character
  // score 123456 for 123457 but keeps its digits, and BeyondThe32BitRange and MinusZero carry
  // correct digits, so only the number's form or range can be the reason for refusal.
  return {
      {"GameRecord", b, true},
      {"NegativeGameRecord", gameRecord(-98765), true},
      {"ZeroGameRecord", gameRecord(0), true},
      {"LowestScore", gameRecord(INT32_MIN), true},
      {"LimitRecord", a, true},
      {"LimitRecordRightAfterThePayout", limitRecord(25, 26), true},
      {"ScoreChangedByHand", "123457" + b.substr(6), false},
      {"CheckDigitsChanged", withDigits(b, otherDigits(scoreCheckDigits(123456))), false},
      {"LineFeedsOnly", lfOnly, false},
      {"LastLineUnended", b.substr(0, b.size() - 2), false},
      {"FourthLine", b + "x\r\n", false},
      {"UnknownTag", "123456\r\n\"C\"\r\n\"" + scoreCheckDigits(123456) + "\"\r\n", false},
      {"LeadingZero", "0123456\r\n\"B\"\r\n\"" + scoreCheckDigits(123456) + "\"\r\n", false},
      {"PlusSign", "+123456\r\n\"B\"\r\n\"" + scoreCheckDigits(123456) + "\"\r\n", false},
      {"MinusZero", "-0\r\n\"B\"\r\n\"" + scoreCheckDigits(0) + "\"\r\n", false},
      {"BeyondThe32BitRange", "2147483648\r\n\"B\"\r\n\"" + expectedScoreDigits(2147483648LL) + "\"\r\n",
       false},
      {"TwoDigits", "123456\r\n\"B\"\r\n\"" + scoreCheckDigits(123456).substr(0, 2) + "\"\r\n", false},
      {"UnquotedDigits", "123456\r\n\"B\"\r\n" + scoreCheckDigits(123456) + "\r\n", false},
      {"Empty", "", false},
  };
}

INSTANTIATE_TEST_SUITE_P(Records, CheckRecord, ::testing::ValuesIn(checkCases()),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                           // The case names become the test names.
                           return std::string(info.param.name);
                         });

TEST(CheckRecordResult, NamesTheTagAndTheNumber) {
  const RecordCheck b = checkRecord(gameRecord(-42));
  EXPECT_TRUE(b.valid);
  EXPECT_EQ(b.tag, 'B');
  EXPECT_EQ(b.number, -42);
  const RecordCheck a = checkRecord(limitRecord(20, 5));
  EXPECT_TRUE(a.valid);
  EXPECT_EQ(a.tag, 'A');
  // The number of an A record is its first line: 20 awarded and 5 left give 16.
  EXPECT_EQ(a.number, 16);
}

// ---- on disk ----

}  // namespace
}  // namespace ayaboshi
