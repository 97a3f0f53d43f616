// 速度 on a hand-moved clock: a whole seeded game played with the same inputs at the same game
// times is the same game at 標準, ×2 and ×4, tick for tick, down to kekka.txt, and every
// wake-up lands on the first real ms at which its tick is due; a change of speed goes on from
// the game time it is made at; a message box still stands game time still; the speed is
// remembered, 標準 at first, and is chosen from the menus and its keys.
#include <QAbstractButton>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <memory>
#include <optional>

#include "box_answerer.h"
#include "clock_observer.h"
#include "extra_windows.h"
#include "final_bonus_window.h"
#include "hand_clock_rig.h"
#include "picture_box.h"
#include "replay_check.h"
#include "results_file.h"
#include "settings_file.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

struct Rig : HandClockRig {
  ExtraWindows& extras() { return *window.findChild<ExtraWindows*>(); }
  QAction* speedAction(int speed) {
    return window.findChild<QAction*>(QStringLiteral("actionSpeed%1").arg(speed));
  }
  bool enabled(Widget w) const { return window.widget(w)->isEnabled(); }
};

const QString kKekka = QStringLiteral("kekka.txt");

// What the player sees of one widget (of either window), as a line.
QString shown(const QWidget& w) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(&w)) text = label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&w))
    text = button->text() +
           (button->isCheckable() ? QStringLiteral(" lit %1").arg(button->isChecked()) : QString());
  return QStringLiteral("%1 shown %2 enabled %3 %4")
      .arg(text)
      .arg(!w.isHidden())
      .arg(w.isEnabled())
      .arg(w.property("picture").toString());
}

// The game as the window showed it: after every tick and every input, each widget that
// changed, stamped with the game time the tick was due at or the input came at; each box; and
// in the end the game's report and kekka.txt.
// The game has one clock observer: the watch passes the clock on to `also` (the trace).
class Watch : public ClockObserver {
 public:
  explicit Watch(Rig& rig, ClockObserver* also = nullptr) : rig_(rig), also_(also) {
    rig.game().observeClock(this);
  }
  ~Watch() override { rig_.game().observeClock(also_); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  void timerChanged(TimerId id, bool enabled, int32_t interval) override {
    if (also_ != nullptr) also_->timerChanged(id, enabled, interval);
  }
  void beforeTick(const Game& game, TimerId id, int64_t due) override {
    if (also_ != nullptr) also_->beforeTick(game, id, due);
    ++ticks;
    due_ = due;
    changed(due, QStringLiteral("tick %1").arg(static_cast<int>(id)));
  }
  void afterTick(const Game& game, TimerId id) override {
    if (also_ != nullptr) also_->afterTick(game, id);
    changed(due_, {});
  }

  // What changed since the last look, with what made it happen.
  void changed(Scheduler::Time at, const QString& what) {
    if (!what.isEmpty()) log << QStringLiteral("%1 %2").arg(at).arg(what);
    for (std::size_t i = 0; i < kWidgetCount; ++i) {
      const QWidget* w = rig_.window.widget(static_cast<Widget>(i));
      const QString now = w != nullptr ? shown(*w) : QString();
      if (now == last_[i]) continue;
      last_[i] = now;
      log << QStringLiteral("%1 widget %2: %3").arg(at).arg(i).arg(now);
    }
  }

  QStringList log;
  int ticks = 0;

 private:
  Rig& rig_;
  ClockObserver* also_;
  Scheduler::Time due_ = 0;
  std::array<QString, kWidgetCount> last_{};
};

struct Played {
  QStringList log;
  QStringList faults;  // wake-ups early or late, inputs off their game time
};

constexpr qint64 kInputStep = 100;      // game ms between the player's looks at the table
constexpr qint64 kLongest = 1'200'000;  // game ms: a game that never ends is a failure

// The rig's seeded game played to its end at `speed`, the raw clock moved by the game time
// over the speed: the player looks at the table every 100 ms of game time and acts on what
// it shows, the same way at every speed (START, a few holds that vary from play to play,
// Change, 閉じる once the final bonus is shown); between looks the clock goes to each
// wake-up the driver sets, as its timer would.
Played playWholeGame(int speed) {
  QFile::remove(kKekka);
  Played played;
  Rig rig;
  rig.speedAction(speed)->trigger();
  if (rig.driver().speed() != speed)
    played.faults << QStringLiteral("the menu gave speed %1").arg(rig.driver().speed());
  testing::LiveTrace trace(rig.window);
  Watch watch(rig, &trace.clock());
  BoxAnswerer boxes(QMessageBox::Ok, [&](QMessageBox& box) {
    // Opened by a tick: the game's clock stands at the tick's due time.
    watch.log << QStringLiteral("%1 box %2").arg(rig.game().scheduler().now()).arg(box.text());
  });
  const qint64 origin = rig.clock;
  qint64 armedAt = rig.clock;
  const auto input = [&](const char* name, InputKind action) {
    const Scheduler::Time at = rig.driver().gameNow();
    const bool reached = rig.driver().input(action);
    armedAt = rig.clock;
    watch.changed(at, QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(reached ? "reached" : "refused"));
    return reached;
  };
  int plays = 0;
  bool closed = false;
  for (qint64 t = kInputStep; t <= kLongest && !closed && played.faults.isEmpty(); t += kInputStep) {
    const qint64 lookAt = origin + t / speed;
    while (rig.driver().timerActive() && armedAt + rig.driver().timerInterval() <= lookAt) {
      const Scheduler::Time due = rig.game().scheduler().nextDue().value_or(-1);
      const int ticksBefore = watch.ticks;
      rig.clock = armedAt + rig.driver().timerInterval();
      rig.driver().tick();
      armedAt = rig.clock;
      // Its tick ran, and less than one real ms of game time after it was due.
      const Scheduler::Time woke = rig.driver().gameNow();
      if (watch.ticks == ticksBefore || woke < due || woke - due >= speed) {
        // A wake-up that delivers nothing would be set again for the same instant: stop here.
        played.faults << QStringLiteral("woke at %1 for a tick due at %2").arg(woke).arg(due);
        return played;
      }
    }
    rig.clock = lookAt;
    if (rig.driver().gameNow() != t)
      played.faults << QStringLiteral("looked at %1 for %2").arg(rig.driver().gameNow()).arg(t);
    if (rig.window.port().finalBonusWindow() != nullptr) {
      closed = input("close", InputKind::FinalBonusClose);
      continue;
    }
    if (rig.enabled(Widget::StartButton) && !rig.game().startLocked()) input("start", InputKind::Start);
    if (rig.enabled(Widget::ChangeButton)) {
      if (plays % 3 != 0) input("hold", cardInput(plays % 3));
      if (plays % 4 == 1) input("hold", cardInput(0));
      input("change", InputKind::Change);
      ++plays;
    }
  }
  if (!closed) played.faults << QStringLiteral("the game did not end");
  // The game, its roulette and all, plays again exactly from its recording.
  if (const std::string problem = testing::checkPlaysAgain(rig.extras(), SourceKind::Seeded, &trace);
      !problem.empty())
    played.faults << QString::fromStdString(problem);
  played.log = watch.log;
  if (const auto& result = rig.extras().lastResult()) {
    const GameSummary& game = result->game;
    played.log << QStringLiteral("summary %1 %2 score %3 bonus %4 plays %5 bonus plays %6 best %7")
                      .arg(QLatin1Char(game.record.kind))
                      .arg(game.record.value)
                      .arg(game.score)
                      .arg(game.finalBonus)
                      .arg(game.plays)
                      .arg(game.bonusPlays)
                      .arg(static_cast<int>(game.bestHand));
  }
  QFile kekka(kKekka);
  played.log << QStringLiteral("kekka.txt %1")
                    .arg(kekka.open(QIODevice::ReadOnly) ? QString::fromLatin1(kekka.readAll().toHex())
                                                         : QStringLiteral("missing"));
  return played;
}

}  // namespace

class SpeedTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(QDir::setCurrent(dir_.path()));  // kekka.txt lands here
  }

  // Each case its own settings and history: the speed it saves is nobody else's.
  void init() {
    ++cases_;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config-%1").arg(cases_))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data-%1").arg(cases_))));
    // Not a first start: the tip has nothing to do with the speed.
    QVERIFY(SettingsFile().setBoolValue(QStringLiteral("tip"), QStringLiteral("seen"), true));
  }

  void sameGameAtEverySpeed_data() {
    QTest::addColumn<int>("speed");
    QTest::newRow("標準") << 1;
    QTest::newRow("×2") << 2;
    QTest::newRow("×4") << 4;
  }
  void sameGameAtEverySpeed() {
    QFETCH(int, speed);
    if (!standard_) {
      standard_ = playWholeGame(1);
      QVERIFY2(standard_->faults.isEmpty(), qPrintable(standard_->faults.join(QLatin1Char('\n'))));
      // A whole game indeed: its box, its record and the roulette's lights on the way.
      const QStringList& log = standard_->log;
      QVERIFY(log.filter(QStringLiteral(" box おわりです")).size() == 1);
      QVERIFY(
          log.filter(QStringLiteral(" tick %1").arg(static_cast<int>(TimerId::RouletteLightTimer))).size() >
          100);
      QVERIFY2(log.constLast() != QStringLiteral("kekka.txt missing"), qPrintable(log.constLast()));
      QVERIFY(log.filter(QRegularExpression(QStringLiteral("^summary B "))).size() == 1);
    }
    const Played played = playWholeGame(speed);
    QVERIFY2(played.faults.isEmpty(), qPrintable(played.faults.join(QLatin1Char('\n'))));
    QCOMPARE(played.log.size(), standard_->log.size());
    QCOMPARE(played.log, standard_->log);
  }

  // The first card is due at 500; the speed changes on the way. Game time goes on from where
  // it was, at the new pace, and the card comes at the first real ms at which game time has
  // reached 500, where the wake-up set at the change also lands.
  void changeKeepsGameTimeGoing_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<qint64>("changeAt");  // real ms after START
    QTest::newRow("標準 to ×4") << 1 << 4 << qint64{100};
    QTest::newRow("×4 to 標準") << 4 << 1 << qint64{50};
    QTest::newRow("×2 to ×4, the rest not a whole number of real ms") << 2 << 4 << qint64{101};
    QTest::newRow("×4 to ×2") << 4 << 2 << qint64{3};
  }
  void changeKeepsGameTimeGoing() {
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(qint64, changeAt);
    Rig rig;
    rig.extras().setSpeed(before);
    rig.driver().input(InputKind::Start);
    QCOMPARE(rig.game().scheduler().nextDue().value_or(-1), 500);
    rig.pass(changeAt);
    const Scheduler::Time atChange = rig.driver().gameNow();
    QCOMPARE(atChange, changeAt * before);
    rig.extras().setSpeed(after);
    QCOMPARE(rig.driver().gameNow(), atChange);
    const int wakeUp = rig.driver().timerInterval();
    qint64 realMs = 0;
    while (rig.picture(0) == Picture::back() && realMs < 1000) {
      QVERIFY2(rig.driver().gameNow() < 500, qPrintable(QString::number(rig.driver().gameNow())));
      rig.pass(1);
      ++realMs;
      QCOMPARE(rig.driver().gameNow(), atChange + realMs * after);
    }
    QCOMPARE(rig.picture(0).bank, Picture::Bank::Face);
    QVERIFY(rig.driver().gameNow() - 500 < after);
    QCOMPARE(qint64{wakeUp}, realMs);
  }

  // Ten real seconds inside the quit box at ×4 are no game time at all, nor is a speed chosen
  // in it; answered No, the game goes on from where it stood at the speed last chosen.
  void messageBoxStandsGameTimeStill_data() {
    QTest::addColumn<int>("chosenInTheBox");
    QTest::addColumn<int>("cardDueIn");  // real ms after the box
    QTest::newRow("×4") << 0 << 75;
    QTest::newRow("×4, ×2 chosen in the box") << 2 << 150;
  }
  void messageBoxStandsGameTimeStill() {
    QFETCH(int, chosenInTheBox);
    QFETCH(int, cardDueIn);
    Rig rig;
    rig.extras().setSpeed(4);
    rig.driver().input(InputKind::Start);  // first card due at 500
    rig.pass(50);
    QCOMPARE(rig.driver().gameNow(), 200);
    Scheduler::Time inTheBox = -1;
    bool timerInTheBox = true;
    BoxAnswerer boxes(QMessageBox::No, [&](QMessageBox&) {
      rig.clock += 10000;
      rig.driver().tick();
      if (chosenInTheBox != 0) rig.extras().setSpeed(chosenInTheBox);
      rig.clock += 5000;
      timerInTheBox = rig.driver().timerActive();
      inTheBox = rig.driver().gameNow();
    });
    rig.window.findChild<QAction*>(QStringLiteral("syur"))->trigger();
    QCOMPARE(boxes.answered(), 1);
    QCOMPARE(inTheBox, 200);
    QVERIFY(!timerInTheBox);
    QCOMPARE(rig.driver().gameNow(), 200);
    QCOMPARE(rig.picture(0), Picture::back());
    QCOMPARE(rig.driver().timerInterval(), cardDueIn);
    rig.pass(cardDueIn - 1);
    QCOMPARE(rig.picture(0), Picture::back());
    rig.pass(1);
    QCOMPARE(rig.picture(0).bank, Picture::Bank::Face);
    QCOMPARE(rig.driver().gameNow(), 500);
  }

  // What the settings file says, read once the window's first frame is out: only the menu's
  // speeds are taken, anything else is 標準.
  void savedSpeedIsTakenAtStart_data() {
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<int>("speed");
    QTest::newRow("nothing saved") << QByteArray() << 1;
    QTest::newRow("×2") << QByteArray("[speed]\nfactor=2\n") << 2;
    QTest::newRow("×4, blanks around it") << QByteArray("[speed]\r\nfactor = 4 \r\n") << 4;
    QTest::newRow("標準") << QByteArray("[speed]\nfactor=1\n") << 1;
    QTest::newRow("not a speed of the menu") << QByteArray("[speed]\nfactor=3\n") << 1;
    QTest::newRow("negative") << QByteArray("[speed]\nfactor=-4\n") << 1;
    QTest::newRow("a word") << QByteArray("[speed]\nfactor=fast\n") << 1;
    QTest::newRow("a number and more") << QByteArray("[speed]\nfactor=4x\n") << 1;
  }
  void savedSpeedIsTakenAtStart() {
    QFETCH(QByteArray, saved);
    QFETCH(int, speed);
    QFile file(QString::fromStdString(SettingsFile::defaultPath()));
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.write("\n" + saved) >= 0);
    file.close();
    Rig rig;
    // None of the menu's: the saved one, whatever it is, replaces it once it is read.
    rig.driver().setSpeed(3);
    rig.window.show();
    QTRY_COMPARE(rig.driver().speed(), speed);
    for (const int s : {1, 2, 4}) QCOMPARE(rig.speedAction(s)->isChecked(), s == speed);
  }

  // Chosen from the menu, the speed is the next window's; chosen again, it replaces itself.
  void chosenSpeedIsRemembered() {
    for (const int speed : {4, 1, 2}) {
      {
        Rig rig;
        rig.speedAction(speed)->trigger();
        QCOMPARE(rig.driver().speed(), speed);
      }
      QCOMPARE(SettingsFile().intValue(QStringLiteral("speed"), QStringLiteral("factor")),
               std::optional<int>(speed));
      Rig next;
      next.window.show();
      QTRY_COMPARE(next.driver().speed(), speed);
      QVERIFY(next.speedAction(speed)->isChecked());
    }
  }

  // 速度 is the ゲーム menu's last entry and in the right-click menu, the same three actions,
  // one of them checked; Ctrl+1, Ctrl+2 and Ctrl+4 choose them, the menus show the keys, 遊び方
  // lists them, and the hold keys stay the hold keys.
  void menusAndKeys() {
    Rig rig;
    rig.window.show();
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QMenu* speeds = rig.extras().speedMenu();
    QCOMPARE(speeds->title(), QStringLiteral("速度"));
    QCOMPARE(rig.window.findChild<QMenu*>(QStringLiteral("gameMenu"))->actions().constLast(),
             speeds->menuAction());
    QVERIFY(rig.extras().contextMenu()->actions().contains(speeds->menuAction()));
    QCOMPARE(speeds->actions(),
             (QList<QAction*>{rig.speedAction(1), rig.speedAction(2), rig.speedAction(4)}));
    QStringList texts;
    for (QAction* a : speeds->actions()) {
      texts << a->text();
      QVERIFY(a->actionGroup() != nullptr && a->actionGroup()->isExclusive());
      QVERIFY(a->isShortcutVisibleInContextMenu());
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("標準"), QStringLiteral("×2"), QStringLiteral("×4")}));
    QVERIFY(rig.speedAction(1)->isChecked());

    rig.extras().showRules();
    const QString rules = rig.extras().rulesWindow()->browser()->toPlainText();
    QVERIFY(rules.contains(QStringLiteral("速度")));
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));

    const auto holdText = [&] { return qobject_cast<QLabel*>(rig.window.widget(holdCaption(0)))->text(); };
    QTest::keyClick(&rig.window, Qt::Key_S);
    rig.pass(1500);
    for (const int speed : {4, 2, 1, 4}) {
      const QKeySequence key = rig.speedAction(speed)->shortcut();
      QVERIFY2(rules.contains(key.toString(QKeySequence::NativeText)), qPrintable(key.toString()));
      QTest::keySequence(&rig.window, key);
      QCOMPARE(rig.driver().speed(), speed);
      for (const int s : {1, 2, 4}) QCOMPARE(rig.speedAction(s)->isChecked(), s == speed);
      QCOMPARE(holdText(), QString());
    }
    QTest::keyClick(&rig.window, Qt::Key_1);
    QCOMPARE(holdText(), QStringLiteral("[ＨＯＬＤ]"));
    QCOMPARE(rig.driver().speed(), 4);
  }

 private:
  QTemporaryDir dir_;
  int cases_ = 0;
  std::optional<Played> standard_;
};

QTEST_MAIN(SpeedTest)
#include "ui_speed_test.moc"
