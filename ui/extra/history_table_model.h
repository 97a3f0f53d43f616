// 成績's tables: every game of the history in the order the player picks, and the best games.
// Both write a game's columns the same way (GameTableModel).
#pragma once

#include <QAbstractTableModel>
#include <QVector>
#include <deque>
#include <vector>

#include "history_keeper.h"

namespace ayaboshi::ui {

// A table of games, one a row: its columns, headers and how each is written.
class GameTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The best hand last: its long names take the rest of the width.
  enum Column { Ended, Record, Score, FinalBonus, Total, Plays, Skill, Luck, Accuracy, BestHand, kColumns };
  // The widest each column's text can be, for the view to size its columns once.
  static QString widest(Column column);

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The game of a row; null while it is being read.
  const HistoryRow* gameAt(int row) const { return game(row); }

 protected:
  using QAbstractTableModel::QAbstractTableModel;
  // The game of a row; null while it is being read.
  virtual const HistoryRow* game(int row) const = 0;
};

// The best games, as the figures have them.
class BestGamesModel final : public GameTableModel {
  Q_OBJECT

 public:
  using GameTableModel::GameTableModel;
  void setGames(const QVector<HistoryRow>& games);
  int rowCount(const QModelIndex& parent = {}) const override;

 private:
  const HistoryRow* game(int row) const override;

  QVector<HistoryRow> games_;
};

// Every game of the history, a row each, in the order of the column the player sorts by
// (newest first until then). The rows are all there from the start, so the scroll bar spans
// every game; a row's game is read with its page on the history's thread when the view first
// shows it, and only the pages used last are kept.
class HistoryTableModel final : public GameTableModel {
  Q_OBJECT

 public:
  static constexpr int kPage = 200;
  // About thirty screens of rows: what the view shows and where it has just been.
  static constexpr int kHeldPages = 32;

  HistoryTableModel(HistoryKeeper& history, QObject* parent);
  // The games of the file now: how many, and the newest (newest first, up to a page), as the
  // overview read them. Pages held before show until they are read again.
  void reset(int games, const QVector<HistoryRow>& newest);
  // Orders the games by a column; the unknown come last either way.
  void sort(int column, Qt::SortOrder order) override;
  const HistorySort& order() const { return sort_; }
  // Only the games played without 練習, or every game; the rows wait for the figures' count.
  void setWithoutPractice(bool without);
  int heldPages() const { return static_cast<int>(held_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;

 signals:
  // A page came from a file that holds another count of games than this table has (another
  // program added to it): the figures are due to be read again.
  void outOfDate();

 private:
  struct Page {
    int number = 0;
    QVector<HistoryRow> rows;
    bool current = true;  // of the file as the table has it, not only shown until read again
  };

  const HistoryRow* game(int row) const override;
  // Each page is asked for once at a time, the last wanted first: after a long drag of the
  // scroll bar the pages it passed are not read before the one it stopped at.
  void want(int page) const;
  void askNext() const;
  // A new reading of the file or of the order: answers to the asks before it are not its.
  void forgetAsks();
  void hold(int number, const QVector<HistoryRow>& rows);
  void pageRead(const HistoryPageAsk& ask, const std::optional<HistoryPage>& page);

  HistoryKeeper& history_;
  HistorySort sort_;
  int games_ = 0;
  quint64 mark_ = 0;
  bool outOfDate_ = false;
  // Most recently used first; the reads from data() reorder them.
  mutable std::vector<Page> held_;
  mutable std::deque<int> wanted_;
  mutable int underway_ = -1;
};

}  // namespace ayaboshi::ui
