// A small note beside the main window that neither takes the keys nor covers the table where
// there is room: the first start's word on the keys and the menu, and the word that ヒント is
// now on or off. No frame, no title: it is read at a glance and goes by itself.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace ayaboshi::ui {

class NoteWindow : public QWidget {
  Q_OBJECT

 public:
  // `title` is for the window manager's lists only: the note shows none.
  NoteWindow(QWidget* owner, const QString& name, const QString& title);

  // Shows `text` (rich text) beside the owner; for `ms` milliseconds if ms > 0, else until hidden.
  void showText(const QString& text, int ms = 0);
  QString text() const { return label_->text(); }
  // Beside the owner again, after the owner moved.
  void follow();

 private:
  QLabel* label_;
  QTimer expiry_;
};

}  // namespace ayaboshi::ui
