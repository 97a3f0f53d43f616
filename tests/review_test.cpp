// A kept game looked back on: the review plays the session again and gives, play by play,
// the numbers the window's judge gave; the script of a kept session plays the same games.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "auto_player.h"
#include "replay.h"
#include "review.h"
#include "review_command.h"
#include "session_play.h"
#include "temp_folder.h"

namespace ayaboshi {
namespace {

// Bit i is set when slot i is held, which gives an index 0 to 7 into a play's expected values; for
// example holds {true, false, true} give 5.
int reviewHoldsMask(const std::array<bool, 3>& holds) {
  return (holds[0] ? 1 : 0) | (holds[1] ? 2 : 0) | (holds[2] ? 4 : 0);
}

// A game that stops at the payout limit, played with the best holds until one does (the
// 16th game of this session), plays again to the same stop and the same record.
TEST(Review, AGameStoppedAtThePayoutLimitPlaysAgain) {
  testing::KeepingPort port;
  RandomSource random = RandomSource::reseeding(27);
  Game game(port, random);
  // The recorder starts from the source's state before any game is loaded.
  SessionRecorder recorder(random.state());
  std::vector<GameRecording> kept;
  HoldTable table;
  game.load();
  const Screen& screen = game.screen();
  // Either button being clickable means the game is waiting for the player.
  const auto clickable = [&] {
    return screen.clickable(Widget::StartButton) || screen.clickable(Widget::ChangeButton);
  };
  const auto press = [&](InputKind kind) {
    // Only inputs that applyInput accepted are recorded, so the recording holds just what the game
    // took.
    if (applyInput(game, kind)) recorder.input(game.scheduler().now(), kind);
  };
  while (port.summaries.empty() || port.summaries.back().record.kind != 'A') {
    // The cap of 40 games turns a session that never reaches the payout limit into a failure
    // instead of an endless loop.
    ASSERT_LT(port.summaries.size(), 40U) << "no game stopped at the payout limit";
    const std::size_t ended = port.summaries.size();
    // This fails the test if the clock can move on without a button becoming clickable or a game
    // ending.
    ASSERT_TRUE(clickable() ||
                game.advanceUntil([&] { return clickable() || port.summaries.size() > ended; }));
    if (port.summaries.size() > ended) {
      // The recording is closed at the time and source state at which the game ended, before
      // anything else plays.
      kept.push_back(recorder.gameEnded(game.scheduler().now(), random.state()).recording);
      continue;
    }
    // 200 ms pass on the clock before the clicks.
    game.advanceTo(game.scheduler().now() + 200);
    if (screen.clickable(Widget::StartButton)) {
      press(InputKind::Start);
      continue;
    }
    const GameState& s = game.state();
    // In a bonus play the holds are looked up by the bonus face selector, otherwise by
    // kOrdinaryPlay, together with the kinds in the slots.
    const auto holds = table.holds(s.bonusPlay() ? s.bonusFaceSelector : kOrdinaryPlay, s.slotKinds);
    for (int slot = 0; slot < kSlotCount; ++slot)
      if (holds[static_cast<std::size_t>(slot)]) press(cardInput(slot));
    press(InputKind::Change);
  }
  // A game ended by the Change press itself leaves the loop without passing the branch above, so
  // its recording is kept here.
  if (kept.size() < port.summaries.size())
    kept.push_back(recorder.gameEnded(game.scheduler().now(), random.state()).recording);
  ASSERT_EQ(kept.size(), port.summaries.size());

  ReviewProblem problem = ReviewProblem::None;
  const auto review = reviewGame(kept, &problem);
  ASSERT_TRUE(review.has_value());
  const GameSummary& live = port.summaries.back();
  EXPECT_EQ(review->summary.record.kind, 'A');
  EXPECT_EQ(review->summary.record.text, live.record.text);
  EXPECT_EQ(review->summary.total(), live.total());
  EXPECT_EQ(review->judged.plays, port.judgements.back().plays);
  // The replayed last game must match the live one in its record, its total and its judgement.
  EXPECT_DOUBLE_EQ(review->judged.skill, port.judgements.back().skill);
}

TEST(Review, GivesTheLiveGameAndItsJudgementPlayByPlay) {
  for (const uint64_t state : {0x5EEDULL, 2024ULL}) {
    const testing::PlayedSession live = testing::playSession(state, 3);
    // Starting from NotExact shows that reviewGame really writes None on success.
    ReviewProblem problem = ReviewProblem::NotExact;
    const auto review = reviewGame(live.games, &problem);
    ASSERT_TRUE(review.has_value()) << state;
    EXPECT_EQ(problem, ReviewProblem::None);
    EXPECT_TRUE(testing::sameGame(review->summary, live.summaries.back()));
    const GameJudgement& judged = live.judgements.back();
    EXPECT_EQ(review->judged.plays, judged.plays);
    EXPECT_EQ(review->judged.bestHolds, judged.bestHolds);
    EXPECT_EQ(review->judged.points, judged.points);
    EXPECT_NEAR(review->judged.skill, judged.skill, 1e-9);
    EXPECT_NEAR(review->judged.luck, judged.luck, 1e-9);

    // Every play that reached Change is reviewed, and their points are the judge's.
    ASSERT_EQ(static_cast<int32_t>(review->plays.size()), judged.plays);
    ASSERT_FALSE(review->plays.empty());
    // Plays that never reached Change are counted in the summary but not judged, so judged plays
    // can be fewer.
    EXPECT_LE(judged.plays, live.summaries.back().plays);
    int64_t points = 0;
    int32_t best = 0;
    for (std::size_t i = 0; i < review->plays.size(); ++i) {
      const PlayReview& p = review->plays[i];
      EXPECT_EQ(p.number, static_cast<int32_t>(i) + 1);
      points += p.points;
      const double top = *std::max_element(p.expected.begin(), p.expected.end());
      // The best holds must point at the largest expected value.
      EXPECT_DOUBLE_EQ(p.expected[static_cast<std::size_t>(reviewHoldsMask(p.bestHolds))], top) << p.number;
      const double chosen = p.expected[static_cast<std::size_t>(reviewHoldsMask(p.holds))];
      // When noBetter finds the chosen holds as good as the top, they count as best at no cost;
      // otherwise the cost is exactly the shortfall.
      if (noBetter(top, chosen)) {
        ++best;
        EXPECT_EQ(p.cost, 0.0) << p.number;
      } else {
        EXPECT_GT(p.cost, 0.0) << p.number;
        EXPECT_DOUBLE_EQ(p.cost, top - chosen) << p.number;
      }
    }
    // The per-play points and best counts add up to the judge's totals.
    EXPECT_EQ(points, judged.points);
    EXPECT_EQ(best, judged.bestHolds);
  }
}

TEST(Review, CostlyPlaysGiveUpAShareOfTheBestAndAPointAtLeast) {
  struct Case {
    double best;
    double cost;
    bool costly;
  };
  GameReview review;
  int costly = 0;
  // The cases put the threshold at the larger of one point and a hundredth of the best's size: 1
  // for 50, 81,500 for 8,150,000 and 3 for -300.
  for (const Case& c :
       {Case{50.0, 0.0, false}, Case{50.0, 0.99, false}, Case{50.0, 1.0, true}, Case{8'150'000.0, 2.0, false},
        Case{8'150'000.0, 81'499.0, false}, Case{8'150'000.0, 81'500.0, true}, Case{-300.0, 3.0, true},
        Case{-300.0, 2.9, false}}) {
    PlayReview p;
    // Every holds choice gets the chosen value except mask 5, which gets the best, so the best is
    // also the maximum.
    p.expected.fill(c.best - c.cost);
    p.expected[5] = c.best;
    p.cost = c.cost;
    EXPECT_EQ(p.costly(), c.costly) << c.best << " " << c.cost;
    costly += c.costly ? 1 : 0;
    review.plays.push_back(p);
  }
  // costlyPlays counts the same plays that costly() marks one by one.
  EXPECT_EQ(review.costlyPlays(), costly);
}

TEST(Review, RecordingsThatDoNotGiveTheirGamesAreNotReviewed) {
  auto games = testing::playSession(77, 2).games;
  // Moving the second game's end by 1 ms makes the replay miss it, so the whole review is refused
  // as NotExact.
  games[1].end += 1;
  ReviewProblem problem = ReviewProblem::None;
  EXPECT_FALSE(reviewGame(games, &problem).has_value());
  EXPECT_EQ(problem, ReviewProblem::NotExact);
}

std::vector<ScriptCommand> keptScriptCommands(const std::string& script) {
  auto commands = parseScript(script);
  EXPECT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(commands)) << script;
  // A script that fails to parse fails the test and yields no commands.
  if (!std::holds_alternative<std::vector<ScriptCommand>>(commands)) return {};
  return std::get<std::vector<ScriptCommand>>(commands);
}

class KeptScript : public TempFolderTest {
 protected:
  std::string file(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    // The whole file is read in binary; a missing file reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  int sim(const std::string& args) const {
    // This runs the built simulator with its output and errors sent into files in the test folder.
    const std::string command = std::string("'") + AYABOSHI_SIM_PATH + "' " + args + " >'" + dir +
                                "/out.txt' 2>'" + dir + "/err.txt'";
    const int status = std::system(command.c_str());
    // A run ended by a signal gives -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(KeptScript, PlaysTheSameGamesAndTurnsBackIntoTheRecordings) {
  for (const SourceKind source : {SourceKind::Reseeding, SourceKind::Seeded}) {
    const testing::PlayedSession live = testing::playSession(0xC0FFEE, 3, source);
    // A kept script begins with a comment line.
    const std::string script = recordingScript(live.games, source);
    EXPECT_EQ(script.rfind("# ", 0), 0U);
    std::ostringstream trace;
    // runScript writes its results file into the folder, so kekka.txt there must equal the live
    // session's last record.
    runScript(keptScriptCommands(script), trace, dir);
    EXPECT_EQ(file("kekka.txt"), live.lastRecord);
    // Nothing the player did was refused, and the program never ended.
    EXPECT_EQ(trace.str().find("ignored click"), std::string::npos);
    EXPECT_EQ(trace.str().find(" exit"), std::string::npos);

    // Parsing the script back must give the same recordings and source kind it was made from.
    const auto back = scriptRecordings(keptScriptCommands(script));
    ASSERT_TRUE(std::holds_alternative<ScriptSession>(back)) << std::get<ScriptError>(back).message;
    EXPECT_EQ(std::get<ScriptSession>(back).games, live.games);
    EXPECT_EQ(std::get<ScriptSession>(back).source, source);
  }
}

TEST_F(KeptScript, ReviewCommandPrintsTheReviewOfTheRecordings) {
  const testing::PlayedSession live = testing::playSession(31337, 2);
  std::ofstream(dir + "/kept.txt", std::ios::binary) << recordingScript(live.games);
  const auto review = reviewGame(live.games);
  ASSERT_TRUE(review.has_value());
  for (const bool json : {true, false}) {
    // The review command must exit 0 and print exactly what printReview gives, in JSON and as
    // text.
    ASSERT_EQ(sim("review '" + dir + "/kept.txt'" + (json ? " --json" : "")), 0) << file("err.txt");
    std::ostringstream expected;
    printReview(*review, json, expected);
    EXPECT_EQ(file("out.txt"), expected.str()) << json;
  }
}

TEST_F(KeptScript, ScriptsThatAreNoKeptSessionAreRefused) {
  const struct {
    const char* what;
    const char* script;
  } cases[] = {
      {"a source changed after an input", "reseeding 5\nat 100 click Command2\nseed 3\nuntil 99999\n"},
      {"a second source", "seed 3\nreseeding 5\nat 100 click Command2\nuntil 99999\n"},
      {"scripted values", "reseeding 5\nr 0.5\nat 100 click Command2\n"},
      {"a dump", "reseeding 5\ndump\n"},
      {"no game ends", "reseeding 5\nat 100 click Command2\nuntil 200\n"},
      {"a malformed line", "reseeding five\n"},
  };
  for (const auto& c : cases) {
    // trunc makes each case overwrite the previous script.
    std::ofstream(dir + "/bad.txt", std::ios::binary | std::ios::trunc) << c.script;
    // Each script that is no kept session ends with exit code 2, prints nothing, and names the
    // file in its error.
    EXPECT_EQ(sim("review '" + dir + "/bad.txt'"), 2) << c.what;
    EXPECT_EQ(file("out.txt"), "") << c.what;
    EXPECT_NE(file("err.txt").find("bad.txt"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace ayaboshi
