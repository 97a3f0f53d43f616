// 成績's table: every game, newest first, fetched a page at a time on the history's thread as
// the view asks for more.
#pragma once

#include <QAbstractTableModel>
#include <QVector>

#include "history_keeper.h"

namespace ayaboshi::ui {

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
  // The widest each column's text can be, for the view to size its columns once.
  static QString widest(Column column);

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

}  // namespace ayaboshi::ui
