// The player's history in SQLite: every finished game, one row each, in a file of the user's
// data folder. Built into the ayaboshi-history module, which the game loads when it first
// needs the history (history_store.h); the tests link it directly. Writing a game never stops
// the game: when the file cannot serve, the history is off for the session and says why once.
#pragma once

#include "history_store.h"

class QSqlQuery;

namespace ayaboshi::ui {

class History final : public HistoryStore {
 public:
  static constexpr int kSchemaVersion = 1;

  explicit History(QString path);
  ~History() override;
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  bool open() override;
  bool isOpen() const override { return open_; }
  const QString& path() const override { return path_; }
  const QString& problem() const override { return problem_; }
  const QString& movedAside() const override { return movedAside_; }
  bool add(const HistoryRow& row) override;
  QVector<HistoryRow> rows() override;
  bool exportCsv(const QString& file) override;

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

}  // namespace ayaboshi::ui
