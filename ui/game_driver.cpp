#include "game_driver.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cstdint>
#include <limits>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace ayaboshi::ui {

GameDriver::GameDriver(Game& game, Clock clock, QObject* parent)
    : QObject(parent), game_(game), clock_(std::move(clock)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &GameDriver::tick);
  elapsed_.start();
#ifdef __linux__
  // Only the real clock is the monotonic clock that a timerfd counts on.
  if (!clock_) wakeFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (wakeFd_ >= 0) {
    wake_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
    connect(wake_, &QSocketNotifier::activated, this, [this] {
      // A tick that runs sets the timerfd again or disarms it, which clears its expiry: a
      // syscall less per tick. Only a wake-up held back must read it, or it stays readable.
      if (held()) {
        uint64_t expirations = 0;
        [[maybe_unused]] const auto n = ::read(wakeFd_, &expirations, sizeof expirations);
        return;
      }
      tick();
    });
  }
#endif
}

GameDriver::~GameDriver() {
#ifdef __linux__
  if (wakeFd_ >= 0) {
    delete wake_;  // before its descriptor goes
    ::close(wakeFd_);
  }
#endif
}

qint64 GameDriver::raw() const { return clock_ ? clock_() : elapsed_.elapsed(); }

void GameDriver::start() {
  elapsed_.restart();
  origin_ = raw();
  paused_ = 0;
  rearm();
}

Scheduler::Time GameDriver::gameNow() const {
  return (modalDepth_ > 0 ? modalSince_ : raw()) - origin_ - paused_;
}

bool GameDriver::input(const std::function<bool()>& action) {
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
  stopTimers();
}

void GameDriver::endModal() {
  if (modalDepth_ == 0 || --modalDepth_ > 0) return;
  paused_ += raw() - modalSince_;
  rearm();
}

void GameDriver::shutdown() {
  shutDown_ = true;
  stopTimers();
}

void GameDriver::rearm() {
  // Inside a game call the outermost call sets the timer when it returns.
  if (busy_ > 0) return;
  const auto next = game_.scheduler().nextDue();
  if (shutDown_ || modalDepth_ > 0 || game_.ended() || !next) {
    stopTimers();
    return;
  }
  if (wakeFd_ >= 0) {
    armWakeUp(*next);
    return;
  }
  const qint64 delay = std::clamp<qint64>(*next - gameNow(), 0, std::numeric_limits<int>::max());
  timer_.start(static_cast<int>(delay));
}

void GameDriver::stopTimers() {
  timer_.stop();
#ifdef __linux__
  if (wakeFd_ >= 0) {
    const itimerspec disarmed{};
    timerfd_settime(wakeFd_, 0, &disarmed, nullptr);
  }
#endif
}

void GameDriver::armWakeUp(Scheduler::Time due) {
#ifdef __linux__
  // The tick is due once the clock's whole milliseconds reach it: that instant, exactly. One
  // already due still needs a wake-up, and a zero time would disarm: a nanosecond instead.
  const qint64 left = std::max<qint64>((due + origin_ + paused_) * 1000000 - elapsed_.nsecsElapsed(), 1);
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(left / 1000000000);
  when.it_value.tv_nsec = static_cast<long>(left % 1000000000);
  timerfd_settime(wakeFd_, 0, &when, nullptr);
#else
  (void)due;
#endif
}

qint64 GameDriver::wakeUpLeftNs() const {
#ifdef __linux__
  itimerspec when{};
  if (timerfd_gettime(wakeFd_, &when) != 0) return -1;
  const qint64 left = qint64{when.it_value.tv_sec} * 1000000000 + when.it_value.tv_nsec;
  return left > 0 ? left : -1;
#else
  return -1;
#endif
}

bool GameDriver::timerActive() const { return wakeFd_ >= 0 ? wakeUpLeftNs() > 0 : timer_.isActive(); }

int GameDriver::timerRemaining() const {
  if (wakeFd_ < 0) return timer_.remainingTime();
  const qint64 left = wakeUpLeftNs();
  return left < 0 ? -1 : static_cast<int>((left + 999999) / 1000000);
}

}  // namespace ayaboshi::ui
