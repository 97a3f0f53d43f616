// The final-bonus window ("Form2"): made hidden with its design values when the game creates
// it, shown and destroyed only when the game says. Not modal.
#pragma once

#include <QWidget>
#include <array>

#include "widgets.h"

namespace ayaboshi::ui {

class FinalBonusWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FinalBonusWindow(QWidget* parent = nullptr);

  // Null for a widget of another window.
  QWidget* widget(Widget w) const { return widgets_[static_cast<std::size_t>(w)]; }
  // Shows it at its place with 閉じる focused.
  void showOnScreen();
  // What it shows, in one line, for a screen reader to read as the dialog opens.
  void describeForScreenReaders();

 signals:
  void closeClicked();    // 閉じる
  void closeRequested();  // the close box

 protected:
  // The game decides, through the port, whether the window goes.
  void closeEvent(QCloseEvent* event) override;

 private:
  std::array<QWidget*, kWidgetCount> widgets_{};
};

}  // namespace ayaboshi::ui
