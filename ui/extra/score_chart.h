// 成績's pictures: the totals over time, 運 and the hold accuracy over time, and how the totals
// spread; drawn with QPainter at the device's own resolution, so sharp at any scale. Over time,
// each pixel column shows the lowest and highest of the games that fall in it.
#pragma once

#include <QWidget>

#include "games.h"

namespace ayaboshi::ui {

class ScoreChart : public QWidget {
  Q_OBJECT

 public:
  explicit ScoreChart(QWidget* parent = nullptr);
  void setFigures(const HistoryFigures& figures);
  // How many columns the pictures over time can show at the window's size.
  int columnsWanted() const;
  QSize sizeHint() const override { return {900, 240}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HistoryFigures charts_;
};

}  // namespace ayaboshi::ui
