// 成績: the games of the history, in numbers, a table of the last ones and two pictures: the
// recorded scores over time and how they spread. Built when first asked for.
#pragma once

#include <QLabel>
#include <QTableWidget>
#include <QVector>
#include <QWidget>

#include "history_keeper.h"

namespace ayaboshi::ui {

struct HistorySummary {
  int games = 0;
  int aRecords = 0;
  int bRecords = 0;
  qint64 best = 0;
  double mean = 0.0;
  double median = 0.0;
};
// Over the recorded score of each game: its score plus its final bonus. Best, mean and median
// count only the games whose score is known.
HistorySummary summarize(const QVector<HistoryRow>& rows);
// What the results file got of a game, for the player.
QString recordText(const HistoryRow& row);
// A hand's name as 成績 shows it.
QString handName(HandRank rank);

// Scores over time on the left, their distribution on the right; drawn with QPainter at the
// device's own resolution, so sharp at any scale.
class ScoreChart : public QWidget {
  Q_OBJECT

 public:
  explicit ScoreChart(QWidget* parent = nullptr);
  void setScores(QVector<qint64> scores);
  QSize sizeHint() const override { return {720, 240}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVector<qint64> scores_;
};

class StatsWindow : public QWidget {
  Q_OBJECT

 public:
  StatsWindow(HistoryKeeper& history, QWidget* owner);
  // Reads the history again; the window shows it when it comes.
  void refresh();
  // Writes the history as CSV to file; a box says so when that failed.
  void exportTo(const QString& file);
  QLabel* lastGame() const { return lastGame_; }
  QLabel* summaryLabel() const { return summary_; }
  QTableWidget* table() const { return table_; }
  // Reads asked for and not come back yet.
  int readsUnderway() const { return readsUnderway_; }

 private:
  void exportCsv();
  void showRead(const HistoryRead& read);

  HistoryKeeper& history_;
  int readsUnderway_ = 0;
  bool shownOnce_ = false;
  QLabel* lastGame_;
  QLabel* summary_;
  ScoreChart* chart_;
  QTableWidget* table_;
};

}  // namespace ayaboshi::ui
