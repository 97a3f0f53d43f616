// 遊び方: how a play goes, every hand with its cards, points and exact chances, the bonus
// features and the keys. Built when first asked for.
#pragma once

#include <QTextBrowser>
#include <QVector>
#include <QWidget>

#include "hand_table.h"

namespace ayaboshi::ui {

// A hand's chance in an ordinary play, with no holds and with the best holds.
struct HandChances {
  HandRank rank;
  double none;
  double best;
};
// Every rank of the hand table, in its order, from the same enumeration as ayaboshi-sim odds.
QVector<HandChances> ordinaryPlayChances();
// A chance as the window prints it: "12.34 %", or "—" for a hand an ordinary play cannot make.
QString chanceText(double chance);

class RulesWindow : public QWidget {
  Q_OBJECT

 public:
  explicit RulesWindow(QWidget* owner);
  QTextBrowser* browser() const { return browser_; }

 private:
  QString html();
  QString cardsOf(const HandRow& row);
  QString picture(int face);

  QTextBrowser* browser_ = nullptr;
  qreal dpr_ = 2.0;
};

}  // namespace ayaboshi::ui
