// What the table shows by itself, told to a screen reader as it comes, and where the keys
// go: the cards as they land, the holds, the hand with its points and the score, the chances,
// the roulette's stop and the bonus plays left, the final bonus. The focus goes to the cards
// for the holds and back to START once the play has settled. It reads what the port has just
// shown, so it says exactly what the table says, and changes nothing the table shows.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

#include "widgets.h"

class QWidget;

namespace ayaboshi::ui {

class Announcer;
class QtPort;

// "左", "中央", "右": where a card sits, as the player is told it.
QString slotWords(int slot);

class TableNews {
 public:
  TableNews(QtPort& port, Announcer& announcer);

  // Each change, just after the port has shown it.
  void textShown(Widget w, const QString& text);
  void visibilityShown(Widget w, bool visible);
  void enabledShown(Widget w, bool enabled);
  void pictureShown(Widget w, Picture picture);
  // Just before the port hides or disables a widget.
  void hiding(Widget w);
  void disabling(Widget w);
  // The roulette has stopped at this stop (0..8) and pays its award.
  void rouletteStopped(int stop);
  // The game is over: the final-bonus window has been made.
  void finalBonusMade();

  Announcer& announcer() { return announcer_; }
  // The card in this slot has taken the keys with its hold: a screen reader says it from there.
  void holdSaidByFocus(int slot);

 private:
  QWidget* widget(Widget w) const;
  QString textOf(Widget w) const;
  // The first card on the table, if any shows.
  QWidget* firstCard() const;
  // Moves the main window's keys to `target` when they rest on `from` or on nothing.
  void moveFocus(QWidget* target, std::initializer_list<Widget> from);
  void describeFinalBonus();
  // The cards that landed since the last word of them, said together: a deal is one message,
  // and the cards of a change come with their hand.
  void sayCards();

  QtPort& port_;
  Announcer& announcer_;
  bool holdsOpen_ = false;  // from START to Change: a hold caption changes only by the player
  bool gameOver_ = false;   // from the game over to the next START: the score shown is the next game's
  QStringList cards_;
};

}  // namespace ayaboshi::ui
