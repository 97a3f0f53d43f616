// ミスから学ぶ after a whole game played on a hand-moved clock: the costly plays come worst
// first or in play order, the answer stays hidden until the player confirms, a best hold is
// found and a wrong one is not, もう一度 does not make a first try good, the end counts the
// first tries, a game without a costly play offers nothing, and L opens it from ゲーム結果 and
// 振り返り, and 成績's button with the newest games of the history, without changing the history or
// kekka.txt.
#include <QAccessible>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "box_answerer.h"
#include "extra_windows.h"
#include "hand_clock_rig.h"
#include "learn_window.h"
#include "odds.h"
#include "review_window.h"
#include "settings_file.h"
#include "texts.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

constexpr int kReviewWaitMs = 60000;

struct Rig : ShownRig {
  // The game's own kind of source: its games play again from their recordings.
  Rig() : ShownRig(RandomSource::reseeding(3)) {}
  ExtraWindows& extras() { return *window.findChild<ExtraWindows*>(); }
  bool enabled(Widget w) const { return window.widget(w)->isEnabled(); }

  // A whole game to its final bonus, closed, with holds that vary from play to play: some
  // cost more than the threshold.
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

int maskOf(const std::array<bool, 3>& holds) {
  return (holds[0] ? 1 : 0) | (holds[1] ? 2 : 0) | (holds[2] ? 4 : 0);
}

// A hold that is not a best hold of `play`, of as many cards as can be.
int wrongMask(const PlayReview& play) {
  for (const int mask : {7, 3, 5, 6, 1, 2, 4, 0}) {
    if (!noBetter(play.bestExpectation(), play.expected[static_cast<std::size_t>(mask)])) return mask;
  }
  return -1;
}

// Holds `mask` by the keys 1, 2, 3, or by clicking the cards.
void hold(LearnWindow& learn, int mask, bool byKeys) {
  for (int slot = 0; slot < 3; ++slot) {
    if ((mask & (1 << slot)) == 0) continue;
    if (byKeys)
      QTest::keyClick(&learn, static_cast<Qt::Key>(Qt::Key_1 + slot));
    else
      QTest::mouseClick(learn.card(slot), Qt::LeftButton, {}, QPoint(8, 8));
  }
}

// The bytes of kekka.txt and of every file of the history, by path.
QMap<QString, QByteArray> keptFiles(const QString& root) {
  QMap<QString, QByteArray> out;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // SQLite marks its readers in the -shm file: not what the history holds.
    if (path.endsWith(QStringLiteral("-shm"))) continue;
    if (!path.endsWith(QStringLiteral("kekka.txt")) && !path.contains(QStringLiteral("/data/"))) continue;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) out.insert(path, file.readAll());
  }
  return out;
}

}  // namespace

class LearnTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    setUpApplication();
    QVERIFY(dir_.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    QVERIFY(QDir::setCurrent(dir_.path()));
    QVERIFY(SettingsFile().setBoolValue(QStringLiteral("tip"), QStringLiteral("seen"), true));
    rig_ = std::make_unique<Rig>();
    rig_->playAWholeGame();
    QTRY_VERIFY(rig_->extras().resultWindow() != nullptr && rig_->extras().resultWindow()->isVisible());
    // Its own windows take the keys from here.
    rig_->extras().resultWindow()->close();
    auto review = reviewGame(rig_->games());
    QVERIFY(review.has_value());
    review_ = *review;
    for (const PlayReview& p : review_.plays) {
      if (p.costly()) costly_.push_back(p);
    }
    QVERIFY2(costly_.size() >= 3, "the game needs a few costly plays");
  }

  // Worst first by cost, or as played; the same plays either way, the choice O or the box.
  void ordersThePlays() {
    LearnWindow learn(&rig_->window);
    learn.showGame(review_, QStringLiteral("test"));
    QVERIFY(learn.worstFirst());
    QCOMPARE(learn.playCount(), static_cast<int>(costly_.size()));
    for (const bool worstFirst : {true, false}) {
      learn.setWorstFirst(worstFirst);
      QCOMPARE(learn.worstFirstBox()->isChecked(), worstFirst);
      std::vector<const PlayReview*> seen;
      for (int i = 0; i < learn.playCount(); ++i) {
        QCOMPARE(learn.counterText(), QStringLiteral("%1 / %2").arg(i + 1).arg(learn.playCount()));
        seen.push_back(learn.play());
        learn.confirm();
        learn.next();
      }
      QVERIFY(learn.finished());
      for (std::size_t i = 1; i < seen.size(); ++i) {
        if (worstFirst)
          QVERIFY(seen[i - 1]->cost >= seen[i]->cost);
        else
          QVERIFY(seen[i - 1]->number < seen[i]->number);
      }
      std::vector<int> numbers;
      for (const PlayReview* p : seen) numbers.push_back(p->number);
      std::sort(numbers.begin(), numbers.end());
      for (std::size_t i = 0; i < numbers.size(); ++i) QCOMPARE(numbers[i], costly_[i].number);
    }
  }

  // The best holds are found; a wrong hold is not, and found after もう一度 it still is not a
  // first try. The answer shows only once confirmed, every hold best first with the marks,
  // and the end tells the first tries.
  void findsAndCountsFirstTries() {
    LearnWindow learn(&rig_->window);
    learn.showGame(review_, QStringLiteral("test"));
    learn.show();
    learn.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&learn));
    QCOMPARE(QAccessible::queryAccessibleInterface(&learn)->role(), QAccessible::Dialog);
    const int n = learn.playCount();
    for (int i = 0; i < n; ++i) {
      const PlayReview& p = *learn.play();
      // The cards as dealt, named by place and face; no answer in sight or in words.
      QVERIFY(!learn.answered());
      QVERIFY(!learn.holdsTable()->isVisible());
      QVERIFY(learn.answerText().isEmpty());
      QVERIFY(learn.card(0)->accessibleName().startsWith(QStringLiteral("左 ")));
      QVERIFY(!learn.accessibleDescription().contains(QStringLiteral("最善")));

      // The first play wrong (by the mouse), then もう一度 and the best; the others best (by keys).
      const bool wrongFirst = i == 0;
      const int bestMask = maskOf(p.bestHolds);
      const int mask = wrongFirst ? wrongMask(p) : bestMask;
      QVERIFY(mask >= 0);
      hold(learn, mask, !wrongFirst);
      QCOMPARE(maskOf(learn.choice()), mask);
      for (int slot = 0; slot < 3; ++slot) QCOMPARE(learn.card(slot)->isChecked(), (mask & (1 << slot)) != 0);
      if (wrongFirst)
        learn.findChild<QPushButton*>(QStringLiteral("learnConfirm"))->click();
      else
        QTest::keyClick(&learn, Qt::Key_Return);
      QVERIFY(learn.answered());
      QCOMPARE(learn.found(), !wrongFirst);
      QCOMPARE(learn.found(), LearnWindow::bestHold(p, learn.choice()));
      QVERIFY(learn.answerText().startsWith(wrongFirst ? QStringLiteral("残念") : QStringLiteral("正解")));
      QVERIFY(learn.accessibleDescription().contains(learn.answerText()));
      // Every hold best first: the best marked on top, the game's choice and this one marked.
      const QTableWidget& table = *learn.holdsTable();
      QVERIFY(table.item(0, 2)->text().contains(QStringLiteral("最善")));
      QCOMPARE(table.item(0, 1)->text(), expectedPoints(p.bestExpectation()) + QStringLiteral(" 点"));
      int gameRows = 0, nowRows = 0;
      for (int row = 0; row < 8; ++row) {
        gameRows += table.item(row, 2)->text().contains(QStringLiteral("ゲームで選んだ")) ? 1 : 0;
        nowRows += table.item(row, 2)->text().contains(QStringLiteral("今回選んだ")) ? 1 : 0;
      }
      QVERIFY(gameRows == 1 && nowRows == 1);
      if (wrongFirst) {
        QTest::keyClick(&learn, Qt::Key_A);  // もう一度: choosing again, the answer hidden
        QVERIFY(!learn.answered() && learn.answerText().isEmpty());
        QCOMPARE(maskOf(learn.choice()), 0);
        hold(learn, bestMask, true);
        QTest::keyClick(&learn, Qt::Key_C);
        QVERIFY(learn.found());
      }
      QTest::keyClick(&learn, Qt::Key_N);
    }
    QVERIFY(learn.finished());
    QCOMPARE(learn.foundFirst(), n - 1);
    QVERIFY2(
        learn.statusText().contains(QStringLiteral("最初の一回で見つけたのは %1 / %2").arg(n - 1).arg(n)),
        qPrintable(learn.statusText()));
  }

  // Without a costly play there is nothing to choose: the window says so, ゲーム結果's button
  // is off, and the keys do nothing.
  void aGameWithoutCostlyPlays() {
    GameReview clean = review_;
    for (PlayReview& p : clean.plays) {
      p.cost = 0.0;
      p.holds = p.bestHolds;
    }
    LearnWindow learn(&rig_->window);
    learn.showGame(clean, QStringLiteral("test"));
    QCOMPARE(learn.playCount(), 0);
    QVERIFY(learn.play() == nullptr);
    QCOMPARE(learn.statusText(), LearnWindow::nothingText());
    QVERIFY(!learn.findChild<QPushButton*>(QStringLiteral("learnConfirm"))->isEnabled());
    learn.toggle(0);
    learn.confirm();
    QVERIFY(!learn.answered());

    ResultWindow result(&rig_->window);
    GameResult game = *rig_->extras().lastResult();
    QVERIFY(game.judged.has_value());
    auto* button = result.findChild<QPushButton*>(QStringLiteral("resultLearn"));
    result.setResult(game);
    QCOMPARE(button->isEnabled(), game.judged->bestHolds < game.judged->plays);
    game.judged->bestHolds = game.judged->plays;
    result.setResult(game);
    QVERIFY(!button->isEnabled());
  }

  // L in ゲーム結果 and in 振り返り: the last game's costly plays; 成績's button: the newest
  // games' costliest; the history and kekka.txt stay as they were, byte for byte.
  void opensFromTheResultAndTheReview() {
    Rig& rig = *rig_;
    QTRY_VERIFY(QFile::exists(QStringLiteral("kekka.txt")));
    QTest::qWait(500);  // the history's thread has written the game
    const auto before = keptFiles(dir_.path());
    QVERIFY(before.contains(dir_.filePath(QStringLiteral("kekka.txt"))));

    ResultWindow* result = rig.extras().resultWindow();
    result->show();
    result->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(result));
    QTest::keyClick(result, Qt::Key_L);
    LearnWindow* learn = rig.extras().learnWindow();
    QVERIFY(learn != nullptr && learn->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!learn->loading(), kReviewWaitMs);
    QCOMPARE(learn->playCount(), static_cast<int>(costly_.size()));
    QVERIFY(QTest::qWaitForWindowActive(learn));
    QTest::keyClick(learn, Qt::Key_Return);
    QVERIFY(learn->answered());
    learn->close();

    rig.extras().showReview();
    ReviewWindow* review = rig.extras().reviewWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!review->loading(), kReviewWaitMs);
    QVERIFY(QTest::qWaitForWindowActive(review));
    QTest::keyClick(review, Qt::Key_L);
    QTRY_VERIFY(learn->isVisible());
    QCOMPARE(learn->playCount(), static_cast<int>(costly_.size()));
    QVERIFY(!learn->answered());
    learn->close();
    review->close();

    // 成績's button: the costliest plays of the newest games kept whole, read back from the
    // history: here the one game played.
    rig.extras().showStats();
    rig.extras().statsWindow()->findChild<QPushButton*>(QStringLiteral("statsLearn"))->click();
    QTRY_VERIFY(learn->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!learn->loading(), kReviewWaitMs);
    QVERIFY2(learn->play() != nullptr, qPrintable(learn->statusText()));
    QVERIFY(learn->windowTitle().contains(QStringLiteral("最近の 20 ゲーム")));
    QCOMPARE(learn->playCount(), std::min(20, static_cast<int>(costly_.size())));
    QCOMPARE(learn->play()->cost,
             std::max_element(costly_.begin(), costly_.end(), [](const auto& a, const auto& b) {
               return a.cost < b.cost;
             })->cost);
    learn->close();
    rig.extras().statsWindow()->close();

    QTest::qWait(500);
    QCOMPARE(keptFiles(dir_.path()), before);
  }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<Rig> rig_;
  GameReview review_;
  std::vector<PlayReview> costly_;
};

QTEST_MAIN(LearnTest)
#include "ui_learn_test.moc"
