#include "qt_port.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

#include "accessibility.h"
#include "final_bonus_window.h"
#include "fit_label.h"
#include "folder.h"
#include "game_driver.h"
#include "picture_box.h"
#include "results_file.h"
#include "table_news.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

namespace {

// The title bar also holds the window manager's icon and buttons.
constexpr int kTitleBarExtras = 160;

// A message box sizes itself to its text and buttons; a short text would cut its title.
void widenForTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  const int wanted = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
  grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace

FinalBonusWindow* QtPort::finalBonusWindow() const { return finalBonus_; }

void QtPort::setText(Widget w, std::string_view text) {
  QWidget* target = widget(w);
  const QString value = toQString(text);
  if (auto* label = qobject_cast<FitLabel*>(target)) {
    label->setFittedText(value);
  } else if (auto* fitButton = qobject_cast<FitButton*>(target)) {
    fitButton->setFittedText(value);
  } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
    button->setText(value);
  }
  if (target != nullptr) speakValue(w, target, value);
  if (target != nullptr && news_ != nullptr) news_->textShown(w, value);
  if (tap_ != nullptr) tap_->setText(w, text);
}

void QtPort::setVisible(Widget w, bool visible) {
  if (QWidget* target = widget(w)) {
    if (!visible && news_ != nullptr) news_->hiding(w);
    target->setVisible(visible);
    if (news_ != nullptr) news_->visibilityShown(w, visible);
  }
  if (tap_ != nullptr) tap_->setVisible(w, visible);
}

void QtPort::setEnabled(Widget w, bool enabled) {
  if (QWidget* target = widget(w)) {
    if (!enabled && news_ != nullptr) news_->disabling(w);
    target->setEnabled(enabled);
    if (news_ != nullptr) news_->enabledShown(w, enabled);
  }
  if (tap_ != nullptr) tap_->setEnabled(w, enabled);
}

void QtPort::setPicture(Widget w, Picture picture) {
  if (auto* box = qobject_cast<PictureBox*>(widget(w))) {
    box->setPicture(picture);
    if (news_ != nullptr) news_->pictureShown(w, picture);
  }
  if (tap_ != nullptr) tap_->setPicture(w, picture);
}

void QtPort::rouletteStopped(int16_t stop) {
  if (news_ != nullptr) news_->rouletteStopped(stop);
}

void QtPort::setValue(Widget w, bool lit) {
  if (auto* option = qobject_cast<QAbstractButton*>(widget(w))) {
    option->setChecked(lit);
    speakValue(w, option, lit);
  }
  if (tap_ != nullptr) tap_->setValue(w, lit);
}

void QtPort::windowCreated(Window window) {
  if (window == Window::FinalBonus && finalBonusFactory_) {
    dropFinalBonusWindow();
    finalBonus_ = finalBonusFactory_();
    for (std::size_t i = 0; i < kWidgetCount; ++i) {
      if (kWidgets[i].window == Window::FinalBonus)
        bind(static_cast<Widget>(i), finalBonus_->widget(static_cast<Widget>(i)));
    }
    if (news_ != nullptr) news_->finalBonusMade();
  }
  if (tap_ != nullptr) tap_->windowCreated(window);
}

void QtPort::windowDestroyed(Window window) {
  if (window == Window::FinalBonus) {
    dropFinalBonusWindow();
    if (finalBonusClosed_) finalBonusClosed_();
  }
  if (tap_ != nullptr) tap_->windowDestroyed(window);
}

void QtPort::dropFinalBonusWindow() {
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    if (kWidgets[i].window == Window::FinalBonus) widgets_[i] = nullptr;
  }
  if (finalBonus_ == nullptr) return;
  const bool wasActive = finalBonus_->isActiveWindow();
  finalBonus_->hide();
  // The keys go back to the main window at once, START's S and Enter among them.
  if (wasActive && mainWindow_ != nullptr && mainWindow_->isVisible()) mainWindow_->activateWindow();
  // Later: the game may destroy it from inside a handler of its own button.
  finalBonus_->deleteLater();
  finalBonus_ = nullptr;
}

void QtPort::setWindowOpen(Window window, bool open) {
  if (window == Window::FinalBonus && finalBonus_ != nullptr) {
    if (watching_) {
      if (finalBonusShower_) finalBonusShower_(open);
    } else if (open) {
      finalBonus_->showOnScreen();
    } else {
      const bool wasActive = finalBonus_->isActiveWindow();
      finalBonus_->hide();
      if (wasActive && mainWindow_ != nullptr && mainWindow_->isVisible()) mainWindow_->activateWindow();
    }
  }
  if (tap_ != nullptr) tap_->setWindowOpen(window, open);
}

MessageAnswer QtPort::messageBox(const MessageBox& box) {
  // The kept game's times leave out its boxes' time, so an answer at once keeps them exact.
  if (watching_) return box.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
  const ModalScope modal(driver_);
  // What the table said before the box is said before the box.
  if (news_ != nullptr) news_->announcer().flush();
  QMessageBox dialog(mainWindow_);
  dialog.setWindowModality(Qt::ApplicationModal);  // no click reaches the game meanwhile
  dialog.setWindowTitle(toQString(box.title));
  dialog.setTextFormat(Qt::PlainText);
  dialog.setText(toQString(box.text));
  dialog.setIcon(box.icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
  if (box.buttons == MessageButtons::YesNo) {
    dialog.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    dialog.setDefaultButton(QMessageBox::Yes);
  } else {
    dialog.setStandardButtons(QMessageBox::Ok);
    dialog.setDefaultButton(QMessageBox::Ok);
  }
  widenForTitle(dialog);
  const QPointer<QWidget> hadKeys = QApplication::activeWindow();
  const int answer = dialog.exec();
  // The keys go back to the window that had them, or to the final bonus's window when the game
  // has shown it meanwhile: it is what the player answers next. Left to Qt, they would go to
  // the box's parent, the table, where the next Enter is START.
  QWidget* back = finalBonus_ != nullptr && finalBonus_->isVisible() ? finalBonus_ : hadKeys.data();
  if (back != nullptr && back->isVisible()) back->activateWindow();
  MessageAnswer given = MessageAnswer::Ok;
  if (box.buttons == MessageButtons::YesNo)
    given = answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
  if (tap_ != nullptr) {
    if (tapAnswered_) tapAnswered_(given);
    tap_->messageBox(box);
  }
  return given;
}

WriteError QtPort::writeResultsFile(const GameRecord& record) {
  if (watching_) return WriteError::None;
  if (beforeResultsWrite_) beforeResultsWrite_(record);
  const WriteError error = storage::replaceFileAtomically(resultsFolder_, kResultsFileName, record.text);
  if (afterResultsWrite_) afterResultsWrite_(error);
  if (tap_ != nullptr && error == WriteError::None) tap_->writeResultsFile(record);
  return error;
}

std::string QtPort::resultsFilePath() const {
  // Only for the player to read: the write itself goes through the folder's descriptor.
  return QDir::toNativeSeparators(resultsFolderPath_ + QLatin1Char('/') + toQString(kResultsFileName))
      .toStdString();
}

bool QtPort::resultsFileExists() const { return resultsFolder_.holdsFile(kResultsFileName); }

void QtPort::exitProgram() {
  if (driver_ != nullptr) driver_->shutdown();
  dropFinalBonusWindow();
  // The game has ended, so the window's own close handler only accepts.
  if (mainWindow_ != nullptr) mainWindow_->close();
  if (tap_ != nullptr) tap_->exitProgram();
  if (exitAction_) {
    exitAction_();
  } else {
    QCoreApplication::exit(0);
  }
}

}  // namespace ayaboshi::ui
