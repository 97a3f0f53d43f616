// 成績: the games of the history, in numbers, a table of every game newest first and three
// pictures: the recorded scores over time, 運 and the hold accuracy over time, and how the
// scores spread. Built when first asked for. Nothing here reads every game: the figures come
// from SQLite, the table a page at a time as it is scrolled, and a game that ends while the
// window is open is added from its own row.
#pragma once

#include <QAbstractTableModel>
#include <QLabel>
#include <QTableView>
#include <QVector>
#include <QWidget>

#include "history_keeper.h"
#include "numbers.h"

namespace ayaboshi::ui {

// What the results file got of a game, for the player.
QString recordText(const HistoryRow& row);
// 腕, 運 and the accuracy of a game as 成績 shows them; 「—」 for a game not judged.
QString skillText(const HistoryRow& row);
QString luckText(const HistoryRow& row);
QString accuracyText(const HistoryRow& row);

// Every game, newest first, fetched a page at a time on the history's thread as the view asks
// for more.
class HistoryTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kPage = 200;
  // The best hand last: its long names take the rest of the width.
  enum Column { Ended, Record, Score, FinalBonus, Total, Plays, Skill, Luck, Accuracy, BestHand, kColumns };

  HistoryTableModel(HistoryKeeper& history, QObject* parent);
  // The newest games, and the rest to be fetched.
  void reset(const HistoryPage& newest);
  // A game that has just landed, at the top.
  void prepend(const HistoryRow& row);
  const HistoryRow& rowAt(int row) const { return rows_[row]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  void pageRead(const HistoryCursor& after, const std::optional<HistoryPage>& page);

  HistoryKeeper& history_;
  QVector<HistoryRow> rows_;
  HistoryCursor next_;
  bool end_ = true;
  bool asked_ = false;
};

// Scores over time, 運 and the hold accuracy over time, and the scores' distribution; drawn
// with QPainter at the device's own resolution, so sharp at any scale. Over time, each pixel
// column shows the lowest and highest of the games that fall in it.
class ScoreChart : public QWidget {
  Q_OBJECT

 public:
  explicit ScoreChart(QWidget* parent = nullptr);
  void setCharts(const HistoryCharts& charts);
  // A game that has just landed: the last column takes it. False when it lies outside the
  // distribution's bands, which then need the history again.
  bool add(const HistoryRow& row);
  // How many columns the pictures over time can show at the window's size.
  int columnsWanted() const;
  QSize sizeHint() const override { return {900, 240}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HistoryCharts charts_;
  int wanted_ = 0;  // the columns asked for: below it, each game has its own
};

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
  ScoreChart* chart() const { return chart_; }
  // Reads asked for and not come back yet, figures or pictures.
  int readsUnderway() const { return std::max(readsUnderway_, chartsUnderway_); }

 private:
  void exportCsv();
  void showOverview(const HistoryRead& read);
  void gameLanded(const HistoryRow& row);
  void showLastGame(const HistoryRow& last);
  void showTotals();
  void sizeColumns();

  HistoryKeeper& history_;
  int readsUnderway_ = 0;
  int chartsUnderway_ = 0;
  bool shownOnce_ = false;
  HistoryTotals totals_;
  int waiting_ = 0;
  QLabel* lastGame_;
  QLabel* summary_;
  QLabel* note_;
  ScoreChart* chart_;
  QTableView* table_;
  HistoryTableModel* model_;
  QLabel* exportNote_;
};

}  // namespace ayaboshi::ui
