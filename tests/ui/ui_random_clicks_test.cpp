// The real window under random clicks, offscreen, on real timers: START, Change, the cards,
// the final-bonus window's button and close box, and the quit command answered No, at random
// moments for about a minute. Whenever no message box is up the game's invariants hold, every
// record written verifies, and at the end the game still answers a click.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <random>

#include "box_answerer.h"
#include "extra_windows.h"
#include "final_bonus_window.h"
#include "invariants.h"
#include "main_window.h"
#include "picture_box.h"
#include "results_file.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

constexpr int kClickingMs = 50000;
// A play, a roulette and the countdown after it take well under this.
constexpr int kAnswerWithinMs = 30000;

// Clicks a random target of the window at random moments until stopped.
class RandomClicker {
 public:
  RandomClicker(MainWindow& window, uint64_t seed) : window_(window), rng_(seed) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { clickSomething(); });
    timer_.start(0);
  }
  void stop() { timer_.stop(); }

  int clicks = 0;
  int quits = 0;
  int finalBonusClicks = 0;
  int checks = 0;
  QString fault;             // the first invariant found broken
  InvariantTracker tracker;  // told of START and Change as they reach the game

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void clickSomething() {
    check();
    Game& game = window_.game();
    // Keep games short, so that game overs and the final-bonus window come often.
    if (clickable(Widget::StartButton) && game.state().bonusPlaysLeft > 2) {
      game.mutableState().bonusPlaysLeft = 2;
    }
    // While the final-bonus window is up, it gets half the clicks: START soon hides it.
    QPointer<FinalBonusWindow> form2 = window_.port().finalBonusWindow();
    const bool form2Shown = form2 != nullptr && form2->isVisible();
    const int what = form2Shown && pick(2) == 0 ? 8 + pick(2) : pick(12);
    if (what < 3) {
      // START reached the game when it locked START; nothing else does that while START can
      // be clicked, for no play runs then.
      const bool could = clickable(Widget::StartButton);
      click(window_.widget(Widget::StartButton));
      if (could && game.startLocked()) tracker.reached(Input::Start);
    } else if (what < 5) {
      // Change reached the game when it ended the holds.
      const bool could = clickable(Widget::ChangeButton);
      click(window_.widget(Widget::ChangeButton));
      if (could && game.state().holdEnabled == 0) tracker.reached(Input::Change);
    } else if (what < 8) {
      click(window_.widget(cardSlot(pick(kSlotCount))));
    } else if (what < 10) {
      if (form2Shown) {
        ++finalBonusClicks;
        if (what == 8) {
          click(form2->widget(Widget::FinalBonusClose));
        } else {
          form2->close();  // the close box
        }
      }
    } else if (what == 10) {
      ++quits;  // BoxAnswerer says No
      window_.findChild<QAction*>(QStringLiteral("syur"))->trigger();
    }
    // Mostly quick clicks, now and then a pause that lets a chain of timers run out.
    timer_.start(pick(10) == 0 ? pick(2000) : pick(150));
  }

  bool clickable(Widget w) { return !window_.driver().modal() && window_.game().screen().clickable(w); }

  void click(QWidget* target) {
    if (target == nullptr) return;
    ++clicks;
    QTest::mouseClick(target, Qt::LeftButton);
  }

  void check() {
    // Inside a message box a handler is half done: the state is only whole between events.
    if (!fault.isEmpty() || window_.driver().modal()) return;
    ++checks;
    if (auto broken = checkInvariants(window_.game(), tracker)) fault = QString::fromStdString(*broken);
  }

  MainWindow& window_;
  std::mt19937_64 rng_;
  QTimer timer_;
};

bool clickable(MainWindow& window, Widget w) {
  return !window.driver().modal() && window.game().screen().clickable(w);
}

}  // namespace

class RandomClicksTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());  // the results file lands here
  }

  void gameSurvivesRandomClicksAndStillAnswers() {
    constexpr uint64_t kSeed = 20240611;
    MainWindow window(RandomSource::seeded(kSeed));
    new ExtraWindows(window);
    int exits = 0;
    window.port().setExitAction([&exits] { ++exits; });
    window.show();
    // The first play is the last bonus play of an award, so that a game over comes at once.
    window.game().mutableState().bonusPlaysAwarded = 10;
    window.game().mutableState().bonusPlaysLeft = 2;
    int gameOvers = 0;
    BoxAnswerer answerer(QMessageBox::No, [&gameOvers](QMessageBox& box) {
      if (box.text() == QStringLiteral("おわりです")) ++gameOvers;
    });

    RandomClicker clicker(window, kSeed);
    QTest::qWait(kClickingMs);
    clicker.stop();
    qInfo(
        "seed %llu: %d clicks, %lld plays, %d game overs, %d quits answered No, %d clicks on the final-bonus "
        "window, %d checks",
        static_cast<unsigned long long>(kSeed), clicker.clicks,
        static_cast<long long>(clicker.tracker.plays()), gameOvers, clicker.quits, clicker.finalBonusClicks,
        clicker.checks);
    QVERIFY2(clicker.fault.isEmpty(), qPrintable(clicker.fault));
    QCOMPARE(exits, 0);
    QVERIFY(!window.game().ended());

    QFile record(QDir(dir_.path()).filePath(QStringLiteral("kekka.txt")));
    if (record.open(QIODevice::ReadOnly)) {
      const RecordCheck check = checkRecord(record.readAll().toStdString());
      QVERIFY2(check.valid, check.reason.c_str());
    }

    // Still answering: START or Change comes back, and a click on it moves the game on.
    QVERIFY(QTest::qWaitFor(
        [&] { return clickable(window, Widget::StartButton) || clickable(window, Widget::ChangeButton); },
        kAnswerWithinMs));
    if (clickable(window, Widget::StartButton)) {
      QTest::mouseClick(window.widget(Widget::StartButton), Qt::LeftButton);
      QVERIFY(window.game().startLocked());
      clicker.tracker.reached(Input::Start);
      // The first card is dealt half a second later.
      QVERIFY(QTest::qWaitFor([&] { return window.game().state().dealSlot >= 1; }, 5000));
    } else {
      QTest::mouseClick(window.widget(Widget::ChangeButton), Qt::LeftButton);
      QVERIFY(!window.game().screen().state(Widget::ChangeButton).enabled);
      clicker.tracker.reached(Input::Change);
      // The redraw and the tally follow within four seconds.
      QVERIFY(QTest::qWaitFor([&] { return !window.game().screen().state(Widget::HandText).text.empty(); },
                              5000));
    }
    const auto fault = checkInvariants(window.game(), clicker.tracker);
    QVERIFY2(!fault, fault ? fault->c_str() : "");
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(RandomClicksTest)
#include "ui_random_clicks_test.moc"
