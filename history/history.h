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
#include <optional>

#include "port.h"

class QSqlError;
class QSqlQuery;

namespace ayaboshi {

struct HistoryRow {
  QDateTime endedAt;  // UTC
  GameSummary game;   // the record always; the rest only when summaryKnown
  // The game's own key: a game handed in twice lands once. Empty for games kept before keys.
  QString key{};
  // False when the program ended after the game's record went to the results file but before
  // the game reported the rest (its score, final bonus, plays and best hand).
  bool summaryKnown = true;
  // Whether the record is in the results file: written, the write failed, or not known (games
  // kept before this was, and a program ended in the middle of the write).
  std::optional<bool> recordWritten{};
  qint64 total() const { return qint64{game.score} + game.finalBonus; }
};

class History final {
 public:
  static constexpr int kSchemaVersion = 2;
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
  // already there is taken as landed.
  bool add(const HistoryRow& row);
  // Every game in the order they ended; nothing when the file could not be read.
  std::optional<QVector<HistoryRow>> read();
  // read(), or no rows.
  QVector<HistoryRow> rows();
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
  bool damaged_ = false;
  bool busy_ = false;
  bool newer_ = false;
  QString problem_;
  QString movedAside_;
  int movesAside_ = 0;
};

QString csvOf(const QVector<HistoryRow>& rows);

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
