// 成績: the games of the history in numbers, three pictures (the totals over time, 運 and the
// hold accuracy over time, how the totals spread) and a table of every game, newest first or
// by the column the player clicks. Built when first asked for. The figures and pictures come
// from one read of the games on the history's thread, the table's rows a page at a time as it
// shows them; a game that lands while the window is open is read with the rest. Enter or a
// double click on a game's row looks back on it (振り返り).
#pragma once

#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>

#include "history_keeper.h"
#include "history_table_model.h"
#include "score_chart.h"

namespace ayaboshi::ui {

class StatsWindow : public QWidget {
  Q_OBJECT

 public:
  StatsWindow(HistoryKeeper& history, QWidget* owner);
  // Reads the history's figures again; the window shows them when they come.
  void refresh();
  // Writes the history as CSV to file; the window says where it went, a box when it failed.
  void exportTo(const QString& file);
  // Something the player should know of the history (a damaged file moved aside): shown in
  // the window from then on, and the history read again; said once, so not when the window
  // already says it in place of the last game.
  void tell(const QString& problem);
  QLabel* lastGame() const { return lastGame_; }
  QLabel* summaryLabel() const { return summary_; }
  QLabel* noteLabel() const { return note_; }
  QTableView* table() const { return table_; }
  HistoryTableModel* model() const { return model_; }
  // The figures shown: of every game, or of those without 練習.
  const HistoryFigures& figures() const { return figures_; }
  // The best games, in a tab beside every game.
  QTabWidget* tables() const { return tables_; }
  BestGamesModel* bestModel() const { return bestModel_; }
  ScoreChart* chart() const { return chart_; }
  // Reads asked for and not come back yet.
  int readsUnderway() const { return readsUnderway_; }
  // Asks for 振り返り of the game of the table's current row, if the row is read.
  void reviewCurrentGame();

 signals:
  // 振り返り of the game at this place in the file, named for the window's title.
  void reviewWanted(qint64 id, const QString& title);
  // ミスから学ぶ with the costliest plays of the newest games.
  void learnRecentWanted();

 private:
  void exportCsv();
  void review(const GameTableModel& model, int row);
  void showOverview(const HistoryRead& read);
  void showLastGame(const HistoryRow& last);
  void showTotals();
  void sizeColumns();
  // The last game and the figures, in words, for a screen reader.
  void describe();

  HistoryKeeper& history_;
  int readsUnderway_ = 0;
  bool shownOnce_ = false;
  HistoryFigures figures_;
  int waiting_ = 0;
  QString unreadable_;  // why the last read failed, said in place of the last game
  QString noted_;       // what the note says
  QLabel* lastGame_;
  QLabel* summary_;
  QLabel* note_;
  ScoreChart* chart_;
  QTabWidget* tables_;
  QTableView* table_;
  HistoryTableModel* model_;
  QTableView* bestTable_;
  BestGamesModel* bestModel_;
  QLabel* exportNote_;
};

}  // namespace ayaboshi::ui
