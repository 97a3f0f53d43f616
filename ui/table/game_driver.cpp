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

void GameDriver::start(Scheduler::Time at) {
  elapsed_.restart();
  origin_ = raw();
  stood_ = 0;
  stillSince_ = origin_;
  speedSinceGame_ = at;
  speedSincePlayed_ = 0;
  rearm();
}

qint64 GameDriver::played() const { return (standing() ? stillSince_ : raw()) - origin_ - stood_; }

void GameDriver::standStill(bool wasStanding) {
  if (!wasStanding && standing()) {
    stillSince_ = raw();
    timer_.stop();
  }
}

void GameDriver::goOn(bool wasStanding) {
  if (!wasStanding || standing()) return;
  stood_ += raw() - stillSince_;
  rearm();
}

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
  runTo(gameNow());
  const bool reached = !game_.ended() && action();
  --busy_;
  rearm();
  return reached;
}

bool GameDriver::held() const { return shutDown_ || standing() || busy_ > 0; }

void GameDriver::tick() {
  if (held()) return;
  ++busy_;
  runTo(gameNow());
  --busy_;
  rearm();
  emit advanced();
}

void GameDriver::play(std::vector<PlayerInput> inputs) {
  kept_ = std::move(inputs);
  keptNext_ = 0;
  keptRefused_ = false;
  rearm();
}

void GameDriver::pauseWhen(std::function<bool()> stop) { pauseWhen_ = std::move(stop); }

void GameDriver::runTo(Scheduler::Time to) {
  for (;;) {
    if (game_.ended()) return;
    const PlayerInput* input =
        keptNext_ < kept_.size() && kept_[keptNext_].time <= to ? &kept_[keptNext_] : nullptr;
    Scheduler::Time at = to;
    if (pauseWhen_) {
      // One moment at a time, so that the pause falls exactly where `stop` began to hold.
      const auto due = game_.scheduler().nextDue();
      // Ticks due at an input's time run before it, as they do before a click.
      if (due && *due <= to && (input == nullptr || *due <= input->time)) {
        at = *due;
        input = nullptr;
      } else if (input != nullptr) {
        at = input->time;
      }
    } else if (input != nullptr) {
      at = input->time;
    }
    game_.advanceTo(at);
    if (input != nullptr) {
      ++keptNext_;
      if (!applyInput(game_, input->kind)) keptRefused_ = true;
    }
    if (pauseWhen_ && !game_.ended() && pauseWhen_()) {
      pauseWhen_ = {};
      const bool was = standing();
      paused_ = true;
      standStill(was);
      // The game stopped at `at`, however far the clock had gone: it goes on from there.
      speedSinceGame_ = at;
      speedSincePlayed_ = played();
      emit pausedByItself();
      return;
    }
    if (at == to && (keptNext_ == kept_.size() || kept_[keptNext_].time > to)) return;
  }
}

void GameDriver::setPaused(bool paused) {
  if (paused == paused_) return;
  const bool was = standing();
  paused_ = paused;
  if (paused) {
    standStill(was);
  } else {
    goOn(was);
  }
}

void GameDriver::beginModal() {
  const bool was = standing();
  ++modalDepth_;
  standStill(was);
  timer_.stop();
}

void GameDriver::endModal() {
  if (modalDepth_ == 0) return;
  const bool was = standing();
  --modalDepth_;
  goOn(was);
}

void GameDriver::shutdown() {
  shutDown_ = true;
  timer_.stop();
}

void GameDriver::rearm() {
  // Inside a game call the outermost call sets the timer when it returns.
  if (busy_ > 0) return;
  auto next = game_.scheduler().nextDue();
  if (keptNext_ < kept_.size()) next = std::min(next.value_or(kept_[keptNext_].time), kept_[keptNext_].time);
  if (shutDown_ || standing() || game_.ended() || !next) {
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
