// Answers the message boxes the game opens while a test runs, so exec() returns.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

class BoxAnswerer {
 public:
  // `answer` for Yes/No boxes; Ok boxes get Ok. `onOpen` sees each box before the answer.
  explicit BoxAnswerer(QMessageBox::StandardButton answer, std::function<void(QMessageBox&)> onOpen = {})
      : answer_(answer), onOpen_(std::move(onOpen)) {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] { answerOpenBox(); });
    poll_.start();
  }
  int answered() const { return answered_; }

 private:
  void answerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    ++answered_;
    if (onOpen_) onOpen_(*box);
    QAbstractButton* button = box->button(QMessageBox::Ok);
    if (button == nullptr) button = box->button(answer_);
    button->click();
  }

  QMessageBox::StandardButton answer_;
  std::function<void(QMessageBox&)> onOpen_;
  QTimer poll_;
  int answered_ = 0;
};
