/*
 * Judges each play's holds against the hint's best holds and sums the settled plays into game
 * totals. GameJudge keeps the play judged at changePressed until playSettled gives it points and
 * adds it to the game, and gameEnded returns the totals and clears both.
 */
#include "judge.h"

namespace ayaboshi {

PlayJudgement judgePlay(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                        const std::array<bool, 3>& holds, OddsCache* cache) {
  const HoldOdds odds = holdOdds(play, dealt, cache);
  PlayJudgement j;
  j.holds = holds;
  j.bestHolds = odds.best.holds;
  j.bestExpectation = odds.best.expectedPoints;
  j.chosenExpectation = odds.of(holds);
  j.bestHold = noBetter(j.bestExpectation, j.chosenExpectation);
  return j;
}

PlayJudgement judgePlay(const GameState& s, const std::array<bool, 3>& holds, OddsCache* cache) {
  return judgePlay(currentPlay(s), s.slotKinds, holds, cache);
}

void GameJudgement::add(const PlayJudgement& play) {
  ++plays;
  if (play.bestHold) ++bestHolds;
  points += play.points.value_or(0);
  bestExpectation += play.bestExpectation;
  skill += play.skill();
  luck += play.luck();
}

const PlayJudgement& GameJudge::changePressed(const GameState& s, const std::array<bool, 3>& holds) {
  last_ = judgePlay(s, holds, cache_);
  return *last_;
}

// A second settlement of a play that already has its points is ignored, so each Change counts at
// most once.
void GameJudge::playSettled(int32_t points) {
  // A settlement with no Change judged before it (a judge attached mid-play) is not counted.
  if (!last_ || last_->points) return;
  last_->points = points;
  game_.add(*last_);
}

GameJudgement GameJudge::gameEnded() {
  const GameJudgement game = game_;
  game_ = {};
  // Dropping the last play keeps a late settlement from counting toward the next game.
  last_.reset();
  return game;
}

}  // namespace ayaboshi
