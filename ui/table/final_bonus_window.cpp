#include "final_bonus_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "accessibility.h"
#include "layout.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

FinalBonusWindow::FinalBonusWindow(QWidget* parent)
    // A dialog of the main window: the window manager keeps it in front of its owner, which
    // it lies wholly inside at its designed place, and gives it no task-bar entry of its own.
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  setObjectName(toQString(kFinalBonusName));
  setWindowTitle(toQString(kFinalBonusTitle));
  setGeometry(kFinalBonusClient.x, kFinalBonusClient.y, kFinalBonusClient.width, kFinalBonusClient.height);
  setFixedSize(kFinalBonusClient.width, kFinalBonusClient.height);
  // The system dialog colour: the default palette's window colour.
  setAutoFillBackground(true);
  setAccessibleRole(this, QAccessible::Dialog);

  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    if (kWidgets[i].window == Window::FinalBonus) widgets_[i] = createWidget(static_cast<Widget>(i), this);
  }
  stackByLayer(Window::FinalBonus, widgets_);

  auto* close = qobject_cast<QPushButton*>(widget(Widget::FinalBonusClose));
  connect(close, &QPushButton::clicked, this, &FinalBonusWindow::closeClicked);
  close->setFocus();
  // Enter and Esc are a click on 閉じる, refused where the click is.
  auto* keys = new QShortcut(this);
  keys->setKeys({Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape});
  connect(keys, &QShortcut::activated, close, &QPushButton::click);
}

void FinalBonusWindow::showOnScreen() {
  describeForScreenReaders();
  show();
  raise();
  activateWindow();
  widget(Widget::FinalBonusClose)->setFocus();
}

void FinalBonusWindow::describeForScreenReaders() {
  QStringList shown;
  for (const Widget w : {Widget::FinalBonusTitle, Widget::FinalTripleHeroinesBonus,
                         Widget::FinalProgressiveBonus, Widget::FinalPieDayBonus, Widget::FinalBonusTotal}) {
    const auto* label = qobject_cast<QLabel*>(widget(w));
    if (label == nullptr || label->isHidden()) continue;
    const QString name = spokenName(w, label->text());
    shown << (name.isEmpty() ? label->text() : name);
  }
  setAccessibleDescription(shown.join(QStringLiteral("、")));
}

void FinalBonusWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  emit closeRequested();
}

}  // namespace ayaboshi::ui
