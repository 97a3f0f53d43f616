// 成績: the games of the history in numbers, three pictures (the totals over time, 運 and the
// hold accuracy over time, how the totals spread) and a table of every game newest first.
// Built when first asked for. The figures and pictures come from one read of the games on the
// history's thread, the table a page at a time as it is scrolled; a game that lands while the
// window is open is read with the rest.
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
  // the window from then on, and the history read again.
  void tell(const QString& problem);
  QLabel* lastGame() const { return lastGame_; }
  QLabel* summaryLabel() const { return summary_; }
  QLabel* noteLabel() const { return note_; }
  QTableView* table() const { return table_; }
  HistoryTableModel* model() const { return model_; }
  // The best games, in a tab beside every game.
  QTabWidget* tables() const { return tables_; }
  HistoryTableModel* bestModel() const { return bestModel_; }
  ScoreChart* chart() const { return chart_; }
  // Reads asked for and not come back yet.
  int readsUnderway() const { return readsUnderway_; }

 private:
  void exportCsv();
  void showOverview(const HistoryRead& read);
  void showLastGame(const HistoryRow& last);
  void showTotals();
  void sizeColumns();

  HistoryKeeper& history_;
  int readsUnderway_ = 0;
  bool shownOnce_ = false;
  HistoryFigures figures_;
  int waiting_ = 0;
  QLabel* lastGame_;
  QLabel* summary_;
  QLabel* note_;
  ScoreChart* chart_;
  QTabWidget* tables_;
  QTableView* table_;
  HistoryTableModel* model_;
  QTableView* bestTable_;
  HistoryTableModel* bestModel_;
  QLabel* exportNote_;
};

}  // namespace ayaboshi::ui
