// The player's history in SQLite: every finished game, one row each, in a file of the user's
// data folder. Qt Core and Qt SQL only: no widgets. Qt loads its SQLite driver when the file is
// first opened, not when the game starts. Writing a game never stops the game: when the file
// cannot serve, the history is off for the session and says why once.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include "port.h"

class QSqlQuery;

namespace ayaboshi {

struct HistoryRow {
  QDateTime endedAt;  // UTC
  GameSummary game;
  qint64 total() const { return qint64{game.score} + game.finalBonus; }
};

class History final {
 public:
  static constexpr int kSchemaVersion = 1;

  // The file the game keeps: history.sqlite in the user's data folder.
  static QString defaultPath();

  explicit History(QString path);
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Opens the file on first use. False when there is no history this session; problem()
  // then says why, in Japanese, with the path. A damaged file is moved aside and a fresh one
  // started, which is reported the same way but leaves the history working.
  bool open();
  bool isOpen() const { return open_; }
  const QString& path() const { return path_; }
  // The last thing that went wrong or was done to the file, for the player; empty when none.
  const QString& problem() const { return problem_; }
  // Where a damaged file was moved to, when it was.
  const QString& movedAside() const { return movedAside_; }
  // One transaction; false (and problem() set) when it did not land.
  bool add(const HistoryRow& row);
  // Oldest first.
  QVector<HistoryRow> rows();
  // Every row as CSV with a header line; false when the file could not be written.
  bool exportCsv(const QString& file);

 private:
  bool openFile();
  bool prepare();
  bool useWriteAheadLog(QSqlQuery& q);
  bool migrate();
  void moveAside();
  void close();

  QString path_;
  QString connection_;
  bool open_ = false;
  bool tried_ = false;
  bool damaged_ = false;
  QString problem_;
  QString movedAside_;
};

QString csvOf(const QVector<HistoryRow>& rows);

}  // namespace ayaboshi
