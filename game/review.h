// A kept game looked back on, play by play: what was dealt, what was held and what the best
// holds were, every hold's expected points, what the choice cost, what the draw gave and what
// the play scored. Worked out by playing the game again from its recordings on the headless
// core, with the judge's exact odds; the same numbers 振り返り shows and `ayaboshi-sim review`
// prints.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "judge.h"
#include "port.h"
#include "recording.h"
#include "widgets.h"

namespace ayaboshi {

// A play is costly when its holds give up at least this share of the best holds' expected
// points, and at least this many points: less is a near tie, not a mistake, whether the play
// is worth a hundred points or millions. The odds are exact, so this is about what a player
// can tell apart, not about rounding.
inline constexpr double kCostlyPlayShare = 0.01;
inline constexpr double kCostlyPlayFloor = 1.0;
// The least cost of a costly play whose best holds expect `best` points.
inline double costlyFrom(double best) {
  const double share = kCostlyPlayShare * (best < 0 ? -best : best);
  return share > kCostlyPlayFloor ? share : kCostlyPlayFloor;
}

struct PlayReview {
  int32_t number = 0;                // 1 for the game's first play that reached Change
  bool bonusPlay = false;            // a play of the 楓ぼーなす's bonus plays
  std::array<FaceIndex, 3> dealt{};  // the cards as dealt, faces as the table drew them
  std::array<bool, 3> holds{};       // the holds chosen
  std::array<bool, 3> bestHolds{};   // the hint's holds
  std::array<double, 8> expected{};  // every hold's expected points, left card the lowest bit
  double cost = 0.0;                 // best expectation less the chosen one's; 0 for a best hold
  std::array<FaceIndex, 3> drawn{};  // the cards after Change
  int32_t points = 0;                // what the play scored
  // What decided the holds' values, as the table showed them at Change.
  int32_t progressivePot = 0;
  int32_t bewitchedPot = 0;
  int32_t savedMultiplier = 0;

  double bestExpectation() const { return *std::max_element(expected.begin(), expected.end()); }
  bool costly() const { return cost >= costlyFrom(bestExpectation()); }
};

struct GameReview {
  GameSummary summary;
  GameJudgement judged;
  std::vector<PlayReview> plays;
  int32_t costlyPlays() const;
};

enum class ReviewProblem : uint8_t { None, NotExact };

// Plays the session's games again, on the source they were played on, and reviews the last
// of them. Nothing when the recordings do not give their games (`problem` says so).
std::optional<GameReview> reviewGame(std::span<const GameRecording> games, ReviewProblem* problem = nullptr,
                                     OddsCache* cache = nullptr, SourceKind source = SourceKind::Reseeding);

}  // namespace ayaboshi
