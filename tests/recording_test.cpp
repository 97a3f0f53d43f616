// A kept game: its bytes read back as written and damage is told, and a session played
// again from its recordings gives the same games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "null_port.h"
#include "random_source.h"
#include "recording.h"

namespace ayaboshi {
namespace {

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
  newer[0] = 2;
  std::string unknown = good;
  unknown[0] = 0;
  std::string longer = good + '\0';
  // The count of inputs said far beyond the bytes there are.
  std::string counted = good.substr(0, 10) + std::string("\xff\xff\xff\xff\x0f", 5) + good.substr(14);
  for (const Case& c : {Case{"newer format", newer, RecordingError::NewerFormat},
                        Case{"format 0", unknown, RecordingError::Damaged},
                        Case{"a byte too many", longer, RecordingError::Damaged},
                        Case{"a count past the end", counted, RecordingError::Damaged}}) {
    RecordingError error = RecordingError::None;
    EXPECT_FALSE(decodeRecording(c.bytes, &error).has_value()) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

// A port that declines every quit, as a kept game's player did, and keeps each summary.
struct KeepingPort : NullPort {
  MessageAnswer messageBox(const MessageBox& box) override {
    return box.kind == MessageKind::ConfirmQuit ? MessageAnswer::No : defaultAnswer(box.buttons);
  }
  void gameEnded(const GameSummary& summary) override {
    NullPort::gameEnded(summary);
    summaries.push_back(summary);
  }
  std::vector<GameSummary> summaries;
};

bool sameGame(const GameSummary& a, const GameSummary& b) {
  return a.record.text == b.record.text && a.score == b.score && a.finalBonus == b.finalBonus &&
         a.plays == b.plays && a.bonusPlays == b.bonusPlays;
}

// Plays `games` games of a session on the live source, clicking as a quick player does, and
// keeps each game's recording.
std::vector<GameRecording> playSession(uint64_t state, int games, std::vector<GameSummary>& summaries) {
  KeepingPort port;
  RandomSource random = RandomSource::reseeding(state);
  Game game(port, random);
  SessionRecorder recorder(random.state());
  std::vector<GameRecording> kept;
  game.load();
  int step = 0;
  const auto press = [&](InputKind kind) {
    if (applyInput(game, kind)) recorder.input(game.scheduler().now(), kind);
  };
  game.advanceTo(1'234);
  while (static_cast<int>(port.summaries.size()) < games) {
    ++step;
    if (game.screen().clickable(Widget::StartButton)) {
      press(InputKind::Start);
      // Now and then a quit, declined, and a card pressed while the deal runs (refused).
      if (step % 7 == 0) press(InputKind::Quit);
      press(InputKind::Card0);
    }
    if (game.screen().clickable(Widget::ChangeButton)) {
      press(cardInput(step % 3));
      if (step % 4 == 0) press(cardInput((step + 1) % 3));
      press(InputKind::Change);
    }
    if (game.screen().clickable(Widget::FinalBonusClose) && step % 2 == 0) press(InputKind::FinalBonusClose);
    const std::size_t ended = port.summaries.size();
    if (!game.advanceToNextMoment()) game.advanceTo(game.scheduler().now() + 1 + step % 700);
    if (port.summaries.size() > ended)
      kept.push_back(recorder.gameEnded(game.scheduler().now(), random.state()).recording);
  }
  summaries = port.summaries;
  return kept;
}

TEST(Recording, ASessionPlaysAgainFromItsRecordings) {
  std::vector<GameSummary> live;
  const std::vector<GameRecording> kept = playSession(0x5EED, 3, live);
  ASSERT_EQ(kept.size(), 3U);
  for (std::size_t last = 0; last < kept.size(); ++last) {
    KeepingPort port;
    RandomSource random = RandomSource::reseeding(kept.front().randomState);
    Game game(port, random);
    const std::span<const GameRecording> upTo(kept.data(), last + 1);
    const RerunOutcome outcome = rerunSession(game, random, upTo);
    EXPECT_TRUE(outcome.exact) << "games up to " << last;
    EXPECT_EQ(outcome.gamesPlayed, last + 1);
    ASSERT_EQ(port.summaries.size(), last + 1);
    for (std::size_t i = 0; i <= last; ++i) EXPECT_TRUE(sameGame(port.summaries[i], live[i])) << i;
  }
}

TEST(Recording, ARecordingThatDoesNotGiveItsGameIsTold) {
  std::vector<GameSummary> live;
  const std::vector<GameRecording> kept = playSession(77, 2, live);
  struct Case {
    const char* what;
    std::vector<GameRecording> games;
    std::size_t exactGames;
  };
  std::vector<Case> cases;
  auto otherState = kept;
  otherState[0].randomState ^= 1;
  cases.push_back({"another start state", otherState, 0});
  auto otherEnd = kept;
  otherEnd[1].end += 1;
  cases.push_back({"an end a ms late", otherEnd, 1});
  auto gap = kept;
  gap[1].start += 1;
  cases.push_back({"a gap between the games", gap, 1});
  auto lost = kept;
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
