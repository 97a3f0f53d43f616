// ゲーム結果 after a game, as the player meets it on a hand-moved clock: what it says agrees
// with kekka.txt and the history (or says what is missing and why), its 腕 and 運 are those of
// a judge fed from the same game's reports without a window, also with ヒント off; it opens
// when the final bonus's window closes by any road, closes with Enter, Esc and Ctrl+W and
// gives the keys back, never takes them from a play, and stays away when turned off.
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "box_answerer.h"
#include "extra_windows.h"
#include "final_bonus_window.h"
#include "hand_clock_rig.h"
#include "history.h"
#include "judge.h"
#include "judging_port.h"
#include "replay_check.h"
#include "results_file.h"
#include "rules.h"
#include "rules_window.h"
#include "settings_file.h"
#include "stats_window.h"
#include "texts.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

// One input of the player at a game time, to play the same game again without a window.
struct Input {
  qint64 time;
  int slot;  // -2 START, -1 Change, else the card
};

struct Rig : ShownRig {
  ExtraWindows& extras() { return *window.findChild<ExtraWindows*>(); }
  std::vector<Input> inputs;

  bool input(int slot) {
    const qint64 at = driver().gameNow();
    const bool reached = driver().input(slot == -2   ? InputKind::Start
                                        : slot == -1 ? InputKind::Change
                                                     : cardInput(slot));
    if (reached) inputs.push_back({at, slot});
    return reached;
  }
  bool enabled(Widget w) const { return window.widget(w)->isEnabled(); }

  // Plays the game to its end, until the final bonus's values are all shown. Holds vary from
  // play to play, so that some are not the best.
  void playToTheFinalBonus() {
    int plays = 0;
    for (int i = 0; i < 20000 && window.port().finalBonusWindow() == nullptr; ++i) {
      if (enabled(Widget::StartButton) && !game().startLocked()) input(-2);
      if (enabled(Widget::ChangeButton)) {
        if (plays % 3 != 0) input(plays % 3);
        if (plays % 4 == 1) input(0);
        input(-1);
        ++plays;
      }
      pass(50);
    }
    for (int i = 0; i < 400 && game().scheduler().enabled(TimerId::FinalBonusRevealTimer); ++i) pass(100);
  }
  ResultWindow* result() { return extras().resultWindow(); }
};

// The same game without a window: its reports feed a judge as the window's do.
std::optional<GameJudgement> judgedWithoutWindow(const std::vector<Input>& inputs, GameSummary& game) {
  OddsCache cache;
  JudgingPort port(&cache);
  RandomSource random = RandomSource::seeded(3);  // the rig's
  Game g(port, random);
  g.load();
  for (const Input& in : inputs) {
    g.advanceTo(in.time);
    if (in.slot == -2) g.clickStart();
    if (in.slot == -1) g.clickChange();
    if (in.slot >= 0) g.clickCard(in.slot);
  }
  const qint64 last = inputs.empty() ? 0 : inputs.back().time;
  for (qint64 t = last; t < last + 600000 && !port.summary; t += 100) g.advanceTo(t);
  if (!port.summary) return std::nullopt;
  game = *port.summary;
  return port.judged;
}

// Adds games of these totals to the history in `folder`, before the game plays.
bool keepGames(const QByteArray& folder, const QVector<qint64>& totals) {
  History history(folder + '/' + History::kFileName);
  for (const qint64 total : totals) {
    GameSummary game;
    game.score = static_cast<int32_t>(total);
    game.record = finishedGameRecord(game.score);
    if (!history.add(HistoryRow::of(game, QDateTime::currentDateTimeUtc()))) return false;
  }
  return true;
}

}  // namespace

class ResultTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setUpApplication(); }

  // Each case its own folders: the history, the settings and kekka.txt start empty.
  void init() {
    dir_.reset(new QTemporaryDir);
    QVERIFY(dir_->isValid());
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("data/ayaboshi"))));
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("play"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_->filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->filePath(QStringLiteral("config"))));
    QVERIFY(QDir::setCurrent(dir_->filePath(QStringLiteral("play"))));
    // Not a first start: the tip would take the keys where every window shown takes them.
    QVERIFY(SettingsFile().setBoolValue(QStringLiteral("tip"), QStringLiteral("seen"), true));
  }

  // A whole game with ヒント off: the window says what kekka.txt and the history hold, and
  // the 腕, 運 and 正解率 of a judge fed from the same game without a window.
  void aWholeGameAgreesWithTheFilesAndTheJudge() {
    QVERIFY(keepGames(History::defaultFolder(), {2000000000, 0, -50}));
    Rig rig;
    testing::LiveTrace trace(rig.window);
    QVERIFY(!rig.extras().hintWanted());
    BoxAnswerer boxes(QMessageBox::Ok);
    rig.playToTheFinalBonus();
    QVERIFY(rig.window.port().finalBonusWindow() != nullptr);
    QVERIFY(rig.result() == nullptr);  // not before the final bonus's window closes
    rig.driver().input(InputKind::FinalBonusClose);
    QTRY_VERIFY(rig.result() != nullptr && rig.result()->isVisible());
    ResultWindow& result = *rig.result();
    // The place is read once the game is in the history.
    QTRY_COMPARE(result.placeText(), QStringLiteral("4 ゲーム中 2 位"));

    QFile kekka(QStringLiteral("kekka.txt"));
    QVERIFY(kekka.open(QIODevice::ReadOnly));
    const RecordCheck record = checkRecord(kekka.readAll().toStdString());
    QVERIFY2(record.valid, record.reason.c_str());
    QCOMPARE(record.tag, 'B');
    const auto rows = History(History::defaultPath()).read().value_or(QVector<HistoryRow>{});
    QCOMPARE(rows.size(), 4);
    const HistoryRow& kept = rows.back();
    QCOMPARE(kept.total(), std::optional<qint64>(record.number));
    QCOMPARE(kept.recordWritten, std::optional<bool>(true));
    QCOMPARE(result.totalText(),
             QStringLiteral("得点 %1 ＋ 最終ボーナス %2 ＝ %3")
                 .arg(number(kept.score), number(kept.finalBonus), number(record.number)));
    QCOMPARE(result.headlineText(), QStringLiteral("合計 %1 点").arg(number(record.number)));
    QCOMPARE(result.recordText(), QStringLiteral("kekka.txt の記録 B %1（終了）").arg(number(record.number)));
    QVERIFY2(result.playsText().contains(QStringLiteral("プレイ %1 回（うちボーナスプレイ %2 回）")
                                             .arg(*kept.plays)
                                             .arg(*kept.bonusPlays)),
             qPrintable(result.playsText()));
    QVERIFY(result.playsText().endsWith(handName(*kept.bestHand)));

    GameSummary replayed;
    const auto judged = judgedWithoutWindow(rig.inputs, replayed);
    QVERIFY(judged.has_value());
    QCOMPARE(qint64{replayed.score}, *kept.score);  // the same game indeed
    const auto& mine = rig.extras().lastResult();
    QVERIFY(mine && mine->judged);
    QCOMPARE(mine->judged->plays, judged->plays);
    QCOMPARE(mine->judged->bestHolds, judged->bestHolds);
    QCOMPARE(mine->judged->points, judged->points);
    QCOMPARE(mine->judged->skill, judged->skill);
    QCOMPARE(mine->judged->luck, judged->luck);
    QVERIFY(judged->plays > 1 && judged->bestHolds < judged->plays);  // some holds were not the best
    QVERIFY(judged->skill < 0);
    QCOMPARE(result.judgedText(),
             QStringLiteral("腕 %1　運 %2　正解率 %3（%4 回中 %5 回）")
                 .arg(ayaboshi::signedPoints(judged->skill), ayaboshi::signedPoints(judged->luck),
                      QStringLiteral("%1%").arg(std::llround(100.0 * judged->accuracy())))
                 .arg(judged->plays)
                 .arg(judged->bestHolds));
    VERIFY_PLAYS_AGAIN(rig.extras(), SourceKind::Seeded, &trace);
  }

  // The same game's 腕 and 運 in plain words, from the same figures: the points are the best
  // holds' expectation plus 腕 plus 運.
  void judgementReadsAsASentence() {
    Rig rig;
    BoxAnswerer boxes(QMessageBox::Ok);
    playTheLastPlay(rig, 5000);
    QTRY_VERIFY(rig.result() != nullptr && rig.result()->isVisible());
    const auto& j = rig.extras().lastResult()->judged;
    QVERIFY(j && j->plays > 0);
    const QString reading = rig.result()->readingText();
    QVERIFY2(reading.contains(QStringLiteral("その差 %1 点が腕です").arg(ayaboshi::signedPoints(j->skill))) &&
                 reading.contains(QStringLiteral("実際の点は %1 点").arg(number(j->points))) &&
                 reading.contains(QStringLiteral("差 %1 点が運です").arg(ayaboshi::signedPoints(j->luck))),
             qPrintable(reading));
    QCOMPARE(static_cast<double>(j->points), j->bestExpectation + j->skill + j->luck);
  }

  void signedPoints_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("shown");
    QTest::newRow("loss") << -1234.54 << QStringLiteral("\u22121,234.5");
    QTest::newRow("gain") << 2345.56 << QStringLiteral("+2,345.6");
    QTest::newRow("none") << 0.0 << QStringLiteral("0.0");
    QTest::newRow("rounds to none") << -0.04 << QStringLiteral("0.0");
  }
  void signedPoints() {
    QFETCH(double, points);
    QFETCH(QString, shown);
    QCOMPARE(ayaboshi::signedPoints(points), shown);
  }

  // kekka.txt could not be written (its folder went): the window says so, beside the total.
  void aRecordNotWrittenIsSaidSo() {
    const QString folder = dir_->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir::setCurrent(folder));
    Rig rig;
    QVERIFY(QDir().rmdir(folder));
    BoxAnswerer boxes(QMessageBox::Ok);
    rig.playToTheFinalBonus();
    rig.driver().input(InputKind::FinalBonusClose);
    QTRY_VERIFY(rig.result() != nullptr && rig.result()->isVisible());
    QTRY_COMPARE(rig.result()->placeText(), QStringLiteral("はじめての記録です"));
    const auto rows = History(History::defaultPath()).read().value_or(QVector<HistoryRow>{});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].recordWritten, std::optional<bool>(false));
    QCOMPARE(
        rig.result()->recordText(),
        QStringLiteral("記録 B %1 は kekka.txt に書き込めませんでした（終了）").arg(number(rows[0].total())));
    QVERIFY(rig.result()->totalText().endsWith(number(rows[0].total())));
  }

  // The box that says kekka.txt could not be written gives the keys back to the final bonus's
  // window, which the game has shown meanwhile: the player's next Enter closes it, and deals
  // no new game.
  void keysAfterTheErrorBoxGoToTheFinalBonus() {
    const QString folder = dir_->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir::setCurrent(folder));
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QVERIFY(QDir().rmdir(folder));
    QStringList boxes;
    BoxAnswerer answerer(QMessageBox::Ok, [&](QMessageBox& box) { boxes << box.text(); });
    rig.playToTheFinalBonus();
    QVERIFY2(boxes.size() == 2 &&
                 boxes.back().startsWith(QStringLiteral("結果ファイルに記録を書き込めませんでした")),
             qPrintable(boxes.join(QLatin1Char('|'))));
    QPointer<FinalBonusWindow> bonus = rig.window.port().finalBonusWindow();
    QVERIFY(bonus != nullptr);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(bonus.data()));
    QTest::keyClick(QApplication::activeWindow(), Qt::Key_Return);
    QTRY_VERIFY(bonus == nullptr);
    QVERIFY(!rig.game().startLocked());  // no game dealt
  }

  // Stopped at the payout limit: kekka.txt holds an A record of the bonus play, not the
  // total; the window names that record and still sums the score and the final bonus.
  void aRecordAtThePayoutLimit() {
    Rig rig;
    BoxAnswerer boxes(QMessageBox::Ok);
    playTheLastPlay(rig, kPayoutLimit + 1000000, 5);  // clear of what one play can lose
    QTRY_VERIFY(rig.result() != nullptr && rig.result()->isVisible());
    QTRY_COMPARE(rig.result()->placeText(), QStringLiteral("はじめての記録です"));
    QFile kekka(QStringLiteral("kekka.txt"));
    QVERIFY(kekka.open(QIODevice::ReadOnly));
    const RecordCheck record = checkRecord(kekka.readAll().toStdString());
    QVERIFY2(record.valid, record.reason.c_str());
    QCOMPARE(record.tag, 'A');
    QCOMPARE(rig.result()->recordText(),
             QStringLiteral("kekka.txt の記録 A %1（打ち止め）").arg(number(record.number)));
    const auto rows = History(History::defaultPath()).read().value_or(QVector<HistoryRow>{});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rig.result()->headlineText(), QStringLiteral("合計 %1 点").arg(number(rows[0].total())));
  }

  // No place without the history: the line says why instead.
  void noPlaceWithoutTheHistory_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("said");
    QTest::newRow("data folder is a file")
        << "file" << QStringLiteral("成績を読めないので、順位は出せません");
    QTest::newRow("history of a newer game")
        << "newer" << QStringLiteral("成績のファイルが新しい版のものなので、順位は出せません");
  }
  void noPlaceWithoutTheHistory() {
    QFETCH(QString, damage);
    QFETCH(QString, said);
    const QString data = dir_->filePath(QStringLiteral("data"));
    if (damage == QLatin1String("file")) {
      QVERIFY(QDir(data).removeRecursively());
      QFile file(data);
      QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
      {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(History::defaultPath());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 99")));
      }
      QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    }
    Rig rig;
    BoxAnswerer boxes(QMessageBox::Ok);
    rig.playToTheFinalBonus();
    rig.driver().input(InputKind::FinalBonusClose);
    QTRY_VERIFY(rig.result() != nullptr && rig.result()->isVisible());
    QTRY_COMPARE(rig.result()->placeText(), said);
    QVERIFY(!rig.result()->totalText().isEmpty());
  }

  // Every road that closes the final bonus's window opens ゲーム結果 with the keys; every key
  // that closes it gives them back to the main window, where S starts the next game.
  void keysOpenAndClose_data() {
    QTest::addColumn<QString>("bonusClose");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("閉じる, then Enter") << "button" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter, then keypad Enter") << "Return" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Esc, then Esc") << "Escape" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("close box, then Ctrl+W") << "box" << int(Qt::Key_W) << int(Qt::ControlModifier);
  }
  void keysOpenAndClose() {
    QFETCH(QString, bonusClose);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Rig rig;
    testing::LiveTrace trace(rig.window);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    BoxAnswerer boxes(QMessageBox::Ok);
    rig.playToTheFinalBonus();
    QPointer<FinalBonusWindow> bonus = rig.window.port().finalBonusWindow();
    QVERIFY(QTest::qWaitForWindowActive(bonus));
    if (bonusClose == QLatin1String("button")) {
      QTest::mouseClick(bonus->widget(Widget::FinalBonusClose), Qt::LeftButton);
    } else if (bonusClose == QLatin1String("box")) {
      bonus->close();
    } else {
      QTest::keyClick(bonus, bonusClose == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
    }
    QTRY_VERIFY(bonus == nullptr);
    QTRY_VERIFY(rig.result() != nullptr && rig.result()->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(rig.result()));
    QCOMPARE(rig.result()->windowTitle(), QStringLiteral("ゲーム結果"));
    QCOMPARE(rig.result()->parentWidget(), &rig.window);
    QVERIFY(!rig.result()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QTest::keyClick(rig.result(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!rig.result()->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&rig.window));
    for (int i = 0; i < 300 && !rig.enabled(Widget::StartButton); ++i) rig.pass(100);
    QTest::keyClick(&rig.window, Qt::Key_S);
    QVERIFY(rig.game().startLocked());
    // The next game, which the window's close began, plays again as well.
    rig.playToTheFinalBonus();
    VERIFY_PLAYS_AGAIN(rig.extras(), SourceKind::Seeded, &trace);
  }

  // 「次のゲーム」, by its key or its button: ゲーム結果 goes and the next game is dealt, as START
  // deals it. Enter and Esc only close it (above).
  void nextGameDealsTheNextGame_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("S") << true;
    QTest::newRow("button") << false;
  }
  void nextGameDealsTheNextGame() {
    QFETCH(bool, byKey);
    Rig rig;
    BoxAnswerer boxes(QMessageBox::Ok);
    playTheLastPlay(rig, 5000);
    QTRY_VERIFY(rig.result() != nullptr && rig.result() == QApplication::activeWindow());
    for (int i = 0; i < 300 && !rig.enabled(Widget::StartButton); ++i) rig.pass(100);
    QVERIFY(!rig.game().startLocked());
    if (byKey) {
      QTest::keyClick(rig.result(), Qt::Key_S);
    } else {
      rig.result()->findChild<QPushButton*>(QStringLiteral("resultNext"))->click();
    }
    QTRY_VERIFY(!rig.result()->isVisible());
    QVERIFY(rig.game().startLocked());  // dealt
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&rig.window));
  }

  // F2 and F1 work from ゲーム結果 as from the main window, and so do its buttons.
  void itOpensStatsAndRules() {
    Rig rig;
    BoxAnswerer boxes(QMessageBox::Ok);
    playTheLastPlay(rig, 5000);
    QTRY_VERIFY(rig.result() != nullptr && rig.result() == QApplication::activeWindow());
    QTest::keyClick(rig.result(), Qt::Key_F2);
    QTRY_VERIFY(rig.extras().statsWindow() != nullptr && rig.extras().statsWindow()->isVisible());
    rig.result()->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(rig.result()));
    QTest::keyClick(rig.result(), Qt::Key_F1);
    QTRY_VERIFY(rig.extras().rulesWindow() != nullptr && rig.extras().rulesWindow()->isVisible());
    rig.extras().statsWindow()->close();
    rig.extras().rulesWindow()->close();
    for (const char* button : {"resultStats", "resultRules"})
      rig.result()->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    QVERIFY(rig.extras().statsWindow()->isVisible());
    QVERIFY(rig.extras().rulesWindow()->isVisible());
    QVERIFY(rig.result()->isVisible());
  }

  // A START with the final bonus's window still open takes it away at the deal: ゲーム結果
  // comes for the game that ended, asking not to take the keys, and the play goes on. (Here
  // every window shown takes the keys; the window-manager test sees the keys stay.)
  void comesWithoutTheKeysDuringAPlay() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    BoxAnswerer boxes(QMessageBox::Ok);
    rig.playToTheFinalBonus();
    QVERIFY(rig.window.port().finalBonusWindow() != nullptr);
    for (int i = 0; i < 300 && !rig.enabled(Widget::StartButton); ++i) rig.pass(100);
    QVERIFY(rig.input(-2));
    rig.pass(1500);  // the deal takes the final bonus's window away
    QVERIFY(rig.window.port().finalBonusWindow() == nullptr);
    QTRY_VERIFY(rig.result() != nullptr && rig.result()->isVisible());
    QVERIFY(rig.result()->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(rig.result()->totalText().endsWith(number(rig.extras().lastResult()->game.record.value)));
    QVERIFY(rig.input(-1));  // the play goes on
  }

  // Turned off from the right-click menu, it stays away, and stays off at the next start.
  void turnedOffStaysAway() {
    {
      Rig rig;
      QVERIFY(rig.extras().resultWanted());
      rig.extras().contextMenu();
      QVERIFY(rig.extras().resultAction()->isCheckable());
      QVERIFY(rig.extras().resultAction()->isChecked());
      rig.extras().resultAction()->trigger();
      QVERIFY(!rig.extras().resultAction()->isChecked());
      BoxAnswerer boxes(QMessageBox::Ok);
      rig.playToTheFinalBonus();
      rig.driver().input(InputKind::FinalBonusClose);
      QTest::qWait(50);
      QVERIFY(rig.result() == nullptr);
      QVERIFY(rig.extras().lastResult().has_value());  // judged all the same
    }
    Rig next;
    QVERIFY(!next.extras().resultWanted());
    QCOMPARE(SettingsFile().boolValue(QStringLiteral("result"), QStringLiteral("shown")),
             std::optional<bool>(false));
    next.extras().resultAction()->trigger();
    QVERIFY(next.extras().resultWanted());
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(ResultTest)
#include "ui_result_test.moc"
