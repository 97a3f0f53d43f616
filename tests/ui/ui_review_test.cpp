// 振り返り after a whole game played on a hand-moved clock: R in ゲーム結果 opens it, the
// review comes from another thread and agrees with the judge that watched the game, the
// arrows, Home and End step through the plays, 損をしたプレイだけ keeps the costly plays only,
// each play's hold table is best first with the choice marked, recordings that do not give
// their game say so in the window, 成績's Enter asks for the game of its row, 遊び方 tells the
// threshold, and the window shows its words whole on a small screen and at 200 %.
#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "box_answerer.h"
#include "extra_windows.h"
#include "hand_clock_rig.h"
#include "placement.h"
#include "review_window.h"
#include "rules_window.h"
#include "settings_file.h"
#include "stats_window.h"
#include "texts.h"
#include "watch_window.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

constexpr int kReviewWaitMs = 60000;

struct Rig : ShownRig {
  // The game's own kind of source: its games play again from their recordings.
  Rig() : ShownRig(RandomSource::reseeding(3)) {}
  ExtraWindows& extras() { return *window.findChild<ExtraWindows*>(); }
  bool enabled(Widget w) const { return window.widget(w)->isEnabled(); }

  // A whole game to its final bonus, closed. Holds vary from play to play, so that some are
  // not the best and some cost more than the threshold.
  void playAWholeGame() {
    BoxAnswerer boxes(QMessageBox::Ok);
    int plays = 0;
    for (int i = 0; i < 20000 && window.port().finalBonusWindow() == nullptr; ++i) {
      if (enabled(Widget::StartButton) && !game().startLocked()) driver().input(InputKind::Start);
      if (enabled(Widget::ChangeButton)) {
        if (plays % 3 != 0) driver().input(cardInput(plays % 3));
        if (plays % 4 == 1) driver().input(cardInput(0));
        driver().input(InputKind::Change);
        ++plays;
      }
      pass(50);
    }
    for (int i = 0; i < 400 && game().scheduler().enabled(TimerId::FinalBonusRevealTimer); ++i) pass(100);
    driver().input(InputKind::FinalBonusClose);
  }
  std::vector<GameRecording> games() {
    std::vector<GameRecording> out;
    for (const SessionGame& g : extras().sessionKept()) out.push_back(g.recording);
    return out;
  }
};

// What of the window's words does not show whole: a label or button narrower or lower than
// its text needs, a cell of the hold table narrower than its text.
QString clipped(const ReviewWindow& review) {
  for (const QLabel* label : review.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&review) || label->text().isEmpty()) continue;
    const QSize need =
        label->wordWrap() ? QSize(1, label->heightForWidth(label->width())) : label->sizeHint();
    if (label->width() < need.width() || label->height() < need.height())
      return QStringLiteral("%1 %2×%3 of %4×%5, window %6×%7: %8")
          .arg(label->objectName())
          .arg(label->width())
          .arg(label->height())
          .arg(need.width())
          .arg(need.height())
          .arg(review.width())
          .arg(review.height())
          .arg(label->text());
  }
  for (const QAbstractButton* button : review.findChildren<QAbstractButton*>()) {
    if (button->isVisibleTo(&review) && button->width() < button->sizeHint().width()) return button->text();
  }
  const QTableWidget* table = review.holdsTable();
  if (table->isVisibleTo(&review)) {
    for (int row = 0; row < table->rowCount(); ++row) {
      for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* item = table->item(row, column);
        if (item == nullptr) continue;
        const QFontMetrics metrics(item->font());
        if (metrics.horizontalAdvance(item->text()) + 6 > table->columnWidth(column) ||
            metrics.height() > table->rowHeight(row))
          return item->text();
      }
    }
    if (table->horizontalScrollBar()->maximum() > 0 || table->verticalScrollBar()->maximum() > 0)
      return QStringLiteral("the hold table scrolls");
  }
  return {};
}

}  // namespace

class ReviewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    setUpApplication();
    QVERIFY(dir_.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    QVERIFY(QDir::setCurrent(dir_.path()));
    // Not a first start: the tip would take the keys where every window shown takes them.
    QVERIFY(SettingsFile().setBoolValue(QStringLiteral("tip"), QStringLiteral("seen"), true));
    rig_ = std::make_unique<Rig>();
    rig_->playAWholeGame();
    QTRY_VERIFY(rig_->extras().resultWindow() != nullptr && rig_->extras().resultWindow()->isVisible());
    games_ = rig_->games();
  }

  // R in ゲーム結果: the review of the game just played, as the judge beside it saw it, its
  // plays stepped through by the arrows, Home and End and the buttons.
  void opensFromTheResultAndSteps() {
    Rig& rig = *rig_;
    ResultWindow* result = rig.extras().resultWindow();
    result->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(result));
    QTest::keyClick(result, Qt::Key_R);
    ReviewWindow* review = rig.extras().reviewWindow();
    QVERIFY(review != nullptr && review->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!review->loading(), kReviewWaitMs);
    QVERIFY2(review->review().has_value(), qPrintable(review->statusText()));
    const GameReview& r = *review->review();
    const GameJudgement& seen = *rig.extras().lastResult()->judged;
    QCOMPARE(r.judged.plays, seen.plays);
    QCOMPARE(r.judged.bestHolds, seen.bestHolds);
    QCOMPARE(r.judged.points, seen.points);
    QCOMPARE(r.judged.skill, seen.skill);
    QCOMPARE(static_cast<int>(r.plays.size()), seen.plays);
    QVERIFY(review->summaryText().contains(
        QStringLiteral("腕 %1　運 %2").arg(signedPoints(seen.skill), signedPoints(seen.luck))));
    QVERIFY(review->summaryText().contains(QStringLiteral("損をしたプレイ %1 回").arg(r.costlyPlays())));

    const int n = static_cast<int>(r.plays.size());
    QVERIFY(n > 2);
    const auto at = [n](int play) { return QStringLiteral("%1 / %2 プレイ").arg(play).arg(n); };
    QVERIFY(QTest::qWaitForWindowActive(review));
    QCOMPARE(review->positionText(), at(1));
    // A dialog whose description is read as it opens: the game's figures and the play shown.
    QCOMPARE(QAccessible::queryAccessibleInterface(review)->role(), QAccessible::Dialog);
    QVERIFY(review->accessibleDescription().contains(review->playWords()));
    QTest::keyClick(review, Qt::Key_Right);
    QTest::keyClick(review, Qt::Key_Right);
    QCOMPARE(review->positionText(), at(3));
    QTest::keyClick(review, Qt::Key_Left);
    QCOMPARE(review->positionText(), at(2));
    QTest::keyClick(review, Qt::Key_End);
    QCOMPARE(review->positionText(), at(n));
    QTest::keyClick(review, Qt::Key_Right);  // no further than the last
    QCOMPARE(review->positionText(), at(n));
    QVERIFY(!review->findChild<QPushButton*>(QStringLiteral("reviewNext"))->isEnabled());
    review->findChild<QPushButton*>(QStringLiteral("reviewPrevious"))->click();
    QCOMPARE(review->positionText(), at(n - 1));
    QTest::keyClick(review, Qt::Key_Home);
    QCOMPARE(review->positionText(), at(1));

    // Esc closes it, and the game goes on: START deals the next game.
    QTest::keyClick(review, Qt::Key_Escape);
    QVERIFY(!review->isVisible());
  }

  // Every play's table: the eight holds best first, the chosen one marked with what it cost.
  // Only the costly plays with the box ticked, each costing at least the threshold.
  void holdTablesAndTheCostlyPlays() {
    ReviewWindow review(&rig_->window);
    review.showGame(games_, QStringLiteral("test"));
    QTRY_VERIFY_WITH_TIMEOUT(!review.loading(), kReviewWaitMs);
    QVERIFY(review.review().has_value());
    const GameReview& r = *review.review();
    QCOMPARE(review.shownPlays(), static_cast<int>(r.plays.size()));
    int costly = 0;
    bool sawBest = false, sawCostly = false;
    for (int i = 0; i < review.shownPlays(); ++i, review.step(1)) {
      const PlayReview& p = r.plays[static_cast<std::size_t>(review.playIndex())];
      QCOMPARE(review.playIndex(), i);
      costly += p.cost >= costlyFrom(p.bestExpectation()) ? 1 : 0;
      const QTableWidget& table = *review.holdsTable();
      QStringList values, marks;
      for (int row = 0; row < 8; ++row) {
        values << table.item(row, 1)->text();
        marks << table.item(row, 2)->text();
      }
      const double best = *std::max_element(p.expected.begin(), p.expected.end());
      QCOMPARE(values.front(), expectedPoints(best) + QStringLiteral(" 点"));
      QVERIFY(marks.front().contains(QStringLiteral("最善")));
      const auto chosenAt = std::find_if(marks.begin(), marks.end(), [](const QString& m) {
        return m.startsWith(QStringLiteral("選んだ"));
      });
      const int chosen = static_cast<int>(chosenAt - marks.begin());
      QVERIFY2(chosen < marks.size(), qPrintable(marks.join(',')));
      QCOMPARE(values[chosen], expectedPoints(best - p.cost) + QStringLiteral(" 点"));
      if (p.cost == 0.0) {
        sawBest = true;
        QVERIFY(marks[chosen].contains(QStringLiteral("最善")));
        QVERIFY(review.costText().startsWith(QStringLiteral("損 0 点")));
      } else if (p.costly()) {
        sawCostly = true;
        QVERIFY(review.costText().startsWith(QStringLiteral("損 %1 点").arg(expectedPoints(p.cost))));
      }
    }
    QVERIFY(sawBest && sawCostly);
    QCOMPARE(costly, r.costlyPlays());

    review.costlyOnly()->setChecked(true);
    QCOMPARE(review.shownPlays(), costly);
    review.toFirst();
    int last = -1;
    for (int i = 0; i < review.shownPlays(); ++i, review.step(1)) {
      QVERIFY(review.playIndex() > last);
      last = review.playIndex();
      const PlayReview& shown = r.plays[static_cast<std::size_t>(last)];
      QVERIFY(shown.cost >= costlyFrom(shown.bestExpectation()));
    }
  }

  // Recordings that do not give their game, and kept games that cannot be read, are told
  // plainly in the window; no play shows.
  void problemsAreSaid_data() {
    QTest::addColumn<int>("fault");  // -1: the random state, else a ReplayProblem
    QTest::addColumn<QString>("words");
    QTest::newRow("wrong random state") << -1 << QStringLiteral("そのとおりに遊び直せなかった");
    QTest::newRow("no replay") << int(ReplayProblem::NoReplay) << QStringLiteral("リプレイなし");
    QTest::newRow("damaged") << int(ReplayProblem::Damaged) << QStringLiteral("壊れて");
    QTest::newRow("newer") << int(ReplayProblem::NewerFormat) << QStringLiteral("新しい版");
    QTest::newRow("earlier game missing")
        << int(ReplayProblem::EarlierGameMissing) << QStringLiteral("そろっていない");
  }
  void problemsAreSaid() {
    QFETCH(int, fault);
    QFETCH(QString, words);
    ReviewWindow review(&rig_->window);
    review.show();
    if (fault < 0) {
      std::vector<GameRecording> games = games_;
      QVERIFY(!games.empty());
      games.front().randomState ^= 1;
      review.showGame(games, QStringLiteral("test"));
      QTRY_VERIFY_WITH_TIMEOUT(!review.loading(), kReviewWaitMs);
    } else {
      review.showGame(games_, QStringLiteral("test"));
      review.showProblem(static_cast<ReplayProblem>(fault));  // the review asked for first never shows
      QTest::qWait(200);
    }
    QVERIFY(!review.review().has_value());
    QVERIFY2(review.statusText().contains(words), qPrintable(review.statusText()));
    QVERIFY(!review.findChild<QWidget*>(QStringLiteral("reviewDealt0"))->isVisible());
    QVERIFY(review.accessibleDescription().contains(words));
  }

  // Enter on a row of 成績's table asks for that game's 振り返り.
  void statsAsksForTheRowsGame() {
    Rig& rig = *rig_;
    rig.extras().showStats();
    StatsWindow* stats = rig.extras().statsWindow();
    QTRY_VERIFY(stats->model()->rowCount() > 0 && stats->model()->gameAt(0) != nullptr);
    QSignalSpy asked(stats, &StatsWindow::reviewWanted);
    QVERIFY(QTest::qWaitForWindowActive(stats));
    stats->table()->setFocus();
    stats->table()->setCurrentIndex(stats->model()->index(0, 0));
    QTest::keyClick(stats->table(), Qt::Key_Return);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().front().toLongLong(), stats->model()->gameAt(0)->id);
    QVERIFY(asked.front().front().toLongLong() > 0);
    // The game read back from the history with its recordings is the game just played.
    ReviewWindow* review = rig.extras().reviewWindow();
    QVERIFY(review != nullptr && review->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!review->loading(), kReviewWaitMs);
    QVERIFY2(review->review().has_value(), qPrintable(review->statusText()));
    QCOMPARE(review->review()->summary.total(), rig.extras().lastResult()->game.total());
    QCOMPARE(review->review()->judged.skill, rig.extras().lastResult()->judged->skill);
    stats->close();
  }

  // The game reviewed goes to 再生 (W) and to a file that ayaboshi-sim replays; a file that
  // cannot be written is said so, and the file there before is kept.
  void watchesAndWritesTheGame() {
    Rig& rig = *rig_;
    rig.extras().showReview();
    ReviewWindow* review = rig.extras().reviewWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!review->loading(), kReviewWaitMs);
    QVERIFY(review->review().has_value());

    const QString path = dir_.filePath(QStringLiteral("replay.txt"));
    QString problem;
    QVERIFY2(review->writeReplay(path, &problem), qPrintable(problem));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll().toStdString(), recordingScript(games_));
    QVERIFY(!review->writeReplay(dir_.path(), &problem));
    QVERIFY(problem.contains(QStringLiteral("書き出せませんでした")));

    QVERIFY(QTest::qWaitForWindowActive(review));
    QTest::keyClick(review, Qt::Key_W);
    QVERIFY(rig.extras().watchWindow() != nullptr);
    QTRY_VERIFY(rig.extras().watchWindow()->isVisible());
    rig.extras().watchWindow()->close();
  }

  // 遊び方 tells the threshold the window uses.
  void rulesTellTheThreshold() {
    RulesWindow rules(&rig_->window);
    QVERIFY(rules.browser()->toPlainText().contains(
        QStringLiteral("最善の期待値の 1 % 以上、かつ 1 点以上損をしたプレイ")));
  }

  // On the screen whole, every word whole, at every play (the suite runs again on a
  // 1024×600 screen and at 200 %).
  void fitsTheScreen() {
    ReviewWindow review(&rig_->window);
    review.showGame(games_, QStringLiteral("2026-12-31 23:59 のゲーム"));
    keepOnOwnersScreen(review, rig_->window);
    review.show();
    QTRY_VERIFY_WITH_TIMEOUT(!review.loading(), kReviewWaitMs);
    keepOnOwnersScreen(review, rig_->window);
    QVERIFY(QTest::qWaitForWindowExposed(&review));
    const QRect area = review.screen()->availableGeometry();
    for (int i = 0; i < review.shownPlays(); ++i, review.step(1)) {
      // Laid out again once the play's words are in.
      QTRY_VERIFY2(clipped(review).isEmpty(),
                   qPrintable(QStringLiteral("play %1: %2").arg(i + 1).arg(clipped(review))));
      QVERIFY2(area.contains(review.frameGeometry()),
               qPrintable(QDebug::toString(review.frameGeometry()) + QDebug::toString(area)));
    }
  }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<Rig> rig_;
  std::vector<GameRecording> games_;
};

QTEST_MAIN(ReviewTest)
#include "ui_review_test.moc"
