// The game's clock on a real screen: game time is ms since the load, less the time spent in
// message boxes. One wake-up is set for the scheduler's next due tick after every input and
// every batch of ticks; with nothing due there is none and the game costs no CPU. On Linux,
// with the real clock, it is a timerfd armed to the nanosecond, so the loop wakes at the due
// instant; otherwise a single-shot precise timer, which counts whole milliseconds and so
// wakes up to 2 ms after the tick is due.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class QSocketNotifier;

#include "game.h"

namespace ayaboshi::ui {

class GameDriver : public QObject {
  Q_OBJECT

 public:
  // A monotonic reading in ms; empty: a QElapsedTimer. Tests inject their own.
  using Clock = std::function<qint64()>;

  explicit GameDriver(Game& game, Clock clock = {}, QObject* parent = nullptr);
  ~GameDriver() override;
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  // Game time 0 is now, and the timer is set for whatever the game has due.
  void start();
  Scheduler::Time gameNow() const;

  // One input of the player, at the current game time: the ticks due before it run first.
  // False when it cannot reach the game now (a message box is up, or the program ended) or
  // when the game refused it.
  bool input(const std::function<bool()>& action);

  // Around a modal message box: game time stands still and no tick or input gets through.
  void beginModal();
  void endModal();
  bool modal() const { return modalDepth_ > 0; }

  // The program has ended: nothing reaches the game any more.
  void shutdown();

  // The wake-up for the next tick: whether one is set, and ms until it (-1: none).
  bool timerActive() const;
  int timerRemaining() const;

 public slots:
  // The wake-up: delivers every tick due by now.
  void tick();

 private:
  qint64 raw() const;
  // Ticks wait: the program is ending, a box is open, or a game call is under way.
  bool held() const;
  void rearm();
  void stopTimers();
  void armWakeUp(Scheduler::Time due);
  qint64 wakeUpLeftNs() const;  // of the timerfd; -1 when disarmed

  Game& game_;
  Clock clock_;
  QElapsedTimer elapsed_;
  QTimer timer_;
  qint64 origin_ = 0;
  qint64 paused_ = 0;      // total time inside message boxes
  qint64 modalSince_ = 0;  // raw reading when the outermost box opened
  int modalDepth_ = 0;
  int busy_ = 0;  // inside a game call: a nested event loop must not run the game again
  bool shutDown_ = false;
  int wakeFd_ = -1;  // the timerfd, or -1 (an injected clock, or not Linux)
  QSocketNotifier* wake_ = nullptr;
};

// Leaves modal time in the scope's lifetime, whatever way the scope ends.
class ModalScope {
 public:
  explicit ModalScope(GameDriver* driver) : driver_(driver) {
    if (driver_ != nullptr) driver_->beginModal();
  }
  ~ModalScope() {
    if (driver_ != nullptr) driver_->endModal();
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  GameDriver* driver_;
};

}  // namespace ayaboshi::ui
