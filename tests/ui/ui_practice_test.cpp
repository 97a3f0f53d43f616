// 練習 on a hand-moved clock: a Change whose holds give up a costly share of the expectation
// waits on a note beside the table; Esc takes it back with the holds as they were and the
// play still waiting, Enter lets it through. Game time stands still while the note is open,
// so the game plays again exactly from its recordings. A cheap Change, or any Change with
// 練習 off, goes through at once. The setting is remembered, and the game lands in the
// history marked 練習, in the CSV's last column and in ゲーム結果.
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "box_answerer.h"
#include "csv.h"
#include "extra_windows.h"
#include "hand_clock_rig.h"
#include "history.h"
#include "history_table_model.h"
#include "replay_check.h"
#include "review.h"
#include "settings_file.h"
#include "stats_window.h"
#include "texts.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

struct Rig : ShownRig {
  explicit Rig(uint64_t seed) : ShownRig(RandomSource::reseeding(seed)) {}
  bool enabled(Widget w) const { return window.widget(w)->isEnabled(); }
  std::array<bool, 3> holds() {
    const GameState& s = game().state();
    return {s.holdMarks[0] != 0, s.holdMarks[1] != 0, s.holdMarks[2] != 0};
  }
  // The holds of `mask` (left card the lowest bit), by the cards' inputs; a card the game
  // does not let go stays held.
  void hold(int mask) {
    for (int slot = 0; slot < 3; ++slot) {
      if (holds()[static_cast<std::size_t>(slot)] != ((mask >> slot & 1) != 0))
        driver().input(cardInput(slot));
    }
  }
  // What the holds now give up, and the least a costly one gives up.
  std::pair<double, double> costOfHolds() {
    const PlayJudgement j = judgePlay(game().state(), holds());
    return {-j.skill(), costlyFrom(j.bestExpectation)};
  }
  void pressChange() { qobject_cast<QPushButton*>(window.widget(Widget::ChangeButton))->click(); }
};

// Answers 練習's note while it is open (its exec() returns only then), after `look` has seen it.
class NoteAnswerer {
 public:
  explicit NoteAnswerer(Rig& rig) : rig_(rig) {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QDialog* note = rig_.extras().practiceNote();
      if (note == nullptr || !note->isVisible() || QApplication::activeModalWidget() != note) return;
      seen_ = true;
      text_ = note->findChild<QLabel*>(QStringLiteral("practiceText"))->text();
      // The player thinks a while: the game's clock does not move meanwhile.
      const Scheduler::Time before = rig_.driver().gameNow();
      rig_.pass(7000);
      stood_ = rig_.driver().gameNow() == before;
      QTest::keyClick(note, key_);
    });
    poll_.start();
  }
  // The key that answers the next note, and what was seen of it since.
  void answerWith(Qt::Key key) {
    key_ = key;
    seen_ = false;
    text_.clear();
  }
  bool seen() const { return seen_; }
  QString text() const { return text_; }
  bool stood() const { return stood_; }

 private:
  Rig& rig_;
  QTimer poll_;
  Qt::Key key_ = Qt::Key_Return;
  bool seen_ = false;
  bool stood_ = false;
  QString text_;
};

}  // namespace

class PracticeTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_->filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->filePath(QStringLiteral("config"))));
    QVERIFY(QDir::setCurrent(dir_->path()));
    QVERIFY(SettingsFile().setBoolValue(QStringLiteral("tip"), QStringLiteral("seen"), true));
  }

  // A whole game with 練習 on: the first costly Change is taken back with Esc and then let
  // through with Enter, a best hold goes through at once; the game plays again exactly, lands
  // marked 練習 in the history and its CSV, and ゲーム結果 says so.
  void aWholeGameWithPractice() {
    Rig rig(11);
    testing::LiveTrace trace(rig.window);
    QVERIFY(!rig.extras().practiceWanted());  // off at first
    rig.extras().practiceAction()->trigger();
    QVERIFY(rig.extras().practiceWanted());
    QVERIFY(rig.extras().practiceAction()->isChecked());
    BoxAnswerer boxes(QMessageBox::Ok);
    NoteAnswerer notes(rig);
    bool declined = false;
    bool cheapPassed = false;
    for (int i = 0; i < 20000 && rig.window.port().finalBonusWindow() == nullptr; ++i) {
      if (rig.enabled(Widget::StartButton) && !rig.game().startLocked()) rig.driver().input(InputKind::Start);
      if (rig.enabled(Widget::ChangeButton) && rig.game().state().holdsEnabled()) {
        // The costliest hold of the deal until one has been declined and let through, then the best.
        const PlayJudgement best = judgePlay(rig.game().state(), rig.holds());
        int worst = 0;
        double worstValue = 0;
        for (int mask = 0; mask < 8; ++mask) {
          const PlayJudgement j =
              judgePlay(rig.game().state(), {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0});
          if (mask == 0 || j.chosenExpectation < worstValue) {
            worst = mask;
            worstValue = j.chosenExpectation;
          }
        }
        int bestMask = 0;
        for (int slot = 0; slot < 3; ++slot)
          bestMask |= best.bestHolds[static_cast<std::size_t>(slot)] << slot;
        rig.hold(declined ? bestMask : worst);
        const auto [cost, costly] = rig.costOfHolds();
        const std::array<bool, 3> held = rig.holds();
        if (!declined && cost >= costly) {
          notes.answerWith(Qt::Key_Escape);
          rig.window.activateWindow();
          QVERIFY(QTest::qWaitForWindowActive(&rig.window));
          QTest::keyClick(&rig.window, Qt::Key_C);
          QVERIFY(notes.seen());
          QCOMPARE(notes.text(),
                   QStringLiteral("この持ち方は期待値で %1 点低くなります").arg(expectedPoints(cost)));
          QVERIFY(notes.stood());
          // Taken back: the play still waits, the holds as they were.
          QVERIFY(rig.enabled(Widget::ChangeButton));
          QVERIFY(rig.holds() == held);
          notes.answerWith(Qt::Key_Return);
          rig.pressChange();
          QVERIFY(notes.seen());
          QVERIFY(notes.stood());
          QVERIFY(!rig.enabled(Widget::ChangeButton));
          declined = true;
        } else if (cost < costly) {
          notes.answerWith(Qt::Key_Return);
          rig.pressChange();
          QVERIFY2(!notes.seen(), qPrintable(notes.text()));
          QVERIFY(!rig.enabled(Widget::ChangeButton));
          cheapPassed = true;
        } else {
          notes.answerWith(Qt::Key_Return);
          rig.pressChange();
        }
      }
      rig.pass(50);
    }
    QVERIFY(declined);
    QVERIFY(cheapPassed);
    for (int i = 0; i < 400 && rig.game().scheduler().enabled(TimerId::FinalBonusRevealTimer); ++i)
      rig.pass(100);
    rig.driver().input(InputKind::FinalBonusClose);
    QTRY_VERIFY(rig.extras().resultWindow() != nullptr && rig.extras().resultWindow()->isVisible());
    QVERIFY(rig.extras().lastResult()->practice);
    QVERIFY(rig.extras().resultWindow()->headlineText().contains(QStringLiteral("練習")));
    VERIFY_PLAYS_AGAIN(rig.extras(), SourceKind::Reseeding, &trace);

    QVector<HistoryRow> rows;
    QTRY_VERIFY_WITH_TIMEOUT(
        (rows = History(History::defaultPath()).read().value_or(QVector<HistoryRow>{})).size() == 1, 10000);
    QCOMPARE(rows[0].practice, true);
    const QStringList lines = csvOf(rows).split(QStringLiteral("\r\n"));
    QVERIFY(lines[0].endsWith(QStringLiteral(",practice")));
    QVERIFY2(lines[1].endsWith(QStringLiteral(",1")), qPrintable(lines[1]));

    // 成績: the game is marked beside its time; 「練習のゲームを除く」 leaves it out of the table
    // and the figures, and a game kept before 練習 stays.
    rig.extras().history().add(
        HistoryRow::of(GameSummary{GameRecord{'B', 961, {}}, 900, 61, 11, 10, HandRank::PieDay},
                       QDateTime::currentDateTimeUtc()));
    QTRY_COMPARE_WITH_TIMEOUT(History(History::defaultPath()).read().value_or(QVector<HistoryRow>{}).size(),
                              2, 10000);
    rig.extras().showStats();
    StatsWindow* stats = rig.extras().statsWindow();
    HistoryTableModel* model = stats->model();
    QTRY_COMPARE(model->rowCount(), 2);
    const auto ended = [model](int row) {
      return model->data(model->index(row, HistoryTableModel::Ended), Qt::DisplayRole).toString();
    };
    QTRY_VERIFY(model->gameAt(0) != nullptr && model->gameAt(1) != nullptr);
    QVERIFY2(!ended(0).contains(QStringLiteral("練習")), qPrintable(ended(0)));
    QVERIFY2(ended(1).endsWith(QStringLiteral(" 練習")), qPrintable(ended(1)));
    stats->findChild<QCheckBox*>(QStringLiteral("statsWithoutPractice"))->setChecked(true);
    QTRY_COMPARE(model->rowCount(), 1);
    QTRY_VERIFY(model->gameAt(0) != nullptr);
    QCOMPARE(model->gameAt(0)->total(), 961);
    QCOMPARE(stats->figures().games, 1);
    stats->findChild<QCheckBox*>(QStringLiteral("statsWithoutPractice"))->setChecked(false);
    QTRY_COMPARE(model->rowCount(), 2);
  }

  // With 練習 off the costliest hold goes through at once, and the game lands as one played
  // without it; the setting, on or off, is what the next start finds.
  void offNothingWarnsAndTheSettingIsRemembered() {
    {
      Rig rig(12);
      rig.extras().practiceAction()->trigger();
      rig.extras().practiceAction()->trigger();
      QVERIFY(!rig.extras().practiceWanted());
      BoxAnswerer boxes(QMessageBox::Ok);
      NoteAnswerer notes(rig);
      rig.driver().input(InputKind::Start);
      for (int i = 0; i < 400 && !rig.enabled(Widget::ChangeButton); ++i) rig.pass(50);
      QVERIFY(rig.enabled(Widget::ChangeButton));
      int worst = 0;
      double worstValue = 0;
      for (int mask = 0; mask < 8; ++mask) {
        const PlayJudgement j =
            judgePlay(rig.game().state(), {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0});
        if (mask == 0 || j.chosenExpectation < worstValue) {
          worst = mask;
          worstValue = j.chosenExpectation;
        }
      }
      rig.hold(worst);
      const auto [cost, costly] = rig.costOfHolds();
      QVERIFY(cost >= costly);
      QVERIFY(QTest::qWaitForWindowActive(&rig.window));
      QTest::keyClick(&rig.window, Qt::Key_C);
      QVERIFY(!notes.seen());
      QVERIFY(!rig.enabled(Widget::ChangeButton));
    }
    {
      Rig rig(13);
      QVERIFY(!rig.extras().practiceWanted());
      rig.extras().practiceAction()->trigger();
    }
    Rig rig(14);
    QVERIFY(rig.extras().practiceWanted());
    rig.extras().contextMenu();
    QVERIFY(rig.extras().practiceAction()->isChecked());
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(PracticeTest)
#include "ui_practice_test.moc"
