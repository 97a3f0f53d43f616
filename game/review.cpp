#include "review.h"

#include <algorithm>

#include "game.h"
#include "null_port.h"
#include "odds.h"
#include "random_source.h"

namespace ayaboshi {

namespace {

// Plays the games again with no screen, declining the quits the player declined, and looks
// at each play as the window's judge does: at Change and at its settlement.
class ReviewPort final : public NullPort {
 public:
  explicit ReviewPort(OddsCache* cache) : cache_(cache), judge_(cache) {}

  void setGame(const Game* game) { game_ = game; }

  MessageAnswer messageBox(const MessageBox& box) override {
    return box.kind == MessageKind::ConfirmQuit ? MessageAnswer::No : defaultAnswer(box.buttons);
  }

  void changePressed(const GameState& state, const std::array<bool, 3>& holds) override {
    const PlayConditions play = currentPlay(state);
    const PlayJudgement& judged = judge_.changePressed(state, holds);
    PlayReview review;
    review.number = static_cast<int32_t>(plays_.size()) + 1;
    review.bonusPlay = play.bonusPlay;
    review.dealt = state.slotFaces;
    review.holds = holds;
    review.bestHolds = judged.bestHolds;
    review.expected = holdOdds(play, state.slotKinds, cache_).expected;
    review.cost = judged.bestHold ? 0.0 : judged.bestExpectation - judged.chosenExpectation;
    review.progressivePot = state.progressivePot;
    review.bewitchedPot = state.bewitchedPot;
    review.savedMultiplier = state.savedMultiplier;
    plays_.push_back(review);
    pending_ = true;
  }
  void playSettled(int32_t points) override {
    judge_.playSettled(points);
    // As the judge does: a settlement with no Change before it is not a reviewed play.
    if (!pending_) return;
    pending_ = false;
    plays_.back().points = points;
    if (game_ != nullptr) plays_.back().drawn = game_->state().slotFaces;
  }
  void gameEnded(const GameSummary& summary) override {
    last_.summary = summary;
    last_.judged = judge_.gameEnded();
    // A play judged but never settled is not counted by the judge either.
    if (pending_) plays_.pop_back();
    pending_ = false;
    last_.plays = std::move(plays_);
    plays_.clear();
  }

  GameReview& lastGame() { return last_; }

 private:
  OddsCache* cache_;
  GameJudge judge_;
  const Game* game_ = nullptr;
  std::vector<PlayReview> plays_;
  bool pending_ = false;
  GameReview last_;
};

}  // namespace

int32_t GameReview::costlyPlays() const {
  return static_cast<int32_t>(
      std::count_if(plays.begin(), plays.end(), [](const PlayReview& p) { return p.costly(); }));
}

std::optional<GameReview> reviewGame(std::span<const GameRecording> games, ReviewProblem* problem,
                                     OddsCache* cache, SourceKind source) {
  if (problem != nullptr) *problem = ReviewProblem::None;
  const auto notExact = [problem]() -> std::optional<GameReview> {
    if (problem != nullptr) *problem = ReviewProblem::NotExact;
    return std::nullopt;
  };
  if (games.empty()) return notExact();
  OddsCache ownCache;
  ReviewPort port(cache != nullptr ? cache : &ownCache);
  RandomSource random = sessionSource(source, games.front().randomState);
  Game game(port, random);
  port.setGame(&game);
  if (!rerunSession(game, random, games).exact) return notExact();
  return std::move(port.lastGame());
}

}  // namespace ayaboshi
