// The player's history in SQLite: every finished game, one row each, in a file of the user's
// data folder. Qt Core and Qt SQL only: no widgets. Qt loads its SQLite driver when the file is
// first opened, not when the game starts. This is the file itself, used from one thread; the
// game reaches it through HistoryKeeper, which waits for it on a thread of its own.
//
// A file SQLite reports as damaged, in any way and at any moment, is moved aside whole and a
// fresh one started; a file of a newer game is left exactly as it is. A file another program
// holds is only busy: the next call tries again.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <algorithm>
#include <array>
#include <optional>

#include "judge.h"
#include "port.h"

class QSqlError;
class QSqlQuery;

namespace ayaboshi {

struct HistoryRow {
  QDateTime endedAt;  // UTC
  GameSummary game;   // the record always; the rest only when summaryKnown
  // The game's own key: a game handed in twice lands once. Empty for games kept before keys.
  QString key{};
  // The game's place in the file: 0 until it is there.
  qint64 id = 0;
  // False when the program ended after the game's record went to the results file but before
  // the game reported the rest (its score, final bonus, plays and best hand).
  bool summaryKnown = true;
  // Whether the record is in the results file: written, the write failed, or not known (games
  // kept before this was, and a program ended in the middle of the write).
  std::optional<bool> recordWritten{};
  // 腕, 運 and the hold accuracy of the game's plays; none for games kept before they were
  // judged, and for a game no judge watched.
  std::optional<GameJudgement> judged{};
  qint64 total() const { return qint64{game.score} + game.finalBonus; }
};

// What 成績 shows of the whole history, worked out by SQLite without reading every game.
struct HistoryTotals {
  int games = 0;
  int aRecords = 0;
  int bRecords = 0;
  int known = 0;  // games whose score is known: best, lowest, mean and median count these only
  qint64 best = 0;
  qint64 lowest = 0;
  qint64 sum = 0;
  double median = 0.0;
  double mean() const { return known == 0 ? 0.0 : static_cast<double>(sum) / known; }
};

// The games of one pixel column of the charts, oldest column first.
struct HistoryColumn {
  int known = 0;  // games with a known score
  qint64 lowest = 0;
  qint64 highest = 0;
  int judged = 0;  // games with a judgement
  double luckLowest = 0.0;
  double luckHighest = 0.0;
  qint64 plays = 0;  // the judged games' plays and best holds
  qint64 bestHolds = 0;
  // Takes in the games of another column.
  void add(const HistoryColumn& other) {
    if (other.known > 0) {
      lowest = known == 0 ? other.lowest : std::min(lowest, other.lowest);
      highest = known == 0 ? other.highest : std::max(highest, other.highest);
      known += other.known;
    }
    if (other.judged > 0) {
      luckLowest = judged == 0 ? other.luckLowest : std::min(luckLowest, other.luckLowest);
      luckHighest = judged == 0 ? other.luckHighest : std::max(luckHighest, other.luckHighest);
      judged += other.judged;
    }
    plays += other.plays;
    bestHolds += other.bestHolds;
  }
};

// Where a page of games newest first ends: the next page starts after it.
struct HistoryCursor {
  QString endedAt;  // as the file has it; empty: before the newest game
  qint64 id = 0;
};

struct HistoryPage {
  QVector<HistoryRow> rows;  // newest first
  HistoryCursor next;
  bool end = false;  // no older game
};

// What 成績 shows first: the totals and the newest games.
struct HistoryOverview {
  HistoryTotals totals;
  HistoryPage newest;
};

// The pictures: a range per column over the games in the order they ended, and the known
// scores in ten bands of equal width from min(0, lowest) to the best.
struct HistoryCharts {
  int games = 0;
  int known = 0;
  qint64 best = 0;
  qint64 lowest = 0;
  QVector<HistoryColumn> columns;
  std::array<int, 10> bands{};
  qint64 bandLow() const { return std::min<qint64>(0, lowest); }
  qint64 bandHigh() const { return std::max(best, bandLow() + 1); }
  double bandWidth() const { return static_cast<double>(bandHigh() - bandLow()) / bands.size(); }
};
// The band of a score: how many of the boundaries low + k × width (k = 1 … 9) it reaches.
int bandOf(qint64 total, qint64 low, double width);

class History final {
 public:
  static constexpr int kSchemaVersion = 4;
  // A wait for another game writing at the same moment, in ms.
  static constexpr int kBusyTimeout = 5000;
  static constexpr char kFileName[] = "history.sqlite";

  // The game's data folder, $XDG_DATA_HOME/<application> or ~/.local/share/<application>, as the
  // file system's bytes.
  static QByteArray defaultFolder();
  // The history file in it, for the player to read (a name that is not UTF-8 shows as well as
  // it can; the file itself is reached by its bytes).
  static QString defaultPath();

  // path: the file's name as the file system's bytes.
  explicit History(QByteArray path, int busyTimeout = kBusyTimeout);
  explicit History(const QString& path, int busyTimeout = kBusyTimeout);
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Opens the file if it is not open; false when it cannot serve now, problem() says why, in
  // Japanese, with the path. Tried again at every call: a lock passes, a folder may come.
  bool open();
  bool isOpen() const { return open_; }
  // Opens the file and, once per open, checks it whole; a damaged file is moved aside and a
  // fresh one started. Done before the first game is added; reads do without it.
  bool check();
  // The last failure was another program holding the file: a later call may well succeed.
  bool busy() const { return busy_; }
  // The file belongs to a newer game: left as it is, never written.
  bool newer() const { return newer_; }
  QString path() const;
  const QByteArray& pathBytes() const { return path_; }
  // The last thing that went wrong or was done to the file, for the player; empty when none.
  const QString& problem() const { return problem_; }
  // Where a damaged file was last moved to, when one was.
  const QString& movedAside() const { return movedAside_; }
  // How many damaged files this history has moved aside.
  int movesAside() const { return movesAside_; }
  // One transaction; false (and problem() set) when it did not land. A row whose key is
  // already there is taken as landed; `id`, when given, gets the game's place in the file, or
  // 0 for a game that was there already.
  bool add(const HistoryRow& row, qint64* id = nullptr);
  // Every game in the order they ended; nothing when the file could not be read.
  std::optional<QVector<HistoryRow>> read();
  // read(), or no rows.
  QVector<HistoryRow> rows();
  // The totals and the newest `pageSize` games, from one moment of the file.
  std::optional<HistoryOverview> overview(int pageSize);
  // The charts in at most `columns` columns, from one moment of the file, read from the ranges
  // kept as games come: a few rows per column, whatever the games kept.
  std::optional<HistoryCharts> charts(int columns);
  // The same from every game, numbered in the order they ended: what charts() must equal.
  std::optional<HistoryCharts> chartsOfEveryGame(int columns);
  // Up to `count` games older than `after`, newest first.
  std::optional<HistoryPage> page(const HistoryCursor& after, int count);
  // The median of the known scores, 0 for none.
  std::optional<double> median();
  // Every row as CSV with a header line, into a new file renamed over `file` only once whole;
  // false, with `file` untouched, when the history could not be read or the file not written.
  bool exportCsv(const QString& file);
  // Where a game of this total stands among the games kept; nothing when unreadable.
  std::optional<struct HistoryPlace> place(qint64 total);

 private:
  bool openFile();
  bool prepare();
  bool useWriteAheadLog(QSqlQuery& q);
  bool migrate();
  // Runs `work` on the open file; a file found damaged on the way is moved aside and `work`
  // runs once more on the fresh one.
  template <typename Work>
  auto withFile(Work work) -> decltype(work());
  // Runs `read(query, out)` in one read transaction of the file.
  template <typename T, typename Read>
  std::optional<T> inOneRead(Read read);
  bool totalsInto(QSqlQuery& q, HistoryTotals& totals);
  bool medianInto(QSqlQuery& q, HistoryTotals& totals);
  bool pageInto(QSqlQuery& q, const HistoryCursor& after, int count, HistoryPage& page);
  std::optional<HistoryCharts> chartsOf(int columns, bool fromRanges);
  bool columnsFromRanges(QSqlQuery& q, HistoryCharts& charts, int columns);
  // Sets the problem for a failed step; a damaged file or a lock is noted for the caller.
  void failed(const QString& what, const QSqlError& error);
  // Moves a damaged file aside and opens a fresh one; false when that did not work either.
  bool startAfresh();
  void moveAside();
  void close();

  QByteArray path_;
  int busyTimeout_;
  QString connection_;
  bool open_ = false;
  bool checked_ = false;
  bool damaged_ = false;
  bool busy_ = false;
  bool newer_ = false;
  QString problem_;
  QString movedAside_;
  int movesAside_ = 0;
};

// The games as CSV, a header line first: the columns of the first exports in their order
// (the time in UTC), then the time in local time with its offset, the best hand's name, 腕, 運
// and the hold accuracy (empty for games not judged).
QString csvOf(const QVector<HistoryRow>& rows);
// A hand's name as the game shows it; 役なし for none.
QString handName(HandRank rank);
// A moment in the player's local time with its offset: 2026-12-14T15:04:05+09:00.
QString localTimeWithOffset(const QDateTime& at);

// A total's place among the games whose score is known: 1 + the games above it; games that
// tie share the place.
struct HistoryPlace {
  int games = 0;
  int place = 0;
  int equal = 0;  // games of exactly this total, itself among them when it is kept
  // Above every other game: the player's best so far, and not a tie.
  bool newBest() const { return place == 1 && equal == 1 && games > 1; }
};

// A place as the history's keeper reads it, with why it could not be read.
struct HistoryPlaceRead {
  qint64 total = 0;
  std::optional<HistoryPlace> place;  // none: the history could not be read
  QString problem;                    // why
  bool busy = false;                  // another program holds the file
  bool newer = false;                 // the file belongs to a newer game
  int waiting = 0;                    // games handed in and not in the file yet
};

}  // namespace ayaboshi
