// What a screen reader is told beyond what Qt's widgets say of themselves: the roles of the
// game's own widgets (each card a hold toggle, the roulette's lights read-only lamps, the
// windows beside the table dialogs) and a voice for what the table shows by itself.
#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace ayaboshi::ui {

// Installs, once, the interfaces of the game's widgets; before the first window is made.
void installAccessibility();

// The role a screen reader is told for `widget` in place of what its class gives: Dialog for
// a window beside the table, StaticText for a lamp the player cannot change.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// The announcer of the table that `widget` belongs to or stands beside; null if none.
class Announcer;
Announcer* announcerOf(QWidget* widget);
// The words of a rich text, on one line, as a screen reader should say them.
QString plainWords(const QString& richText);

// Tells a screen reader of the widget's changes only once they have come to rest: for what
// changes many times a second.
void markRestless(QWidget* widget);

// A text that a screen reader is told in other characters than the widget holds (a picture
// by its name): where the widget's caret at `position` stands in the text told.
class RetoldText {
 public:
  virtual ~RetoldText() = default;
  virtual int toldPosition(int position) const = 0;
};

// Says what changed on the table without the player's doing: a hidden notification that is
// shown with each message. Orca 43 reads a notification as it is shown, wherever the focus
// is; with Qt 6.4 it reads no change of a name or a description (see docs/architecture.md).
// Messages are spoken in order and never over each other: what comes while one is still
// being read waits, and what waited goes out together as one message.
class Announcer : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* parent);

  // Says `text` after what waits already. A newer message with the same non-empty `key`
  // replaces one not said yet: a number that changes again is read once, at its last value.
  void say(const QString& text, const QString& key = {});
  // What was said, oldest first (the last hundred messages).
  const QStringList& said() const { return said_; }
  bool waiting() const { return !waiting_.isEmpty(); }
  // Says what waits at once, for a window that closes or a test that reads it.
  void flush();
  // The player has done something: what waits need not wait for the last message.
  void interrupt();
  // Takes back what waits under `key`: something else says it.
  void withdraw(const QString& key);

 signals:
  void spoken(const QString& message);

 private:
  struct Item {
    QString key;
    QString text;
  };
  QList<Item> waiting_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 freeAt_ = 0;  // until about when the last message is being read
  QStringList said_;
};

}  // namespace ayaboshi::ui
