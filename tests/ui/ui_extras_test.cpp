// The extras of the main window: each window opens from its key and from the right-click
// menu and leaves every traced widget as it was; the hint comes while the play waits for
// Change and goes with it; a finished game lands in the history with the record kekka.txt got;
// the rules window's chances are those of ayaboshi-sim odds, in words of the game alone.
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sstream>

#include "ayaboshi_version.h"
#include "box_answerer.h"
#include "extra_windows.h"
#include "hand_clock_rig.h"
#include "hint_window.h"
#include "odds_command.h"
#include "results_file.h"
#include "rules_window.h"
#include "stats_window.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

struct Rig : ShownRig {
  ExtraWindows& extras() { return *window.findChild<ExtraWindows*>(); }
};

// What the trace would print of every widget of the main window.
QStringList traced(MainWindow& window) {
  QStringList out;
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    QWidget* w = window.widget(static_cast<Widget>(i));
    if (w == nullptr) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
    out << QStringLiteral("%1 %2 %3 %4 %5")
               .arg(i)
               .arg(text)
               .arg(w->isVisible())
               .arg(w->isEnabled())
               .arg(w->property("picture").toString());
  }
  return out;
}

// Whether Qt's SQLite driver is in this process: it comes when the history is first opened.
bool sqliteDriverLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqsqlite");
}

// Plays the rig's one play that ends the game, up to the final-bonus window.
void endTheGame(Rig& rig) {
  // The first play is the last bonus play of an award: the game ends after it.
  rig.game().mutableState().bonusPlaysAwarded = 10;
  rig.game().mutableState().bonusPlaysLeft = 2;
  rig.window.driver().input([&] { return rig.game().clickStart(); });
  rig.pass(1500);
  rig.window.driver().input([&] { return rig.game().clickChange(); });
  for (int i = 0; i < 200 && !rig.game().screen().open(Window::FinalBonus); ++i) rig.pass(100);
}

}  // namespace

class ExtrasTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
  }

  void nothingIsBuiltAtStartUp() {
    Rig rig;
    QVERIFY(rig.extras().rulesWindow() == nullptr);
    QVERIFY(rig.extras().statsWindow() == nullptr);
    QVERIFY(rig.extras().hintWindow() == nullptr);
    QVERIFY(rig.extras().aboutWindow() == nullptr);
    QVERIFY(!QFile::exists(History::defaultPath()));
    QVERIFY(!sqliteDriverLoaded());
  }

  void windowsOpenFromKeysAndMenu_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("byKey");
    for (const bool byKey : {true, false}) {
      const char* how = byKey ? "key" : "menu";
      QTest::addRow("rules by %s", how) << 0 << byKey;
      QTest::addRow("stats by %s", how) << 1 << byKey;
      if (!byKey) QTest::addRow("about by %s", how) << 2 << byKey;
    }
  }
  void windowsOpenFromKeysAndMenu() {
    QFETCH(int, which);
    QFETCH(bool, byKey);
    Rig rig;
    rig.window.driver().input([&] { return rig.game().clickStart(); });
    rig.pass(1500);
    const QStringList before = traced(rig.window);
    ExtraWindows& extras = rig.extras();
    const std::array<QAction*, 3> actions{extras.rulesAction(), extras.statsAction(), extras.aboutAction()};
    if (byKey) {
      QVERIFY(QTest::qWaitForWindowActive(&rig.window));
      QTest::keyClick(&rig.window, which == 0 ? Qt::Key_F1 : Qt::Key_F2);
    } else {
      QMenu* menu = extras.contextMenu();
      QVERIFY(menu->actions().contains(actions[static_cast<std::size_t>(which)]));
      QVERIFY(menu->actions().contains(extras.hintAction()));
      actions[static_cast<std::size_t>(which)]->trigger();
    }
    const std::array<QWidget*, 3> windows{extras.rulesWindow(), extras.statsWindow(), extras.aboutWindow()};
    QWidget* shown = windows[static_cast<std::size_t>(which)];
    QVERIFY(shown != nullptr);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->parentWidget(), &rig.window);
    QCOMPARE(traced(rig.window), before);
    if (which == 2) {
      const QString about = shown->findChild<QLabel*>(QStringLiteral("aboutText"))->text();
      QVERIFY(about.contains(QString::fromUtf8(kVersion.data(), static_cast<qsizetype>(kVersion.size()))));
      QVERIFY(about.contains(QStringLiteral("MIT")));
      QVERIFY(about.contains(QStringLiteral("kekka.txt")));
      QVERIFY(about.contains(History::defaultPath()));
    }
  }

  void rightClickAnywhereOpensTheMenu() {
    Rig rig;
    QWidget* label = rig.window.widget(Widget::GameScore);
    const QStringList before = traced(rig.window);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &event);
    auto* menu = rig.window.findChild<QMenu*>(QStringLiteral("extrasMenu"));
    QVERIFY(menu != nullptr);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 5);  // four entries and a separator
    menu->close();
    QCOMPARE(traced(rig.window), before);
    // The menu bar keeps its one command.
    QCOMPARE(rig.window.menuBar()->actions().size(), 1);
  }

  void hintComesWithTheWaitForChangeAndGoesWithIt() {
    Rig rig;
    rig.extras().setHintWanted(false);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QTest::keyClick(&rig.window, Qt::Key_H);
    QVERIFY(rig.extras().hintWanted());
    QVERIFY(rig.extras().contextMenu()->actions().contains(rig.extras().hintAction()));
    QVERIFY(rig.extras().hintAction()->isChecked());
    rig.window.driver().input([&] { return rig.game().clickStart(); });
    rig.pass(1500);
    QVERIFY(rig.window.widget(Widget::ChangeButton)->isEnabled());
    const QStringList before = traced(rig.window);
    HintWindow* hint = rig.extras().hintWindow();
    QVERIFY(hint != nullptr && hint->isVisible());
    QCOMPARE(hint->text(), HintWindow::describe(rig.game().state()));
    QVERIFY(hint->text().contains(QStringLiteral("期待値")));
    QCOMPARE(traced(rig.window), before);
    QTest::keyClick(&rig.window, Qt::Key_C);
    QVERIFY(!hint->isVisible());
    // Remembered for the next start.
    Rig next;
    QVERIFY(next.extras().hintWanted());
    next.extras().setHintWanted(false);
  }

  void finishedGameLandsWithItsRecord() {
    QFile::remove(History::defaultPath());
    Rig rig;
    BoxAnswerer answerer(QMessageBox::Ok);
    endTheGame(rig);
    QVERIFY(rig.game().screen().exists(Window::FinalBonus));
    QVERIFY(sqliteDriverLoaded());
    QFile kekka(QDir::current().filePath(QStringLiteral("kekka.txt")));
    QVERIFY(kekka.open(QIODevice::ReadOnly));
    const RecordCheck record = checkRecord(kekka.readAll().toStdString());
    QVERIFY(record.valid);
    const auto rows = History(History::defaultPath()).rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].game.recordKind, record.tag);
    QCOMPARE(rows[0].game.recordValue, record.number);
    QCOMPARE(rows[0].total(), record.number);
    QCOMPARE(rows[0].game.plays, 1);
    QCOMPARE(rows[0].game.bonusPlays, 1);

    rig.extras().statsAction()->trigger();  // the final-bonus window has the keys now
    StatsWindow* stats = rig.extras().statsWindow();
    QVERIFY(stats != nullptr);
    QVERIFY(stats->lastGame()->text().contains(QLocale(QLocale::Japanese).toString(rows[0].total())));
    QCOMPARE(stats->table()->rowCount(), 1);
  }

  // Without a history it can use, the game ends as always, keeps no history, says why once
  // and shows the reason in 成績.
  void gameGoesOnWithoutAHistory() {
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    // A file where the history's folder would go: the folder cannot be made.
    const QString blocked = dir_.filePath(QStringLiteral("blocked"));
    QVERIFY(QDir().mkpath(blocked));
    qputenv("XDG_DATA_HOME", blocked.toLocal8Bit());
    const QString reason = QFileInfo(History::defaultPath()).absolutePath();
    QVERIFY(QDir().mkpath(QFileInfo(reason).absolutePath()));
    QFile file(reason);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QStringList told;
    {
      Rig rig;
      BoxAnswerer answerer(QMessageBox::Ok, [&](QMessageBox& box) {
        if (box.text().contains(QStringLiteral("成績"))) told << box.text();  // not the game's over box
      });
      endTheGame(rig);
      QVERIFY(rig.game().screen().exists(Window::FinalBonus));
      QTRY_COMPARE(told.size(), 1);
      rig.pass(100);
      QCOMPARE(told.size(), 1);
      QVERIFY2(told[0].contains(reason), qPrintable(told[0]));
      rig.extras().statsAction()->trigger();
      QVERIFY(rig.extras().statsWindow()->lastGame()->text().contains(reason.toHtmlEscaped()));
    }
    qputenv("XDG_DATA_HOME", data);
  }

  void rulesTableShowsTheChancesOfTheOddsCommand() {
    std::ostringstream out;
    oddsMain(out);
    std::istringstream in(out.str());
    std::string line;
    std::getline(in, line);
    QCOMPARE(QString::fromStdString(line), QStringLiteral("# ordinary play"));
    std::map<std::string, std::map<int, double>> printed;
    std::string policy;
    while (std::getline(in, line) && !line.empty()) {
      if (line.rfind("holds ", 0) == 0) {
        policy = line.substr(6, line.find(' ', 6) - 6);
        continue;
      }
      std::istringstream row(line);
      int rank = 0;
      double chance = 0.0;
      row >> rank >> chance;
      printed[policy][rank] = chance;
    }
    Rig rig;
    rig.extras().showRules();
    const QString text = rig.extras().rulesWindow()->browser()->toPlainText();
    // The player's page speaks of the game, not of the developers' tools.
    QVERIFY(!text.contains(QStringLiteral("ayaboshi")));
    QVERIFY(!text.contains(QStringLiteral("odds")));
    for (const HandChances& c : ordinaryPlayChances()) {
      const auto near = [](double a, double b) { return std::abs(a - b) <= 5e-7; };
      QVERIFY2(near(c.none, printed["none"][rankNumber(c.rank)]),
               qPrintable(QString::number(rankNumber(c.rank))));
      QVERIFY2(near(c.best, printed["best"][rankNumber(c.rank)]),
               qPrintable(QString::number(rankNumber(c.rank))));
      if (c.none > 0) QVERIFY(text.contains(chanceText(c.none)));
      if (c.best > 0) QVERIFY(text.contains(chanceText(c.best)));
    }
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(ExtrasTest)
#include "ui_extras_test.moc"
