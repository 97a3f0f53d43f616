#include "game_driver.h"

#include <algorithm>
#include <limits>

namespace ayaboshi::ui {

GameDriver::GameDriver(Game& game, Clock clock, QObject* parent)
    : QObject(parent), game_(game), clock_(std::move(clock)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &GameDriver::tick);
  elapsed_.start();
}

qint64 GameDriver::raw() const { return clock_ ? clock_() : elapsed_.elapsed(); }

void GameDriver::start() {
  elapsed_.restart();
  origin_ = raw();
  paused_ = 0;
  speedSinceGame_ = 0;
  speedSincePlayed_ = 0;
  rearm();
}

qint64 GameDriver::played() const { return (modalDepth_ > 0 ? modalSince_ : raw()) - origin_ - paused_; }

Scheduler::Time GameDriver::gameNow() const {
  return speedSinceGame_ + (played() - speedSincePlayed_) * speed_;
}

void GameDriver::setSpeed(int speed) {
  speed = std::max(speed, 1);
  if (speed == speed_) return;
  speedSinceGame_ = gameNow();
  speedSincePlayed_ = played();
  speed_ = speed;
  rearm();
}

bool GameDriver::input(InputKind kind) {
  Scheduler::Time at = 0;
  const bool reached = run([&] {
    at = game_.scheduler().now();
    return applyInput(game_, kind);
  });
  // A quit said yes to ended the program: its game is not kept.
  if (reached && !game_.ended() && inputListener_) inputListener_(at, kind);
  return reached;
}

bool GameDriver::closeProgram() {
  return run([this] {
    game_.closeMainWindow();
    return true;
  });
}

bool GameDriver::run(const std::function<bool()>& action) {
  if (shutDown_ || modalDepth_ > 0 || busy_ > 0 || game_.ended()) return false;
  ++busy_;
  // The scheduler arms new timers from its own clock, so it must stand at the input's time.
  game_.advanceTo(gameNow());
  const bool reached = !game_.ended() && action();
  --busy_;
  rearm();
  return reached;
}

bool GameDriver::held() const { return shutDown_ || modalDepth_ > 0 || busy_ > 0; }

void GameDriver::tick() {
  if (held()) return;
  ++busy_;
  game_.advanceTo(gameNow());
  --busy_;
  rearm();
}

void GameDriver::beginModal() {
  if (modalDepth_++ == 0) modalSince_ = raw();
  timer_.stop();
}

void GameDriver::endModal() {
  if (modalDepth_ == 0 || --modalDepth_ > 0) return;
  paused_ += raw() - modalSince_;
  rearm();
}

void GameDriver::shutdown() {
  shutDown_ = true;
  timer_.stop();
}

void GameDriver::rearm() {
  // Inside a game call the outermost call sets the timer when it returns.
  if (busy_ > 0) return;
  const auto next = game_.scheduler().nextDue();
  if (shutDown_ || modalDepth_ > 0 || game_.ended() || !next) {
    timer_.stop();
    return;
  }
  // Rounded up: the first real ms at which the tick is due, never the one before it.
  const qint64 ahead = std::max<qint64>(*next - gameNow(), 0);
  const qint64 delay = std::min<qint64>((ahead + speed_ - 1) / speed_, std::numeric_limits<int>::max());
  timer_.start(static_cast<int>(delay));
}

bool GameDriver::timerActive() const { return timer_.isActive(); }

int GameDriver::timerRemaining() const { return timer_.remainingTime(); }

int GameDriver::timerInterval() const { return timer_.isActive() ? timer_.interval() : -1; }

}  // namespace ayaboshi::ui
