// The game's clock on a real screen: game time is ms since the load, less the time spent in
// message boxes or paused, run at the player's speed (1, 2 or 4 ms of game time to a real
// ms; up to 8 when a kept game plays again). One wake-up is set for the scheduler's next due
// tick (or kept input) after every input and every batch of ticks; with nothing due there is
// none and the game costs no CPU. The wake-up is a single-shot precise Qt timer to the
// tick's due instant; it counts whole milliseconds, so it wakes within a millisecond or two
// after the tick is due, which nobody can see.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

#include "game.h"
#include "recording.h"

namespace ayaboshi::ui {

class GameDriver : public QObject {
  Q_OBJECT

 public:
  // A monotonic reading in ms; empty: a QElapsedTimer. Tests inject their own.
  using Clock = std::function<qint64()>;

  explicit GameDriver(Game& game, Clock clock = {}, QObject* parent = nullptr);
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  // Game time `at` is now (0: the load), and the timer is set for whatever the game has due.
  // A kept game played again starts where its earlier games left the game's clock.
  void start(Scheduler::Time at = 0);
  Scheduler::Time gameNow() const;

  // Game ms to a real ms (at least 1). A change goes on from the game time it is made at, so
  // the game sees no jump; the wake-up is set again for the new pace.
  void setSpeed(int speed);
  int speed() const { return speed_; }

  // One input of the player, at the current game time: the ticks due before it run first,
  // so the game meets inputs and ticks in the order of their game times, as a replay does.
  // False when it cannot reach the game now (a message box is up, or the program ended) or
  // when the game refused it.
  bool input(InputKind kind);
  // Hears every input that reached the game, with the game time it ran at.
  void setInputListener(std::function<void(Scheduler::Time, InputKind)> listener) {
    inputListener_ = std::move(listener);
  }
  // The unload step (the main window closed between games): the program ends.
  bool closeProgram();

  // Kept inputs, in order of their game times, none before the game's clock: each runs at
  // exactly its time, the ticks due before it first, however late the wake-up that finds it
  // due; the wake-up is set for the next kept input as for the next tick.
  void play(std::vector<PlayerInput> inputs);
  // Kept inputs not run yet.
  std::size_t keptLeft() const { return kept_.size() - keptNext_; }
  // A kept input the game refused: the game no longer goes as it was kept.
  bool keptRefused() const { return keptRefused_; }

  // Paused, game time stands still and no tick gets through, as in a message box.
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // From now on the game goes on moment by moment, and at the first moment after which
  // `stop` holds (its ticks, or a kept input, run) the driver pauses at that moment's game
  // time, forgets `stop` and says pausedByItself.
  void pauseWhen(std::function<bool()> stop);

  // Around a modal message box: game time stands still and no tick or input gets through.
  void beginModal();
  void endModal();
  bool modal() const { return modalDepth_ > 0; }

  // The program has ended: nothing reaches the game any more.
  void shutdown();

  // The wake-up for the next tick: whether one is set, real ms until it, and the real ms it
  // was set for when armed (each -1: none).
  bool timerActive() const;
  int timerRemaining() const;
  int timerInterval() const;

 public slots:
  // The wake-up: delivers every tick and kept input due by now.
  void tick();

 signals:
  // The game went on: a wake-up's ticks and kept inputs have run.
  void advanced();
  void pausedByItself();

 private:
  qint64 raw() const;
  // Real ms since the start outside message boxes and pauses: stands still in them.
  qint64 played() const;
  bool standing() const { return modalDepth_ > 0 || paused_; }
  void standStill(bool wasStanding);
  void goOn(bool wasStanding);
  // Ticks wait: the program is ending, a box is open, the game is paused, or a game call is
  // under way.
  bool held() const;
  void rearm();
  bool run(const std::function<bool()>& action);
  // The game to game time `to`, kept inputs at their times among the ticks.
  void runTo(Scheduler::Time to);

  Game& game_;
  Clock clock_;
  QElapsedTimer elapsed_;
  QTimer timer_;
  qint64 origin_ = 0;
  qint64 stood_ = 0;       // total time inside message boxes and pauses
  qint64 stillSince_ = 0;  // raw reading when game time last stood still
  int modalDepth_ = 0;
  bool paused_ = false;
  int speed_ = 1;
  // Where the current speed took over: game time runs from here at speed_ × played().
  Scheduler::Time speedSinceGame_ = 0;
  qint64 speedSincePlayed_ = 0;
  int busy_ = 0;  // inside a game call: a nested event loop must not run the game again
  bool shutDown_ = false;
  std::function<void(Scheduler::Time, InputKind)> inputListener_;
  std::vector<PlayerInput> kept_;
  std::size_t keptNext_ = 0;
  bool keptRefused_ = false;
  std::function<bool()> pauseWhen_;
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
