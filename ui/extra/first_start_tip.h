// The first start's word on what lies beyond the table: F1 遊び方, F2 成績, H ヒント and the
// right-click menu. A note beside the main window once its first frame is out, shown on one
// start only, gone at the first START or click.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "note_window.h"

namespace ayaboshi::ui {

class MainWindow;

class FirstStartTip : public QObject {
  Q_OBJECT

 public:
  // `seen`: whether an earlier start showed the tip; `markSeen` remembers that this one does.
  FirstStartTip(MainWindow& window, std::function<bool()> seen, std::function<void()> markSeen);
  ~FirstStartTip() override;

  // Null until shown.
  NoteWindow* note() const { return note_; }
  static QString text();
  void close();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show();

  MainWindow& window_;
  // Taken once: the filter sees events while the main window is being taken apart, when
  // asking it for its widgets is no longer safe.
  QPointer<QWidget> table_;
  QPointer<QWidget> start_;
  std::function<bool()> seen_;
  std::function<void()> markSeen_;
  QPointer<NoteWindow> note_;
  bool painted_ = false;
};

}  // namespace ayaboshi::ui
