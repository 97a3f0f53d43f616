/*
 * Builds and checks the three-line results record: a number, a quoted tag, and three quoted check
 * digits, with each line ending in CR LF. A 'B' record holds a finished game's score; an 'A'
 * record holds the bonus plays started when play stopped at the payout limit. In every case
 * digits() derives the third digit from the first two, fed either from the score or from the bonus
 * plays left. checkRecord splits a file's text, checks each line's form and recomputes the digits.
 */
#include "results_file.h"

#include <array>
#include <charconv>
#include <cstdlib>

namespace ayaboshi {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string digits(int64_t d1, int64_t d2) {
  // '0' + d gives a digit character only for d in 0..9, so the moduli used by the callers keep d1
  // and d2 in that range.
  const int64_t d3 = ((d1 + d2) * d2) % check::kDigitModulus;
  return {static_cast<char>('0' + d1), static_cast<char>('0' + d2), static_cast<char>('0' + d3)};
}

std::string record(int64_t number, char tag, const std::string& checkDigits) {
  std::string out = std::to_string(number);
  out += kLineEnd;
  out += '"';
  out += tag;
  out += '"';
  out += kLineEnd;
  out += '"' + checkDigits + '"';
  out += kLineEnd;
  return out;
}

}  // namespace

std::string scoreCheckDigits(int32_t gameScore) {
  // Taken in 64 bits, so INT32_MIN negates without overflow. A score and its negation get the same
  // digits.
  const int64_t s = std::llabs(static_cast<int64_t>(gameScore));
  const int64_t d1 = s % check::kFirstScoreModulus;
  const int64_t d2 = (s % check::kSecondScoreModulus) % check::kDigitModulus;
  return digits(d1, d2);
}

std::string limitCheckDigits(int16_t bonusPlaysLeft) {
  // Plays left below zero are treated as zero.
  const int64_t b = bonusPlaysLeft < 0 ? 0 : bonusPlaysLeft;
  const int64_t d1 = (b * check::kFirstCountMultiplier) % check::kDigitModulus;
  const int64_t d2 = ((d1 + check::kCountAddend) * check::kSecondCountMultiplier) % check::kCountModulus;
  return digits(d1, d2);
}

std::string gameRecord(int32_t gameScore) { return record(gameScore, 'B', scoreCheckDigits(gameScore)); }

// The bonus plays of the award started so far, the stopped one among them.
int64_t limitStarted(int16_t bonusPlaysAwarded, int16_t bonusPlaysLeft) {
  // Example: 20 awarded with 5 left gives 16 started.
  return static_cast<int64_t>(bonusPlaysAwarded) - bonusPlaysLeft + 1;
}

std::string limitRecord(int16_t bonusPlaysAwarded, int16_t bonusPlaysLeft) {
  return record(limitStarted(bonusPlaysAwarded, bonusPlaysLeft), 'A', limitCheckDigits(bonusPlaysLeft));
}

GameRecord finishedGameRecord(int32_t gameScore) { return {'B', gameScore, gameRecord(gameScore)}; }

GameRecord payoutLimitRecord(int16_t bonusPlaysAwarded, int16_t bonusPlaysLeft) {
  return {'A', limitStarted(bonusPlaysAwarded, bonusPlaysLeft),
          limitRecord(bonusPlaysAwarded, bonusPlaysLeft)};
}

RecordCheck checkRecord(std::string_view contents) {
  RecordCheck result;
  std::array<std::string_view, 3> lines;
  std::string_view rest = contents;
  // Each of the three lines must end in CR LF. A missing final CR LF fails here.
  for (auto& line : lines) {
    const auto end = rest.find(kLineEnd);
    if (end == std::string_view::npos) {
      result.reason = "a line does not end in CR LF, or lines are missing";
      return result;
    }
    line = rest.substr(0, end);
    rest.remove_prefix(end + kLineEnd.size());
  }
  if (!rest.empty()) {
    result.reason = "more than three lines";
    return result;
  }
  const std::string_view numberText = lines[0];
  // Only the canonical form passes: "0" and "-5" do, "007", "-0" and "-" do not.
  const bool wellFormedNumber = !numberText.empty() && numberText != "-" && numberText != "-0" &&
                                !(numberText.size() > 1 && numberText[0] == '0') &&
                                !(numberText.size() > 2 && numberText.substr(0, 2) == "-0");
  int64_t number = 0;
  const auto parsed = std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
  // The whole line must parse, and its value must fit an int32, which makes the cast below exact.
  if (!wellFormedNumber || parsed.ec != std::errc{} || parsed.ptr != numberText.data() + numberText.size() ||
      number < INT32_MIN || number > INT32_MAX) {
    result.reason = "line 1 is not a whole number";
    return result;
  }
  if (lines[1] != "\"A\"" && lines[1] != "\"B\"") {
    result.reason = "line 2 is neither \"A\" nor \"B\"";
    return result;
  }
  // The tag letter sits between the quotes.
  result.tag = lines[1][1];
  result.number = number;
  const std::string_view quoted = lines[2];
  if (quoted.size() != 5 || quoted.front() != '"' || quoted.back() != '"') {
    result.reason = "line 3 is not three check digits in double quotes";
    return result;
  }
  const std::string_view given = quoted.substr(1, 3);
  if (result.tag == 'B') {
    result.valid = given == scoreCheckDigits(static_cast<int32_t>(number));
  } else {
    // The digits come from the plays left at the stop, which is the award (10, 20 or 25)
    // less the plays started, plus one; the stop only happens with two or more left.
    for (const int16_t awarded : {10, 20, 25}) {
      // The inverse of limitStarted. Example: 16 started under an award of 20 gives 5 left.
      const int64_t left = awarded - number + 1;
      // An award matches only when its left count can be a stop's count. A match under any of the
      // three awards makes the record valid.
      if (left >= 2 && left <= awarded + 1 && given == limitCheckDigits(static_cast<int16_t>(left))) {
        result.valid = true;
      }
    }
  }
  if (!result.valid) result.reason = "the check digits do not match";
  return result;
}

}  // namespace ayaboshi
