// Skill and luck of a game: every play's hold judged by the exact odds the hint shows, and
// its points split into what the holds gave up and what the cards gave beyond expectation.
// It runs beside the game, fed from the port's reports (Port::changePressed, playSettled,
// gameEnded); nothing in the game waits for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "game_state.h"
#include "odds.h"

namespace ayaboshi {

// One play. Points are the play's own points as the hint counts them and the window shows
// them beside the multiplier: the hand's base points or prize or pot or penalty, times the
// multiplier (repeat series, bonus face, gold cards, number cards), within the limit of one
// play. Not counted: the 楓ぼーなす roulette's bonus plays, the pots' growth, the final bonus.
struct PlayJudgement {
  std::array<bool, 3> holds{};      // the holds chosen
  std::array<bool, 3> bestHolds{};  // the hint's holds
  double chosenExpectation = 0.0;   // expected points of the play with the holds chosen
  double bestExpectation = 0.0;     // expected points with the best holds
  bool bestHold = false;            // the holds chosen are a best hold (ties count)
  std::optional<int32_t> points;    // once the play is settled

  // What the holds gave up: 0 for a best hold, else negative.
  double skill() const { return bestHold ? 0.0 : chosenExpectation - bestExpectation; }
  // What the cards gave beyond the expectation of the holds chosen (0 before the settlement).
  double luck() const { return points ? *points - bestExpectation - skill() : 0.0; }
};

// Judges the play waiting for Change in `s` (as the hint does) with these holds.
PlayJudgement judgePlay(const GameState& s, const std::array<bool, 3>& holds, OddsCache* cache = nullptr);
// The same from the play's conditions and its dealt cards.
PlayJudgement judgePlay(const PlayConditions& play, const std::array<CardKind, 3>& dealt,
                        const std::array<bool, 3>& holds, OddsCache* cache = nullptr);

// A game's settled plays: points = bestExpectation + skill + luck, to floating-point
// rounding of the sums.
struct GameJudgement {
  int32_t plays = 0;      // plays judged and settled
  int32_t bestHolds = 0;  // of those, the plays whose hold was a best hold
  int64_t points = 0;     // the plays' points summed
  double bestExpectation = 0.0;
  double skill = 0.0;  // 腕: never positive
  double luck = 0.0;   // 運

  // The share of plays held as the hint holds; 1 for a game of no plays.
  double accuracy() const { return plays == 0 ? 1.0 : static_cast<double>(bestHolds) / plays; }
  void add(const PlayJudgement& play);
};

class GameJudge {
 public:
  // A cache shared by judges one after another (of one thread) saves the enumeration of
  // deals seen before; the figures are the same.
  explicit GameJudge(OddsCache* cache = nullptr) : cache_(cache) {}

  // Change was pressed: the play is judged now, its points come at its settlement.
  const PlayJudgement& changePressed(const GameState& s, const std::array<bool, 3>& holds);
  // The play judged last was settled with these points; it counts for the game from now.
  void playSettled(int32_t points);
  // The game so far, and the play judged last (none before the first Change).
  const GameJudgement& game() const { return game_; }
  const std::optional<PlayJudgement>& lastPlay() const { return last_; }
  // The game is over: its figures, and a fresh start for the next game.
  GameJudgement gameEnded();

 private:
  OddsCache* cache_;
  std::optional<PlayJudgement> last_;
  GameJudgement game_;
};

}  // namespace ayaboshi
