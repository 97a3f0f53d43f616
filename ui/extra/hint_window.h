// ヒント: while a play waits for Change, which cards to hold for the most expected points of
// this play, worked out exactly from the cards on the table and the play's own state. A small
// window of its own beside the main window, so no widget of the game changes.
#pragma once

#include <QLabel>
#include <QWidget>

#include "game.h"

namespace ayaboshi::ui {

class HintWindow : public QWidget {
  Q_OBJECT

 public:
  HintWindow(const Game& game, QWidget* owner);

  // Works the hint out for the cards on the table and shows it beside the owner.
  void showFor();
  const QString& text() const { return text_; }
  // Beside the owner again, after the owner moved.
  void follow();

  // The hint's words for a play: which cards to hold, its expectation and that of holding nothing.
  static QString describe(const GameState& state);

 private:
  const Game& game_;
  QLabel* label_;
  QString text_;
};

}  // namespace ayaboshi::ui
