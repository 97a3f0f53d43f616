// 再生: a kept session's last game played again on a table of its own, on a hand-moved clock:
// it ends as the live game ended, writes nothing, leaves the player's game alone and takes no
// click; and the driver runs kept inputs at their own game times however late it wakes.
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "box_answerer.h"
#include "extra_windows.h"
#include "main_window.h"
#include "null_port.h"
#include "picture_box.h"
#include "watch_window.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

// Everything the game shows, every widget of both windows.
std::vector<Screen::WidgetState> shown(const Game& game) {
  std::vector<Screen::WidgetState> states;
  for (std::size_t i = 0; i < kWidgetCount; ++i)
    states.push_back(game.screen().state(static_cast<Widget>(i)));
  return states;
}

bool sameShown(const std::vector<Screen::WidgetState>& a, const std::vector<Screen::WidgetState>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].text != b[i].text || a[i].visible != b[i].visible || a[i].enabled != b[i].enabled ||
        a[i].value != b[i].value || a[i].picture != b[i].picture) {
      qWarning("widget %d differs: '%s' / '%s'", static_cast<int>(i), a[i].text.c_str(), b[i].text.c_str());
      return false;
    }
  }
  return true;
}

Picture cardShown(const MainWindow& table, int slot) {
  return qobject_cast<PictureBox*>(table.widget(cardSlot(slot)))->picture();
}

// Clicks as a quick player does, now and then a quit declined and a card refused, until the
// game has ended `games` more times.
template <class Clickable, class Press, class Pass, class Ended>
void playQuickly(Clickable clickable, Press press, Pass pass, Ended ended) {
  for (int step = 1; step < 200000 && !ended(); ++step) {
    if (clickable(Widget::StartButton)) {
      press(InputKind::Start);
      if (step % 7 == 0) press(InputKind::Quit);
      press(InputKind::Card0);
    }
    if (clickable(Widget::ChangeButton)) {
      press(cardInput(step % 3));
      if (step % 4 == 0) press(cardInput((step + 1) % 3));
      press(InputKind::Change);
    }
    if (clickable(Widget::FinalBonusClose) && step % 2 == 0) press(InputKind::FinalBonusClose);
    pass(37 + step % 300);
  }
}

// A port that keeps the summary and the game's clock and random state at each game's end.
struct EndPort : NullPort {
  MessageAnswer messageBox(const MessageBox& box) override {
    return box.kind == MessageKind::ConfirmQuit ? MessageAnswer::No : defaultAnswer(box.buttons);
  }
  void gameEnded(const GameSummary& summary) override {
    NullPort::gameEnded(summary);
    ends.push_back({summary.total(), game->scheduler().now(), random->state()});
  }
  struct End {
    int64_t total;
    Scheduler::Time at;
    uint64_t randomState;
    bool operator==(const End&) const = default;
  };
  std::vector<End> ends;
  const Game* game = nullptr;
  const RandomSource* random = nullptr;
};

// The main window as the program has it, its source the real one (a seeded source does not
// reseed, so its games would not play again from their start states), on a hand-moved clock.
struct LiveRig {
  explicit LiveRig(bool shown = false) {
    window.port().setExitAction([] {});
    extras = new ExtraWindows(window);
    if (shown) {
      window.show();
      window.activateWindow();
    }
  }
  qint64 clock = 1000;
  MainWindow window{RandomSource::reseeding(0x5EED), [this] { return clock; }};
  ExtraWindows* extras;

  Game& game() { return window.game(); }
  GameDriver& driver() { return window.driver(); }
  Picture picture(int slot) const { return cardShown(window, slot); }
  void pass(qint64 ms) {
    clock += ms;
    driver().tick();
  }
};

}  // namespace

class WatchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());  // the live games' results file lands here
  }

  // The driver meets a kept game's inputs at their own game times, among the ticks as the
  // live game met them, whether it wakes every ms, late, or once for the whole game; and
  // going on moment by moment changes nothing.
  void keptInputsRunAtTheirGameTimes() {
    EndPort livePort;
    RandomSource liveRandom = RandomSource::reseeding(0xC0FFEE);
    Game live(livePort, liveRandom);
    livePort.game = &live;
    livePort.random = &liveRandom;
    SessionRecorder recorder(liveRandom.state());
    live.load();
    live.advanceTo(777);
    playQuickly([&](Widget w) { return live.screen().clickable(w); },
                [&](InputKind kind) {
                  if (applyInput(live, kind)) recorder.input(live.scheduler().now(), kind);
                },
                [&](int ms) { live.advanceTo(live.scheduler().now() + ms); },
                [&] { return !livePort.ends.empty(); });
    QCOMPARE(livePort.ends.size(), std::size_t{1});
    const GameRecording kept = recorder.gameEnded(livePort.ends[0].at, liveRandom.state()).recording;
    QVERIFY(kept.inputs.size() > 20);

    const struct {
      const char* what;
      qint64 wakeEvery;  // real ms between wake-ups
      int speed;
      bool momentByMoment;
    } cases[] = {
        {"every ms", 1, 1, false},
        {"late, at 8x", 173, 8, false},
        {"seconds late", 4999, 1, false},
        {"once for the whole game", 100'000'000, 1, false},
        {"moment by moment, late", 4999, 2, true},
    };
    for (const auto& c : cases) {
      EndPort port;
      RandomSource random = RandomSource::reseeding(kept.randomState);
      Game game(port, random);
      port.game = &game;
      port.random = &random;
      game.load();
      qint64 clock = 12345;
      GameDriver driver(game, [&clock] { return clock; });
      driver.setSpeed(c.speed);
      driver.start();
      driver.play(kept.inputs);
      if (c.momentByMoment) driver.pauseWhen([] { return false; });
      // The wake-up is set for the first kept input, nothing being due before it.
      QVERIFY2(driver.timerActive(), c.what);
      for (int i = 0; i < 100000 && port.ends.empty(); ++i) {
        clock += c.wakeEvery;
        driver.tick();
      }
      QVERIFY2(!driver.keptRefused(), c.what);
      QCOMPARE(driver.keptLeft(), std::size_t{0});
      QVERIFY2(port.ends == livePort.ends, c.what);
    }
  }

  // A two-game session played live by the driver on the main window; the last game watched,
  // by speed or a play at a time, while the player's next game is under way.
  void watchedGameEndsAsItWent() {
    BoxAnswerer boxes(QMessageBox::No);
    LiveRig rig;
    auto& extras = *rig.extras;
    Game& live = rig.game();
    playQuickly([&](Widget w) { return live.screen().clickable(w); },
                [&](InputKind kind) { rig.driver().input(kind); }, [&](int ms) { rig.pass(ms); },
                [&] { return extras.sessionKept().size() == 2; });
    QCOMPARE(extras.sessionKept().size(), std::size_t{2});
    // The final bonus's reveal runs out, its window left open: the table as the game left it.
    for (int i = 0; i < 100 && live.scheduler().nextDue(); ++i) rig.pass(100);
    QVERIFY(!live.scheduler().nextDue());
    const auto liveEnd = shown(live);
    const int64_t liveTotal = extras.lastResult()->game.total();
    std::array<Picture, kSlotCount> liveCards{};
    for (int slot = 0; slot < kSlotCount; ++slot)
      liveCards[static_cast<std::size_t>(slot)] = rig.picture(slot);

    std::vector<GameRecording> games;
    for (const SessionGame& kept : extras.sessionKept()) games.push_back(kept.recording);
    QVERIFY(games[0].inputs.size() > 10 && games[1].inputs.size() > 10);

    // The player goes on with the next game meanwhile.
    rig.driver().input(InputKind::FinalBonusClose);
    QVERIFY(rig.driver().input(InputKind::Start));
    rig.pass(700);
    const auto liveBefore = shown(live);
    const auto liveNext = live.scheduler().nextDue();
    const Scheduler::Time liveNow = live.scheduler().now();
    const QString results = dir_.filePath(QStringLiteral("kekka.txt"));
    QFile file(results);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QDateTime written = QFileInfo(results).lastModified();

    const struct {
      const char* what;
      int speed;
      qint64 step;  // real ms a wake-up
      bool byPlays;
    } cases[] = {{"at 8x", 8, 50, false}, {"a play at a time, late wake-ups", 1, 3000, true}};
    for (const auto& c : cases) {
      qint64 clock = 500;
      WatchWindow watch(games, [&clock] { return clock; });
      QVERIFY2(watch.exact(), c.what);
      Game& game = watch.table().game();
      // The table stands as it stood when the watched game began.
      QCOMPARE(game.scheduler().now(), games[1].start);
      watch.show();
      QVERIFY2(watch.table().isVisible() && !watch.table().isWindow(), c.what);
      QVERIFY2(!watch.driver().paused(), c.what);
      watch.setSpeed(c.speed);
      // Game time stands still while paused.
      watch.setPaused(true);
      const Scheduler::Time pausedAt = watch.driver().gameNow();
      clock += 10000;
      watch.driver().tick();
      QCOMPARE(watch.driver().gameNow(), pausedAt);
      watch.setPaused(false);

      // To where the first play can begin: START, by the mouse and by its keys, reaches no game.
      watch.nextPlay();
      for (int i = 0; i < 1000 && !watch.driver().paused(); ++i) {
        clock += c.step;
        watch.driver().tick();
      }
      QVERIFY2(watch.driver().paused() && game.screen().clickable(Widget::StartButton), c.what);
      QVERIFY(!game.gameUnderway());
      const std::size_t left = watch.driver().keptLeft();
      const auto before = shown(game);
      const auto due = game.scheduler().nextDue();
      QTest::mouseClick(watch.table().widget(Widget::StartButton), Qt::LeftButton);
      QTest::keyClick(&watch.table(), Qt::Key_S);
      QTest::keyClick(&watch.table(), Qt::Key_Return);
      QVERIFY2(sameShown(shown(game), before), c.what);
      QVERIFY(!game.gameUnderway());
      QCOMPARE(watch.driver().keptLeft(), left);
      QCOMPARE(game.scheduler().nextDue(), due);

      int plays = 0;
      if (c.byPlays) {
        watch.nextPlay();
      } else {
        watch.setPaused(false);
      }
      for (int i = 0; i < 100000 && !watch.finished(); ++i) {
        if (c.byPlays && watch.driver().paused()) {
          // Paused where the play settled, not a tick later: START can be pressed.
          QVERIFY2(game.screen().clickable(Widget::StartButton), c.what);
          QCOMPARE(watch.driver().gameNow(), game.scheduler().now());
          ++plays;
          watch.nextPlay();
        }
        clock += c.step;
        watch.driver().tick();
      }
      QVERIFY2(watch.finished(), c.what);
      QVERIFY2(watch.exact(), c.what);
      QCOMPARE(watch.total(), liveTotal);
      if (c.byPlays) QVERIFY2(plays > 5, c.what);
      watch.setPaused(false);
      for (int i = 0; i < 100 && game.scheduler().nextDue(); ++i) {
        clock += c.step;
        watch.driver().tick();
      }
      QVERIFY2(sameShown(shown(game), liveEnd), c.what);
      for (int slot = 0; slot < kSlotCount; ++slot)
        QCOMPARE(cardShown(watch.table(), slot), liveCards[static_cast<std::size_t>(slot)]);
    }

    // Nothing written, and the player's game where it was.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(QFileInfo(results).lastModified(), written);
    QVERIFY(sameShown(shown(live), liveBefore));
    QCOMPARE(live.scheduler().now(), liveNow);
    QCOMPARE(live.scheduler().nextDue(), liveNext);
    QCOMPARE(extras.sessionKept().size(), std::size_t{2});
  }

  // 再生 from ゲーム結果, and by its keys; a new one takes the old one's place.
  void oneWatchWindowAtATime() {
    BoxAnswerer boxes(QMessageBox::No);
    LiveRig rig(true);
    auto& extras = *rig.extras;
    QVERIFY(extras.watchLastGame() == nullptr);
    Game& live = rig.game();
    playQuickly([&](Widget w) { return live.screen().clickable(w); },
                [&](InputKind kind) { rig.driver().input(kind); }, [&](int ms) { rig.pass(ms); },
                [&] { return extras.sessionKept().size() == 1; });
    // W in ゲーム結果 plays the game just ended again.
    for (int i = 0; i < 100 && live.scheduler().nextDue(); ++i) rig.pass(100);
    QVERIFY(rig.driver().input(InputKind::FinalBonusClose));
    QTRY_VERIFY(extras.resultWindow() != nullptr && extras.resultWindow()->isActiveWindow());
    QTest::keyClick(extras.resultWindow(), Qt::Key_W);
    QPointer<WatchWindow> first = extras.watchWindow();
    QVERIFY(first != nullptr && first->isVisible() && first->exact());
    QVERIFY(first->windowTitle().startsWith(QStringLiteral("再生")));
    QPointer<WatchWindow> second = extras.watch({extras.sessionKept().back().recording});
    QVERIFY(first == nullptr);
    QVERIFY(second != nullptr && second->isVisible() && extras.watchWindow() == second);
    // Its keys: Space pauses and goes on, N runs to the end of the next play, Esc closes.
    QTRY_VERIFY(second->isActiveWindow());
    QVERIFY(!second->driver().paused());
    QTest::keyClick(second, Qt::Key_Space);
    QVERIFY(second->driver().paused());
    QTest::keyClick(second, Qt::Key_Space);
    QVERIFY(!second->driver().paused());
    second->driver().setPaused(true);
    QTest::keyClick(second, Qt::Key_N);
    QVERIFY(!second->driver().paused());
    QTest::keyClick(second, Qt::Key_Escape);
    QTRY_VERIFY(second == nullptr);
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(WatchTest)
#include "ui_watch_test.moc"
