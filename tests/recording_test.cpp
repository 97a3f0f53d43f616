// A kept game: its bytes read back as written and damage is told, and a session played
// again from its recordings gives the same games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "random_source.h"
#include "recording.h"
#include "session_play.h"

namespace ayaboshi {
namespace {

// Builds a kept game that covers the harder cases: two inputs at the same time (92'000), inputs
// one millisecond apart (97'000 and 97'001), and times up to 100'000'000. The second field is the
// start, 90'000, as the damage cases below rely on.
GameRecording sample() {
  return {0x0123456789ABCDEFULL,
          90'000,
          {{90'500, InputKind::Start},
           {92'000, InputKind::Card1},
           {92'000, InputKind::Card2},
           {93'250, InputKind::Change},
           {96'000, InputKind::Quit},
           {97'000, InputKind::FinalBonusClose},
           {97'001, InputKind::FinalBonusWindowClose},
           {99'999'999, InputKind::Card0}},
          100'000'000};
}

// The error starts as Damaged, so the check that it is None proves decodeRecording sets it on
// success. The empty game `none` checks that a recording with no inputs also reads back.
TEST(Recording, BytesReadBackAsWritten) {
  const GameRecording none{7, 0, {}, 0};
  for (const GameRecording& kept : {sample(), none}) {
    const std::string bytes = encodeRecording(kept);
    RecordingError error = RecordingError::Damaged;
    const auto read = decodeRecording(bytes, &error);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, kept);
    EXPECT_EQ(error, RecordingError::None);
  }
  // A play (START, a hold, Change, two seconds apart) takes a few bytes.
  EXPECT_LE(encodeRecording(sample()).size(), 9U + 4U + 1U + 8U * 4U + 4U);
}

// Every cut-short copy of a good recording, down to zero bytes, must be refused as Damaged.
TEST(Recording, DamageAndNewerFormatsAreTold) {
  const std::string good = encodeRecording(sample());
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    RecordingError error = RecordingError::None;
    EXPECT_FALSE(decodeRecording(good.substr(0, cut), &error).has_value()) << cut;
    EXPECT_EQ(error, RecordingError::Damaged) << cut;
  }
  struct Case {
    const char* what;
    std::string bytes;
    RecordingError error;
  };
  std::string newer = good;
  // The first byte gives the format. 2 must be reported as NewerFormat, so a later format is not
  // taken for damage, while 0 is Damaged.
  newer[0] = 2;
  std::string unknown = good;
  unknown[0] = 0;
  // A single extra byte after a complete recording is also damage. This keeps one set of bytes for
  // each game.
  std::string longer = good + '\0';
  // The count of inputs said far beyond the bytes there are.
  std::string counted = good.substr(0, 10) + std::string("\xff\xff\xff\xff\x0f", 5) + good.substr(14);
  // A number written longer than it needs (the start, 90'000, with a zero byte more), or with
  // bits past the 64th: each game has one way to be written, which the history keeps.
  const GameRecording none{7, 0, {}, 0};
  const std::string empty = encodeRecording(none);
  std::string padded = good;
  // Setting the top bit of byte 11 tells the reader that another byte follows, and the inserted
  // zero byte adds nothing to the value.
  padded[11] = static_cast<char>(padded[11] | 0x80);
  padded.insert(12, 1, '\0');
  // The empty recording's byte 9 is replaced by nine bytes with the top bit set and then 0x02,
  // which carries the number past 64 bits.
  std::string wide = empty.substr(0, 9) + std::string(9, '\x80') + '\x02' + empty.substr(10);
  for (const Case& c : {Case{"newer format", newer, RecordingError::NewerFormat},
                        Case{"format 0", unknown, RecordingError::Damaged},
                        Case{"a byte too many", longer, RecordingError::Damaged},
                        Case{"a count past the end", counted, RecordingError::Damaged},
                        Case{"a number with a zero byte more", padded, RecordingError::Damaged},
                        Case{"a number past 64 bits", wide, RecordingError::Damaged}}) {
    RecordingError error = RecordingError::None;
    EXPECT_FALSE(decodeRecording(c.bytes, &error).has_value()) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

using testing::KeepingPort;
using testing::playSession;
using testing::sameGame;

// Plays three games, then runs each prefix of their recordings again: first only game one, then
// games one and two, then all three. Each run uses a fresh port and game, with a reseeding source
// built from the first game's randomState, and every game's summary must match the live one.
TEST(Recording, ASessionPlaysAgainFromItsRecordings) {
  const testing::PlayedSession played = playSession(0x5EED, 3);
  const std::vector<GameRecording>& kept = played.games;
  const std::vector<GameSummary>& live = played.summaries;
  ASSERT_EQ(kept.size(), 3U);
  for (std::size_t last = 0; last < kept.size(); ++last) {
    KeepingPort port;
    RandomSource random = RandomSource::reseeding(kept.front().randomState);
    Game game(port, random);
    // Only the first last + 1 recordings are passed, so a run never sees the games after it.
    const std::span<const GameRecording> upTo(kept.data(), last + 1);
    const RerunOutcome outcome = rerunSession(game, random, upTo);
    EXPECT_TRUE(outcome.exact) << "games up to " << last;
    EXPECT_EQ(outcome.gamesPlayed, last + 1);
    ASSERT_EQ(port.summaries.size(), last + 1);
    for (std::size_t i = 0; i <= last; ++i) EXPECT_TRUE(sameGame(port.summaries[i], live[i])) << i;
  }
}

// Each case spoils one thing in two kept games. exactGames is how many games still play the same
// before the first game that does not.
TEST(Recording, ARecordingThatDoesNotGiveItsGameIsTold) {
  const std::vector<GameRecording> kept = playSession(77, 2).games;
  struct Case {
    const char* what;
    std::vector<GameRecording> games;
    std::size_t exactGames;
  };
  std::vector<Case> cases;
  auto otherState = kept;
  // Flipping the lowest bit of the start state spoils the first game, so no game is exact.
  otherState[0].randomState ^= 1;
  cases.push_back({"another start state", otherState, 0});
  auto otherEnd = kept;
  // A later end or start on the second game leaves the first game exact and fails only the second.
  otherEnd[1].end += 1;
  cases.push_back({"an end a ms late", otherEnd, 1});
  auto gap = kept;
  gap[1].start += 1;
  cases.push_back({"a gap between the games", gap, 1});
  auto lost = kept;
  // Removing the first game's opening START breaks the first game, so no game is counted.
  lost[0].inputs.erase(lost[0].inputs.begin());  // the first START
  cases.push_back({"an input lost", lost, 0});
  for (const Case& c : cases) {
    KeepingPort port;
    RandomSource random = RandomSource::reseeding(kept.front().randomState);
    Game game(port, random);
    const RerunOutcome outcome = rerunSession(game, random, c.games);
    EXPECT_FALSE(outcome.exact) << c.what;
    EXPECT_EQ(outcome.gamesPlayed, c.exactGames) << c.what;
  }
}

}  // namespace
}  // namespace ayaboshi
