// The player's history as the game sees it: a store of finished games. The store that keeps
// them in SQLite lives in a module of its own (ayaboshi-history), loaded the first time the
// history is needed, so that Qt SQL and its driver cost the start-up nothing.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>
#include <memory>

#include "port.h"

namespace ayaboshi::ui {

struct HistoryRow {
  QDateTime endedAt;  // UTC
  GameSummary game;
  qint64 total() const { return qint64{game.score} + game.finalBonus; }
};

class HistoryStore {
 public:
  virtual ~HistoryStore() = default;

  // The file the game keeps: history.sqlite in the user's data folder.
  static QString defaultPath();

  // Opens the file on first use. False when there is no history this session; problem()
  // then says why, in Japanese, with the path. A damaged file is moved aside and a fresh one
  // started, which is reported the same way but leaves the history working.
  virtual bool open() = 0;
  virtual bool isOpen() const = 0;
  virtual const QString& path() const = 0;
  // The last thing that went wrong or was done to the file, for the player; empty when none.
  virtual const QString& problem() const = 0;
  // Where a damaged file was moved to, when it was.
  virtual const QString& movedAside() const = 0;
  // One transaction; false (and problem() set) when it did not land.
  virtual bool add(const HistoryRow& row) = 0;
  // Oldest first.
  virtual QVector<HistoryRow> rows() = 0;
  // Every row as CSV with a header line; false when the file could not be written.
  virtual bool exportCsv(const QString& file) = 0;

 protected:
  HistoryStore() = default;
  HistoryStore(const HistoryStore&) = default;
  HistoryStore& operator=(const HistoryStore&) = default;
};

// Loads the history module and opens a store on PATH through it (the file itself is opened
// on first use). Never fails: without the module the store it gives keeps nothing and its
// problem() says, in Japanese, which module could not be loaded and why.
//
// The module is looked for in the install's module folder (found relative to the program),
// then next to the program, as in the build tree; AYABOSHI_HISTORY_MODULE names the file
// instead (the tests' way to point at the module they built).
std::unique_ptr<HistoryStore> loadHistory(const QString& path);

// The factory the module exports, a C name for QLibrary::resolve. Its name carries the
// interface's version: a module built for another interface is not found, rather than misused.
using HistoryFactory = HistoryStore* (*)(const QString& path);
inline constexpr char kHistoryFactoryName[] = "ayaboshi_history_create_v1";

}  // namespace ayaboshi::ui
