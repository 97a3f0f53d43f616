// The real game window, started as the game starts it, with probes: the first frame, the idle
// window's CPU, then one whole game played by itself on real timers (START, Change, the roulette
// that every ordinary play starts, the bonus plays), logging how late each tick of the deal
// (DealTimer) and of the roulette lights (RouletteLightTimer) ran against the game time it was due,
// in real ms, at the speed asked for (1 unless told, whatever the player's settings say).
// Options: --t0 EPOCHREALTIME  --idle SECONDS  --first-frame  --seed N  --no-play  --speed 1|2|4
#include <QApplication>
#include <QChildEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "extra_windows.h"
#include "main_window.h"
#include "picture_box.h"
#include "probe_common.h"

namespace {

using ayaboshi::Scheduler;
using ayaboshi::TimerId;
using ayaboshi::Widget;
using ayaboshi::ui::MainWindow;

// A seeded game (the same one every run) whose roulette awards 10 bonus plays: about a minute.
constexpr uint64_t kDefaultSeed = 3;
constexpr int kGiveUpMs = 600000;  // a game that never ends is reported, not waited for

class Player : public QObject, private ayaboshi::ClockObserver {
 public:
  Player(MainWindow& window, const QElapsedTimer& clock, int speed)
      : window_(window), clock_(clock), speed_(speed) {
    start_ = qobject_cast<QPushButton*>(window.widget(Widget::StartButton));
    change_ = qobject_cast<QPushButton*>(window.widget(Widget::ChangeButton));
  }

  void play() {
    // Set before the clock is read against the driver's, which it rescales.
    window_.driver().setSpeed(speed_);
    calibrate();
    window_.game().observeClock(this);
    start_->installEventFilter(this);
    change_->installEventFilter(this);
    window_.installEventFilter(this);  // the game-over box, a child of the window
    QTimer::singleShot(kGiveUpMs, this, [this] { finish(false); });
    pressStart();
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      // Enabled inside a tick: the click waits for the tick to end, as a player's would.
      if (object == start_ && start_->isEnabled()) QTimer::singleShot(0, this, [this] { pressStart(); });
      if (object == change_ && change_->isEnabled()) QTimer::singleShot(0, this, [this] { pressChange(); });
    } else if (event->type() == QEvent::ChildPolished && object == &window_ &&
               qobject_cast<QMessageBox*>(static_cast<QChildEvent*>(event)->child()) != nullptr) {
      finish(true);  // "おわりです" is being shown: the game is over
    }
    return false;
  }

 private:
  // Game time to the microsecond (no message box has stood it still yet): the driver counts
  // whole real milliseconds, so at the instant its count steps, game time is exactly the new
  // count, and it runs on at the speed from there.
  void calibrate() {
    const qint64 start = window_.driver().gameNow();
    qint64 now = start;
    while (now == start) now = window_.driver().gameNow();
    originMs_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6 - static_cast<double>(now) / speed_;
  }

  // The real instant, on the probe's clock, at which game time reaches `due`.
  double realMsOf(Scheduler::Time due) const { return originMs_ + static_cast<double>(due) / speed_; }

  void beforeTick(const ayaboshi::Game& /*game*/, TimerId id, int64_t due) override { ticked(id, due); }

  void ticked(TimerId id, Scheduler::Time due) {
    if (id != TimerId::DealTimer && id != TimerId::RouletteLightTimer) return;
    // Real ms: what the player could see, and at every speed the driver's own rounding.
    const double late = static_cast<double>(clock_.nsecsElapsed()) / 1e6 - realMsOf(due);
    (id == TimerId::DealTimer ? dealLate_ : lightLate_).push_back(late);
    if (id != TimerId::RouletteLightTimer || fastDone_) return;
    // CPU of the first roulette while its lights move every 20 ms, read at its two ends only,
    // as the bare window reads its own: a read is a system call, and they cost here.
    if (window_.game().scheduler().interval(id) == ayaboshi::kRouletteFastLight) {
      if (fastTicks_++ == 0) {
        fastFirst_ = bench::usage();
        fastFirstNs_ = clock_.nsecsElapsed();
      }
    }
  }

  void timerChanged(TimerId id, bool enabled, int32_t interval) override {
    // The lights slow down (or stop): the fast phase ends here.
    if (id != TimerId::RouletteLightTimer || fastTicks_ == 0 || fastDone_) return;
    if (enabled && interval == ayaboshi::kRouletteFastLight) return;
    fastLast_ = bench::usage();
    fastLastNs_ = clock_.nsecsElapsed();
    fastDone_ = true;
  }

  void pressStart() {
    if (finished_ || !start_->isEnabled()) return;
    ++plays_;
    start_->click();
  }

  void pressChange() {
    if (finished_ || !change_->isEnabled()) return;
    // The ordinary play changes all three cards; bonus plays hold all three to keep the run short.
    if (plays_ > 1) {
      for (int slot = 0; slot < ayaboshi::kSlotCount; ++slot) {
        emit qobject_cast<ayaboshi::ui::PictureBox*>(window_.widget(ayaboshi::cardSlot(slot)))->clicked();
      }
    }
    change_->click();
  }

  void finish(bool gameOver) {
    if (finished_) return;
    finished_ = true;
    bench::print("game_over", gameOver ? 1 : 0);
    bench::print("plays", plays_);
    bench::print("game_rss_kb", static_cast<double>(bench::usage().maxRssKb));
    if (fastDone_ && fastTicks_ > 1) {
      const double seconds = static_cast<double>(fastLastNs_ - fastFirstNs_) / 1e9;
      bench::print("roulette_cpu_pct", (fastLast_.cpuMs - fastFirst_.cpuMs) / 10.0 / seconds);
      bench::print("roulette_wakeups_per_s",
                   static_cast<double>(fastLast_.wakeups - fastFirst_.wakeups) / seconds);
    }
    for (const double late : dealLate_) bench::print("tick_deal_ms", late);
    for (const double late : lightLate_) bench::print("tick_light_ms", late);
    // Mid-way through a game, inside a message box: leave without unwinding the game.
    std::_Exit(0);
  }

  MainWindow& window_;
  const QElapsedTimer& clock_;
  int speed_ = 1;
  QPushButton* start_ = nullptr;
  QPushButton* change_ = nullptr;
  double originMs_ = 0;
  int plays_ = 0;
  bool finished_ = false;
  std::vector<double> dealLate_;
  std::vector<double> lightLate_;
  bench::Usage fastFirst_, fastLast_;
  qint64 fastFirstNs_ = 0, fastLastNs_ = 0;
  int fastTicks_ = 0;
  bool fastDone_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bench::Options options = bench::parseOptions(QCoreApplication::arguments());
  uint64_t seed = kDefaultSeed;
  const qsizetype seedAt = options.rest.indexOf(QStringLiteral("--seed"));
  if (seedAt >= 0) seed = options.rest.value(seedAt + 1).toULongLong();
  const bool play = !options.rest.contains(QStringLiteral("--no-play"));
  const qsizetype speedAt = options.rest.indexOf(QStringLiteral("--speed"));
  const int speed = speedAt >= 0 ? std::max(1, options.rest.value(speedAt + 1).toInt()) : 1;

  ayaboshi::ui::setUpApplication();  // as the game does
  // The driver keeps its own clock, as in the game; this one is only read against it.
  QElapsedTimer clock;
  clock.start();
  MainWindow window(ayaboshi::RandomSource::seeded(seed));
  new ayaboshi::ui::ExtraWindows(window);  // as the game has them: their keys are set up at start

  Player player(window, clock, speed);
  bench::StartAndIdle phases(&window, options, [&] {
    if (play) {
      player.play();
    } else {
      QCoreApplication::quit();
    }
  });
  window.show();
  return QApplication::exec();
}
