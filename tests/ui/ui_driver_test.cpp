// The clock driver and the port on an injected clock: game time stands still while a message
// box is up, nothing runs the game from inside one, the idle game has no timer, and the end
// of a game and of the program go through the real windows.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "box_answerer.h"
#include "final_bonus_window.h"
#include "hand_clock_rig.h"
#include "main_window.h"
#include "picture_box.h"
#include "replay_check.h"
#include "results_file.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

struct Rig : HandClockRig {
  QPushButton* button(Widget w) { return qobject_cast<QPushButton*>(window.widget(w)); }
  void quit() { window.findChild<QAction*>(QStringLiteral("syur"))->trigger(); }
};

}  // namespace

class DriverTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());  // the results file lands here
  }

  void idleGameHasNoTimer() {
    Rig rig;
    QCOMPARE(rig.driver().gameNow(), 0);
    QVERIFY(!rig.driver().timerActive());

    rig.clock += 40;
    QTest::mouseClick(rig.button(Widget::StartButton), Qt::LeftButton);
    // The deal's first card is due 500 ms after the click, on the game's clock.
    QCOMPARE(rig.game().scheduler().nextDue().value_or(-1), 540);
    QVERIFY(rig.driver().timerActive());
    QVERIFY(rig.driver().timerRemaining() > 400 && rig.driver().timerRemaining() <= 500);

    rig.pass(1500);
    for (int slot = 0; slot < kSlotCount; ++slot) QCOMPARE(rig.picture(slot).bank, Picture::Bank::Face);
    // Waiting for Change: nothing is due, so no timer runs.
    QVERIFY(!rig.game().scheduler().nextDue());
    QVERIFY(!rig.driver().timerActive());
  }

  // The box is up for ten seconds of the clock; the game sees none of them, and neither a
  // tick nor a click reaches it meanwhile.
  void timeStandsStillInAMessageBox() {
    Rig rig;
    QTest::mouseClick(rig.button(Widget::StartButton), Qt::LeftButton);  // first card due at 500
    rig.pass(200);

    struct Seen {
      bool timerActive = true;
      bool modal = false;
      Scheduler::Time gameNowBefore = -1;
      Scheduler::Time gameNowAfter = -1;
      Scheduler::Time schedulerNow = -1;
      bool inputReached = true;
      QString title;
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    } seen;
    BoxAnswerer boxes(QMessageBox::No, [&](QMessageBox& box) {
      seen.timerActive = rig.driver().timerActive();
      seen.modal = rig.driver().modal();
      seen.gameNowBefore = rig.driver().gameNow();
      rig.clock += 10000;
      rig.driver().tick();  // the timer, had it fired: ignored
      seen.inputReached = rig.driver().input(InputKind::Start);
      seen.gameNowAfter = rig.driver().gameNow();
      seen.schedulerNow = rig.game().scheduler().now();
      seen.title = box.windowTitle();
      seen.icon = box.icon();
      seen.defaultButton = box.standardButton(box.defaultButton());
    });
    rig.quit();

    QCOMPARE(boxes.answered(), 1);
    QCOMPARE(seen.title, QStringLiteral("終了確認"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.defaultButton, QMessageBox::Yes);
    QVERIFY(!seen.timerActive);
    QVERIFY(seen.modal);
    QCOMPARE(seen.gameNowBefore, 200);
    QCOMPARE(seen.gameNowAfter, 200);
    QCOMPARE(seen.schedulerNow, 200);
    QVERIFY(!seen.inputReached);

    // Answered No: the game goes on from 200 as if the box had never been.
    QVERIFY(!rig.game().ended());
    QVERIFY(!rig.driver().modal());
    QCOMPARE(rig.driver().gameNow(), 200);
    QCOMPARE(rig.picture(0), Picture::back());
    QVERIFY(rig.driver().timerActive());
    QVERIFY(rig.driver().timerRemaining() > 250 && rig.driver().timerRemaining() <= 300);
    rig.pass(299);
    QCOMPARE(rig.picture(0), Picture::back());
    rig.pass(1);
    QCOMPARE(rig.picture(0).bank, Picture::Bank::Face);
  }

  // A tick overdue when a box opens waits for the box, even if the timer fires inside it.
  void overdueTickWaitsForTheBox() {
    Rig rig;
    QTest::mouseClick(rig.button(Widget::StartButton), Qt::LeftButton);  // first card due at 500
    rig.clock += 600;
    rig.driver().beginModal();  // as the port does around exec()
    rig.driver().tick();
    QCOMPARE(rig.picture(0), Picture::back());
    QCOMPARE(rig.game().scheduler().now(), 0);
    rig.clock += 3000;
    rig.driver().endModal();
    QCOMPARE(rig.driver().gameNow(), 600);
    QCOMPARE(rig.driver().timerRemaining(), 0);
    rig.driver().tick();
    QCOMPARE(rig.picture(0).bank, Picture::Bank::Face);
    QCOMPARE(rig.game().scheduler().now(), 600);
  }

  // Both ways out end the program and leave nothing that can run the game. During a game the
  // close box asks what 終了 asks, and No keeps the game; between games it closes at once.
  void programEnds_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("answer");
    QTest::newRow("menu 終了, Yes") << true << true << int(QMessageBox::Yes);
    QTest::newRow("close box during a game, Yes") << false << true << int(QMessageBox::Yes);
    QTest::newRow("close box during a game, No") << false << true << int(QMessageBox::No);
    QTest::newRow("close box before the first START") << false << false << int(QMessageBox::No);
  }
  void programEnds() {
    QFETCH(bool, byMenu);
    QFETCH(bool, playing);
    QFETCH(int, answer);
    Rig rig;
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    if (playing) QTest::mouseClick(rig.button(Widget::StartButton), Qt::LeftButton);
    BoxAnswerer boxes(static_cast<QMessageBox::StandardButton>(answer));
    if (byMenu) {
      rig.quit();
    } else {
      QCOMPARE(rig.window.close(), !playing || answer == QMessageBox::Yes);
    }
    QCOMPARE(boxes.answered(), playing ? 1 : 0);
    if (answer == QMessageBox::No && playing) {
      // Kept: the play goes on to its cards.
      QVERIFY(!rig.game().ended());
      QVERIFY(rig.window.isVisible());
      rig.pass(1500);
      QCOMPARE(rig.picture(0).bank, Picture::Bank::Face);
      return;
    }
    QVERIFY(rig.game().ended());
    QCOMPARE(rig.exits, 1);
    QVERIFY(!rig.window.isVisible());
    QVERIFY(!rig.driver().timerActive());
    rig.pass(5000);
    QCOMPARE(rig.picture(0), Picture::back());
    QVERIFY(!rig.driver().input(InputKind::Start));
  }

  // The end of a game played by the mouse: おわりです, the final-bonus window with its reveal,
  // the record in the results file, and the window going only when the game lets it. The game
  // plays again exactly from its recording.
  void gameEndOpensTheFinalBonusWindow() {
    QFile::remove(
        QString::fromUtf8(kResultsFileName.data(), static_cast<qsizetype>(kResultsFileName.size())));
    Rig rig;
    testing::LiveTrace trace(rig.window);
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QStringList texts;
    BoxAnswerer boxes(QMessageBox::Ok, [&](QMessageBox& box) { texts << box.text(); });

    for (int i = 0; i < 20000 && boxes.answered() == 0; ++i) {
      // A disabled button takes no click.
      QTest::mouseClick(rig.button(Widget::StartButton), Qt::LeftButton);
      QTest::mouseClick(rig.button(Widget::ChangeButton), Qt::LeftButton);
      rig.pass(100);
    }
    QCOMPARE(texts, QStringList{QStringLiteral("おわりです")});

    FinalBonusWindow* bonus = rig.window.port().finalBonusWindow();
    QVERIFY(bonus != nullptr);
    QVERIFY(bonus->isVisible());
    QCOMPARE(bonus->windowTitle(), QStringLiteral("ぼーなす"));
    QCOMPARE(bonus->size(), QSize(482, 402));
    QVERIFY(bonus->widget(Widget::FinalBonusTotal)->isHidden());  // revealed last

    QFile file(QString::fromUtf8(kResultsFileName.data(), static_cast<qsizetype>(kResultsFileName.size())));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const RecordCheck record = checkRecord(file.readAll().toStdString());
    QVERIFY(record.valid);
    QCOMPARE(record.tag, 'B');

    // Refused while the values are being revealed: the close box changes nothing.
    QVERIFY(!bonus->close());
    QVERIFY(rig.window.port().finalBonusWindow() == bonus);
    rig.pass(1200);
    QVERIFY(!bonus->widget(Widget::FinalBonusTotal)->isHidden());

    const QPointer<FinalBonusWindow> gone = bonus;
    QTest::mouseClick(qobject_cast<QPushButton*>(bonus->widget(Widget::FinalBonusClose)), Qt::LeftButton);
    QVERIFY(rig.window.port().finalBonusWindow() == nullptr);
    QVERIFY(rig.window.port().widget(Widget::FinalBonusClose) == nullptr);
    QTRY_VERIFY(gone.isNull());
    QVERIFY(!rig.game().ended());
    VERIFY_PLAYS_AGAIN(rig.extras(), SourceKind::Seeded, &trace);
  }

  // The clock has moved past the deal's ticks but the wake-up has not fired (no event was
  // processed) when the player clicks the left card: the driver brings the game up to the
  // click's time first, so the deal lands and the click holds the card, as a replay of the
  // game does it. Were the click first, it would meet a card still being dealt and be refused.
  void anOverdueTickRunsBeforeALaterClick() {
    Rig rig;
    testing::LiveTrace trace(rig.window);
    BoxAnswerer boxes(QMessageBox::Ok);
    QTest::mouseClick(rig.button(Widget::StartButton), Qt::LeftButton);  // cards due at 500, 1000, 1500
    rig.clock += 1600;
    QCOMPARE(rig.game().scheduler().now(), 0);
    QCOMPARE(rig.picture(0), Picture::back());
    QTest::mouseClick(rig.window.widget(cardSlot(0)), Qt::LeftButton);
    QCOMPARE(rig.game().scheduler().now(), 1600);
    QCOMPARE(rig.picture(2).bank, Picture::Bank::Face);
    QVERIFY(rig.game().state().holdMarks[0] != 0);
    QTest::mouseClick(rig.button(Widget::ChangeButton), Qt::LeftButton);
    playToTheEnd(rig);
    QVERIFY(rig.extras().lastResult().has_value());
    const GameRecording& kept = rig.extras().sessionKept().front().recording;
    QVERIFY(kept.inputs.size() >= 3);
    QCOMPARE(kept.inputs[1], (PlayerInput{1600, InputKind::Card0}));
    VERIFY_PLAYS_AGAIN(rig.extras(), SourceKind::Seeded, &trace);
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(DriverTest)
#include "ui_driver_test.moc"
