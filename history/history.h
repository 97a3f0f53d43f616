// The player's history in SQLite: every finished game, one row each, in a file of the user's
// data folder. Qt Core and Qt SQL only: no widgets. Qt loads its SQLite driver when the file is
// first opened, not when the game starts. This is the file itself, used from one thread; the
// game reaches it through HistoryKeeper, which waits for it on a thread of its own.
//
// The file's life is here (history.cpp): opened, brought to this version's schema (schema.cpp),
// checked, and a damaged one moved aside whole and a fresh one started; a file of a newer game
// is left exactly as it is; a file another program holds is only busy, and the next call tries
// again. What is read of it is in reads.cpp, the CSV in csv.cpp.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>
#include <vector>

#include "games.h"
#include "schema.h"

class QSqlError;
class QSqlQuery;

namespace ayaboshi {

class History final {
 public:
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
  // The last thing that went wrong or was done to the file, for the player; empty when none.
  const QString& problem() const { return problem_; }
  // Where a damaged file was last moved to, when one was.
  const QString& movedAside() const { return movedAside_; }
  // How many damaged files this history has moved aside.
  int movesAside() const { return movesAside_; }

  // One transaction; false (and problem() set) when it did not land. A row whose key is
  // already there is taken as landed; `id`, when given, gets the game's place in the file, or
  // 0 for a game that was there already. `kept`, when given, is the game's recording, which
  // lands with it in the same transaction.
  bool add(const HistoryRow& row, qint64* id = nullptr,
           const std::optional<SessionGame>& kept = std::nullopt);

  // ---- reads (reads.cpp): nothing when the file could not be read ----
  // Every game in the order they ended.
  std::optional<QVector<HistoryRow>> read();
  // The figures with the pictures in at most `columns` columns, and the newest `newest`
  // games, from one moment of the file; of the games without 練習 only, if asked.
  std::optional<HistoryOverview> overview(int columns, int newest, bool withoutPractice = false);
  // Up to `count` games from place `first` (0 the first) of every game in this order.
  std::optional<HistoryPage> page(const HistorySort& sort, int first, int count);
  // Where a game of this total stands among the games kept.
  std::optional<HistoryPlace> place(qint64 total);
  // The game of this id with the games before it in its session, or why it cannot be played
  // again; nothing when the file could not be read.
  std::optional<KeptReplay> replay(qint64 id);
  // The newest `count` games that were kept whole, each as replay() gives it, oldest first;
  // nothing when the file could not be read.
  std::optional<std::vector<KeptReplay>> recentReplays(int count);

  // ---- the CSV (csv.cpp) ----
  // Every game as CSV into `file`, replaced only once the export is whole; false, with the
  // file as it was and problem() saying why, when the history could not be read, the name
  // leads to something that is not a regular file, or the file could not be written whole.
  bool exportCsv(const QString& file);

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
  // Sets the problem for a failed step; a damaged file or a lock is noted for the caller.
  void failed(const QString& what, const QSqlError& error);
  // Moves a damaged file aside and opens a fresh one; false when that did not work either.
  bool startAfresh();
  void moveAside();
  void close();

  // The ids of every game in the order last paged, of one state of the file: each page of it is
  // then read by place, without sorting every game again. It is of the state `version` (PRAGMA
  // data_version, which moves with another connection's writes) and goes with this
  // connection's own writes and with the connection.
  struct HeldOrder {
    HistorySort sort;
    qint64 version = 0;
    std::vector<qint64> ids;
  };
  bool holdOrder(QSqlQuery& q, const HistorySort& sort);

  QByteArray path_;
  int busyTimeout_;
  std::optional<HeldOrder> order_;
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

}  // namespace ayaboshi
