// The games as the history holds them, and what 成績 and ゲーム結果 read of them. Every figure
// is worked out from the games themselves when it is asked for: nothing is kept beside them
// that could come to disagree with them.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "judge.h"
#include "port.h"
#include "recording.h"

namespace ayaboshi {

// A finished game. Every number is as the file holds it, 64-bit; a part that the game never
// reported (the program ended first) or that the file does not hold as a whole number is
// unknown, never a made-up one.
struct HistoryRow {
  QDateTime endedAt;  // UTC
  // The game's own key: a game handed in twice lands once. Empty for games kept before keys.
  QString key{};
  // The game's place in the file: 0 until it is there.
  qint64 id = 0;
  char recordKind = 'B';  // 'B' a finished game, 'A' stopped at the payout limit
  std::optional<qint64> recordValue{};
  // Whether the record is in the results file: written, the write failed, or not known (games
  // kept before this was, and a program ended in the middle of the write).
  std::optional<bool> recordWritten{};
  std::optional<qint64> score{};  // before the final bonus
  std::optional<qint64> finalBonus{};
  std::optional<qint64> plays{};  // every START, bonus plays included
  std::optional<qint64> bonusPlays{};
  std::optional<HandRank> bestHand{};
  // 腕, 運 and the hold accuracy of the game's plays; none for games kept before they were
  // judged, and for a game no judge watched.
  std::optional<GameJudgement> judged{};
  // Played with 練習 on at one of its Changes at least; none for the games kept before.
  std::optional<bool> practice{};

  // A game as it reported itself when it ended.
  static HistoryRow of(const GameSummary& game, const QDateTime& endedAt);
  // The score and the rest of the game's report are known (not only its record).
  bool summaryKnown() const { return score.has_value(); }
  // The game's total as the game makes it (a B record's value), when both parts are known.
  std::optional<qint64> total() const {
    if (!score || !finalBonus) return std::nullopt;
    return gameTotal(*score, *finalBonus);
  }
};

// Why a kept game cannot be played again.
enum class ReplayProblem : uint8_t {
  None,
  NoReplay,            // kept before games were kept whole
  Damaged,             // its bytes do not read
  NewerFormat,         // kept by a newer version of the game
  EarlierGameMissing,  // a game before it in its session is not in the history
  Unreadable,          // the history could not be read
};

// A kept game with the games before it in its session, oldest first: what plays it again.
struct KeptReplay {
  qint64 id = 0;  // the game's place in the file
  std::vector<GameRecording> games;
  ReplayProblem problem = ReplayProblem::NoReplay;
  bool operator==(const KeptReplay&) const = default;
};

// The games of one column of the pictures over time, oldest column first.
struct HistoryColumn {
  int known = 0;  // games with a known total
  qint64 lowest = 0;
  qint64 highest = 0;
  int judged = 0;  // games with a judgement
  double luckLowest = 0.0;
  double luckHighest = 0.0;
  qint64 plays = 0;  // the judged games' plays and best holds
  qint64 bestHolds = 0;
  // Takes in one more game.
  void add(const HistoryRow& game);
};

// What 成績 shows of the whole history: the counts, the known totals' ends, mean and median,
// the best games, and the pictures: the games in the order they ended in at most the columns asked for, and
// the known totals in ten bands of equal width from min(0, lowest) to the best.
inline constexpr int kBestGames = 10;

struct HistoryFigures {
  int games = 0;
  int aRecords = 0;
  int bRecords = 0;
  int known = 0;  // games whose total is known: the rest count these only
  qint64 best = 0;
  qint64 lowest = 0;
  qint64 sum = 0;  // totals are 32-bit: the sum of any count of games a program can keep fits
  double median = 0.0;
  QVector<HistoryColumn> columns;
  std::array<int, 10> bands{};
  // The games of the highest totals, best first; of two equal totals the one that came first.
  QVector<HistoryRow> bestGames;

  double mean() const { return known == 0 ? 0.0 : static_cast<double>(sum) / known; }
  qint64 bandLow() const { return std::min<qint64>(0, lowest); }
  qint64 bandHigh() const { return std::max(best, bandLow() + 1); }
  double bandWidth() const { return static_cast<double>(bandHigh() - bandLow()) / bands.size(); }
};
// The band of a total: how many of the boundaries low + k × width (k = 1 … 9) it reaches.
int bandOf(qint64 total, qint64 low, double width);

// What 成績's table orders the games by: one of its columns, either way. Games whose value there
// is not known come last whichever the way; games of the same value go by id, the same way, so
// that every game has one place.
enum class HistoryOrder { Ended, Record, Score, FinalBonus, Total, Plays, Skill, Luck, Accuracy, BestHand };

struct HistorySort {
  HistoryOrder by = HistoryOrder::Ended;
  bool descending = true;        // newest first
  bool withoutPractice = false;  // only the games played without 練習
  bool operator==(const HistorySort&) const = default;
};

// Games from one place of an order, and how many games the file held when they were read.
struct HistoryPage {
  QVector<HistoryRow> rows;
  int games = 0;
};

// What 成績 shows first: the figures and the newest games, of one moment of the file.
struct HistoryOverview {
  HistoryFigures figures;
  QVector<HistoryRow> newest;  // newest first
};

// A total's place among the games whose total is known: 1 + the games above it; games that
// tie share the place.
struct HistoryPlace {
  int games = 0;
  int place = 0;
  int equal = 0;  // games of exactly this total, itself among them when it is kept
  // Above every other game: the player's best so far, and not a tie.
  bool newBest() const { return place == 1 && equal == 1 && games > 1; }
};

}  // namespace ayaboshi
