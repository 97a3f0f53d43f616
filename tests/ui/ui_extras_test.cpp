// The extras of the main window: each window opens from its key and from the right-click
// menu and leaves every traced widget as it was, stays wholly on the main window's screen and
// closes with Esc and Ctrl+W; the hint comes while the play waits for Change, goes with it and
// follows the main window; H says what it did; the first start names the keys once; a
// finished game lands in the history with the record kekka.txt got, and 成績 says whether
// kekka.txt got it; a history another program holds stops neither the window nor a game; an
// export that cannot be whole says so; settings that are not a file are left alone, and a
// setting written leaves every other byte of its file as it was; the rules window's chances
// are those of ayaboshi-sim odds, in words of the game alone.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "accessibility.h"
#include "ayaboshi_version.h"
#include "box_answerer.h"
#include "card_catalogue.h"
#include "extra_windows.h"
#include "final_bonus_window.h"
#include "hand_clock_rig.h"
#include "hint_window.h"
#include "layout.h"
#include "odds_command.h"
#include "picture_box.h"
#include "placement.h"
#include "results_file.h"
#include "rules_window.h"
#include "settings_file.h"
#include "stats_window.h"
#include "texts.h"
#include "widget_factory.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

struct Rig : ShownRig {
  ExtraWindows& extras() { return *window.findChild<ExtraWindows*>(); }
  bool placed = false;  // the game has put the main window in its corner for good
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

// Settings of a start that has never been: the first start's tip is due again.
struct FirstStart {
  FirstStart() : saved(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
  }
  ~FirstStart() { qputenv("XDG_CONFIG_HOME", saved); }
  QByteArray saved;
  QTemporaryDir dir;
};

// What a label shows, as plain text: the places where a long path may break are not in it.
QString plainText(const QLabel& label) {
  return QTextDocumentFragment::fromHtml(label.text()).toPlainText().remove(QChar(0x200B));
}

QRect screenArea(const QWidget& window) { return window.screen()->availableGeometry(); }

// The main window's frame where the test puts it, once the game has put it in the screen's
// top-left corner (a last time when the window is activated) and left it there.
bool moveMainFrame(Rig& rig, QPoint to) {
  if (!rig.placed) {
    const QPoint corner = screenArea(rig.window).topLeft();
    if (!QTest::qWaitForWindowActive(&rig.window)) return false;
    if (!QTest::qWaitFor([&] { return rig.window.frameGeometry().topLeft() == corner; })) return false;
    rig.placed = true;
  }
  rig.window.move(to);
  if (!QTest::qWaitFor([&] { return rig.window.frameGeometry().topLeft() == to; })) return false;
  QTest::qWait(100);
  return rig.window.frameGeometry().topLeft() == to;
}

// What is wrong with where the main window's own windows stand together: each whole on the
// screen, clear of the main window and of each other. The final bonus's window lies on the
// table by design.
QString crowded(const QWidget& main) {
  const QRect area = screenArea(main);
  QList<const QWidget*> shown;
  for (const QWidget* w : main.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow() && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
        w->objectName() !=
            QLatin1String(ayaboshi::ui::kFinalBonusName.data(), ayaboshi::ui::kFinalBonusName.size()))
      shown << w;
  }
  QString all = QStringLiteral(" (main window ") + QDebug::toString(main.frameGeometry());
  for (const QWidget* w : shown)
    all += QStringLiteral(", ") + w->objectName() + QDebug::toString(w->frameGeometry());
  all += QLatin1Char(')');
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const QRect frame = shown[i]->frameGeometry();
    if (!area.contains(frame)) return shown[i]->objectName() + QStringLiteral(" off the screen") + all;
    if (frame.intersects(main.frameGeometry()))
      return shown[i]->objectName() + QStringLiteral(" over the main window") + all;
    for (qsizetype j = 0; j < i; ++j) {
      if (frame.intersects(shown[j]->frameGeometry()))
        return shown[i]->objectName() + QStringLiteral(" over ") + shown[j]->objectName() + all;
    }
  }
  return {};
}

// The window deals the play and waits for Change, the hint beside it.
HintWindow* dealWithHint(Rig& rig) {
  rig.extras().setHintWanted(true);
  rig.window.driver().input(InputKind::Start);
  rig.pass(1500);
  return rig.extras().hintWindow();
}

// What is wrong with where a window stands: it must be whole on the screen and, if `beside`,
// next to the main window and clear of it wherever the screen leaves room at a side.
QString misplaced(const QWidget& extra, const QWidget& main, bool beside) {
  const QRect area = screenArea(main);
  const QRect frame = extra.frameGeometry();
  const QRect owner = main.frameGeometry();
  const QString where = QDebug::toString(frame) + QStringLiteral(", main window ") + QDebug::toString(owner);
  if (!area.contains(frame)) return QStringLiteral("off the screen: ") + where;
  const int room = std::max(area.right() - owner.right(), owner.left() - area.left());
  if (!beside || room < frame.width() + 8) return {};
  if (frame.intersects(owner)) return QStringLiteral("over the main window: ") + where;
  if (!frame.intersects(owner.adjusted(-50, -50, 50, 50)))
    return QStringLiteral("away from the main window: ") + where;
  return {};
}

struct Kept {
  char kind;
  qint64 value;
  QVariant written;  // null where the file does not say
};

// The games of a history file as another program reads them, in the order they ended.
QVector<Kept> gamesIn(const QString& path) {
  QVector<Kept> out;
  if (!QFile::exists(path)) return out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    db.setDatabaseName(path);
    QSqlQuery q(db);
    if (db.open() && q.exec(QStringLiteral("SELECT * FROM games ORDER BY ended_at, id"))) {
      const int written = q.record().indexOf(QStringLiteral("record_written"));
      while (q.next()) {
        out.push_back({q.value(QStringLiteral("record_kind")).toString().at(0).toLatin1(),
                       q.value(QStringLiteral("record_value")).toLongLong(),
                       written < 0 ? QVariant() : q.value(written)});
      }
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("reader"));
  return out;
}

// A history of the first version, which a game brings forward (and so writes) when it opens it.
bool makeFirstVersionHistory(const QString& path) {
  bool ok = QDir().mkpath(QFileInfo(path).absolutePath());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
    db.setDatabaseName(path);
    QSqlQuery q(db);
    ok = ok && db.open() &&
         q.exec(QStringLiteral(
             "CREATE TABLE games (id INTEGER PRIMARY KEY, ended_at TEXT NOT NULL,"
             " record_kind TEXT NOT NULL, record_value INTEGER NOT NULL, score INTEGER NOT NULL,"
             " final_bonus INTEGER NOT NULL, plays INTEGER NOT NULL,"
             " bonus_plays INTEGER NOT NULL, best_hand INTEGER NOT NULL)")) &&
         q.exec(QStringLiteral("PRAGMA user_version = 1")) &&
         q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("maker"));
  return ok;
}

// What stands at a name: its kind, and where a link leads.
std::string describe(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) {
    char target[4096] = {};
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return "link to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0) + " (" +
           describe(std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0)) + ")";
  }
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISREG(st.st_mode)) return "file";
  return "other";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plays the rig's one play that ends the game, up to the final-bonus window.
void endTheGame(Rig& rig) {
  // The first play is the last bonus play of an award: the game ends after it.
  rig.game().mutableState().bonusPlaysAwarded = 10;
  rig.game().mutableState().bonusPlaysLeft = 2;
  rig.window.driver().input(InputKind::Start);
  rig.pass(1500);
  rig.window.driver().input(InputKind::Change);
  for (int i = 0; i < 200 && !rig.game().screen().open(Window::FinalBonus); ++i) rig.pass(100);
}

}  // namespace

class ExtrasTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Local times are Tokyo's, whatever the machine's.
    qputenv("TZ", "Asia/Tokyo");
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
  }
  // Each test its own data folder: its own history.
  void init() {
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data-%1").arg(++cases_)).toLocal8Bit());
  }

  // A window shown and closed before its first frame, on a first start: the first start's
  // note still waits for that frame while the window is taken apart.
  void windowGoneBeforeItsFirstFrame() {
    QFile::remove(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                  QStringLiteral("/ayaboshi/ayaboshi.conf"));
    for (int i = 0; i < 3; ++i) {
      Rig rig;
      rig.window.show();
    }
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
    rig.window.driver().input(InputKind::Start);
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

  // The menu opens from the keyboard too, on its first entry, which a screen reader reads.
  void menuOpensFromTheKeyboard_data() {
    QTest::addColumn<bool>("menuKey");
    QTest::newRow("Shift+F10") << false;
    QTest::newRow("Menu key") << true;  // Qt turns it into a keyboard context-menu event
  }
  void menuOpensFromTheKeyboard() {
    QFETCH(bool, menuKey);
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    const QStringList before = traced(rig.window);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    if (menuKey) {
      QContextMenuEvent event(QContextMenuEvent::Keyboard, focus->rect().center(),
                              focus->mapToGlobal(focus->rect().center()));
      QApplication::sendEvent(focus, &event);
    } else {
      QTest::keyClick(focus, Qt::Key_F10, Qt::ShiftModifier);
    }
    auto* menu = rig.window.findChild<QMenu*>(QStringLiteral("extrasMenu"));
    QVERIFY(menu != nullptr);
    QTRY_VERIFY(menu->isVisible() && menu->activeAction() == rig.extras().rulesAction());
    menu->close();
    QCOMPARE(traced(rig.window), before);
  }

  // The windows beside the table are dialogs to a screen reader, and those that show a
  // summary say it as they open: ゲーム結果 every line it shows, once (its lines are not read a
  // second time as labels of their own).
  void windowsBesideTheTableAreDialogs() {
    Rig rig;
    BoxAnswerer answerer(QMessageBox::Ok);
    endTheGame(rig);
    for (int i = 0; i < 40 && rig.game().scheduler().enabled(TimerId::FinalBonusRevealTimer); ++i)
      rig.pass(100);
    rig.window.driver().input(InputKind::FinalBonusClose);
    QTRY_VERIFY(rig.extras().resultWindow() != nullptr && rig.extras().resultWindow()->isVisible());
    ResultWindow* result = rig.extras().resultWindow();
    const auto role = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->role(); };
    QCOMPARE(role(result), QAccessible::Dialog);
    QCOMPARE(result->accessibleDescription(), result->summaryText());
    for (const QString& line : {result->headlineText(), result->totalText(), result->playsText()})
      QVERIFY2(result->summaryText().contains(line.simplified()), qPrintable(line));
    for (QLabel* line : result->findChildren<QLabel*>()) QCOMPARE(role(line), QAccessible::Paragraph);
    rig.extras().showRules();
    rig.extras().showAbout();
    QCOMPARE(role(rig.extras().rulesWindow()), QAccessible::Dialog);
    QCOMPARE(role(rig.extras().aboutWindow()), QAccessible::Dialog);
    QVERIFY(rig.extras().aboutWindow()->accessibleDescription().contains(QStringLiteral("バージョン")));
  }

  void rightClickAnywhereOpensTheMenu() {
    Rig rig;
    ExtraWindows& extras = rig.extras();
    QWidget* label = rig.window.widget(Widget::GameScore);
    const QStringList before = traced(rig.window);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &event);
    auto* menu = rig.window.findChild<QMenu*>(QStringLiteral("extrasMenu"));
    QVERIFY(menu != nullptr);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 8);  // seven entries (速度 a submenu) and a separator
    menu->close();
    QCOMPARE(traced(rig.window), before);
    // The menu bar: 終了 first, as it was, then ゲーム and ヘルプ with the same actions.
    const QList<QAction*> bar = rig.window.menuBar()->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0]->objectName(), QStringLiteral("syur"));
    QCOMPARE(bar[1]->menu()->actions(),
             (QList<QAction*>{extras.statsAction(), extras.hintAction(), extras.resultAction(),
                              extras.practiceAction(), extras.speedMenu()->menuAction()}));
    QCOMPARE(bar[2]->menu()->actions(), (QList<QAction*>{extras.rulesAction(), extras.aboutAction()}));
    QCOMPARE(bar[1]->text(), QStringLiteral("ゲーム"));
    QCOMPARE(bar[2]->text(), QStringLiteral("ヘルプ"));
    // The mouse resting on the table learns of the menu.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(QStringLiteral("右クリック")), qPrintable(QToolTip::text()));
    QToolTip::hideText();
  }

  // Beside the main window's frame, a window of 200 × 100 on a screen of 1280 × 1024 (the
  // second of two side by side in the last rows).
  void besideTheMainWindow_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1280, 1024);
    const QRect second(1280, 0, 1280, 1024);
    QTest::newRow("right, in the corner") << QRect(0, 0, 766, 605) << screen << QRect(774, 40, 200, 100);
    QTest::newRow("left, at x 400") << QRect(400, 0, 766, 605) << screen << QRect(192, 40, 200, 100);
    QTest::newRow("right, pushed up at the bottom")
        << QRect(0, 980, 766, 605) << screen << QRect(774, 924, 200, 100);
    QTest::newRow("below, neither side free")
        << QRect(100, 0, 1100, 605) << screen << QRect(1000, 613, 200, 100);
    QTest::newRow("above, neither side nor below free")
        << QRect(100, 300, 1100, 724) << screen << QRect(1000, 192, 200, 100);
    QTest::newRow("below a window wider than the screen")
        << QRect(0, 0, 1540, 900) << screen << QRect(1080, 908, 200, 100);
    QTest::newRow("over a window that fills the screen, at its right")
        << QRect(0, 0, 1540, 1100) << screen << QRect(1080, 40, 200, 100);
    QTest::newRow("second screen, left") << QRect(1680, 0, 766, 605) << second << QRect(1472, 40, 200, 100);
    QTest::newRow("second screen, right") << QRect(1280, 0, 766, 605) << second << QRect(2054, 40, 200, 100);
  }
  void besideTheMainWindow() {
    QFETCH(QRect, owner);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QCOMPARE(besideFrame(owner, QSize(200, 100), area), expected);
  }

  // A free place for a 200 × 100 frame beside the main window's frame (0, 0, 766 × 605), clear
  // of the frames already there: under them at the same side, else at the next side.
  void freePlaceBeside_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QList<QRect>>("taken");
    QTest::addColumn<QRect>("expected");  // null: none
    const QRect screen(0, 0, 1280, 1024);
    const QRect narrow(0, 0, 1024, 600);
    QTest::newRow("nothing taken") << screen << QList<QRect>{} << QRect(774, 40, 200, 100);
    QTest::newRow("under the one at the right")
        << screen << QList<QRect>{QRect(774, 40, 400, 300)} << QRect(774, 348, 200, 100);
    QTest::newRow("beside it where the screen is wide")
        << QRect(0, 0, 1920, 1080) << QList<QRect>{QRect(774, 40, 400, 1000)} << QRect(1182, 40, 200, 100);
    QTest::newRow("below, the right side full")
        << screen << QList<QRect>{QRect(774, 0, 506, 1024)} << QRect(566, 613, 200, 100);
    QTest::newRow("the short screen's strip is too narrow") << narrow << QList<QRect>{} << QRect();
  }
  void freePlaceBeside() {
    QFETCH(QRect, area);
    QFETCH(QList<QRect>, taken);
    QFETCH(QRect, expected);
    QCOMPARE(freeFrameBeside(QRect(0, 0, 766, 605), QSize(expected.isNull() ? 300 : 200, 100), area, taken)
                 .value_or(QRect()),
             expected);
  }

  // Each extra window whole on the main window's screen, the main window anywhere on it; the
  // small ones clear of it where there is room. The case once reported: the main window at x 400 of
  // a 1280-pixel screen (ctest runs this on such a screen, at 100 % and 200 %).
  void extraWindowsStayOnTheScreen_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<double>("across");  // where the main window's frame starts, in screen widths
    for (const char* which : {"rules", "stats", "about", "hint", "tip", "notice", "result"}) {
      for (const double across : {0.0, 400.0 / 1280.0, 1.0})
        QTest::addRow("%s at %g", which, across) << which << across;
    }
  }
  void extraWindowsStayOnTheScreen() {
    QFETCH(QString, which);
    QFETCH(double, across);
    FirstStart first;  // the tip comes
    Rig rig;
    const QRect area = screenArea(rig.window);
    // 1.0: flush with the right edge, or at the left one where the window is wider than the screen.
    const int x = across < 1.0 ? area.left() + static_cast<int>(area.width() * across)
                               : std::max(area.left(), area.right() + 1 - rig.window.frameGeometry().width());
    QVERIFY(moveMainFrame(rig, QPoint(x, area.top())));
    ExtraWindows& extras = rig.extras();
    QWidget* shown = nullptr;
    if (which == QLatin1String("rules")) {
      extras.showRules();
      shown = extras.rulesWindow();
    } else if (which == QLatin1String("stats")) {
      extras.showStats();
      shown = extras.statsWindow();
    } else if (which == QLatin1String("about")) {
      extras.showAbout();
      shown = extras.aboutWindow();
    } else if (which == QLatin1String("hint")) {
      shown = dealWithHint(rig);
    } else if (which == QLatin1String("tip")) {
      QTRY_VERIFY(extras.tipWindow() != nullptr);
      shown = extras.tipWindow();
    } else if (which == QLatin1String("result")) {
      // A game's end as the port reports it, and its final-bonus window closed.
      rig.window.port().gameEnded(
          GameSummary{finishedGameRecord(12575155), 12500000, 75155, 11, 10, HandRank::PieDay});
      rig.window.port().windowCreated(Window::FinalBonus);
      rig.window.port().windowDestroyed(Window::FinalBonus);
      QTRY_VERIFY(extras.resultWindow() != nullptr);
      shown = extras.resultWindow();
    } else {
      extras.setHintWanted(true);
      extras.hintAction()->trigger();
      shown = extras.hintNotice();
    }
    QVERIFY(shown != nullptr && shown->isVisible());
    const bool beside = which == QLatin1String("hint") || which == QLatin1String("tip") ||
                        which == QLatin1String("notice") || which == QLatin1String("result");
    QTRY_VERIFY2(misplaced(*shown, rig.window, beside).isEmpty(),
                 qPrintable(misplaced(*shown, rig.window, beside)));
    extras.setHintWanted(false);
  }

  // The hint, and the notes, go with the main window when it moves.
  void smallWindowsFollowTheMainWindow_data() {
    QTest::addColumn<QString>("which");
    for (const char* which : {"hint", "tip", "notice"}) QTest::newRow(which) << which;
  }
  void smallWindowsFollowTheMainWindow() {
    QFETCH(QString, which);
    FirstStart first;
    Rig rig;
    const QRect area = screenArea(rig.window);
    QVERIFY(moveMainFrame(rig, QPoint(area.left() + area.width() * 400 / 1280, area.top())));
    QWidget* shown = nullptr;
    if (which == QLatin1String("hint")) {
      shown = dealWithHint(rig);
    } else if (which == QLatin1String("tip")) {
      QTRY_VERIFY(rig.extras().tipWindow() != nullptr);
      shown = rig.extras().tipWindow();
    } else {
      rig.extras().hintAction()->trigger();
      shown = rig.extras().hintNotice();
    }
    QVERIFY(shown != nullptr && shown->isVisible());
    const QPoint to =
        area.topLeft() + QPoint(0, std::max(0, area.height() - rig.window.frameGeometry().height()) / 2);
    QVERIFY(moveMainFrame(rig, to));
    QTRY_VERIFY2(misplaced(*shown, rig.window, true).isEmpty(),
                 qPrintable(misplaced(*shown, rig.window, true)));
    QVERIFY(shown->isVisible());
    rig.extras().setHintWanted(false);
  }

  // The windows that open by themselves never cover each other or the table, on any screen
  // that holds the main window where the game puts it: ゲーム結果, then the next deal's ヒント,
  // with START pressed after the final bonus's window closed or over it, and a note of the
  // history's already beside the table. ctest runs this on 1024 × 600 and 1920 × 1080 too.
  void windowsThatOpenTogetherKeepClear_data() {
    QTest::addColumn<bool>("finalBonusClosed");
    QTest::addColumn<bool>("noteFirst");
    QTest::newRow("ゲーム結果, then ヒント") << true << false;
    QTest::newRow("START over the final bonus") << false << false;
    QTest::newRow("a note, then ゲーム結果 and ヒント") << true << true;
  }
  void windowsThatOpenTogetherKeepClear() {
    QFETCH(bool, finalBonusClosed);
    QFETCH(bool, noteFirst);
    if (noteFirst) {  // a damaged history, told at start-up
      const QString path = History::defaultPath();
      QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
      QVERIFY(makeFirstVersionHistory(path));
      QVERIFY(QFile::resize(path, 1024));
    }
    Rig rig;
    const QRect area = screenArea(rig.window);
    if (area.width() < 1024 || area.height() < 600) QSKIP("a screen smaller than the game's least");
    BoxAnswerer answerer(QMessageBox::Ok);
    QVERIFY(moveMainFrame(rig, area.topLeft()));
    if (noteFirst)
      QTRY_VERIFY(rig.extras().historyNote() != nullptr && rig.extras().historyNote()->isVisible());
    rig.extras().setHintWanted(true);
    const auto remembered = qScopeGuard([&] { rig.extras().setHintWanted(false); });
    playTheLastPlay(rig, 5000, 2, finalBonusClosed);
    if (finalBonusClosed)
      QTRY_VERIFY(rig.extras().resultWindow() != nullptr && rig.extras().resultWindow()->isVisible());
    rig.window.driver().input(InputKind::Start);
    rig.pass(1500);
    QTRY_VERIFY(rig.extras().resultWindow() != nullptr && rig.extras().resultWindow()->isVisible());
    QTRY_VERIFY(rig.extras().hintWindow() != nullptr && rig.extras().hintWindow()->isVisible());
    QTRY_VERIFY2(crowded(rig.window).isEmpty(), qPrintable(crowded(rig.window)));
    // Read whole: 「合計 … 点」 is not cut.
    QLabel* headline = rig.extras().resultWindow()->findChild<QLabel*>(QStringLiteral("resultHeadline"));
    QVERIFY(headline->width() >= headline->sizeHint().width() || headline->wordWrap());
  }

  void extraWindowsCloseWithEscAndCtrlW_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QKeySequence>("keys");
    const QStringList names{QStringLiteral("rules"), QStringLiteral("stats"), QStringLiteral("about")};
    for (int which = 0; which < 3; ++which) {
      for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        QTest::addRow("%s %s", qPrintable(names[which]), qPrintable(keys.toString())) << which << keys;
      }
    }
  }
  void extraWindowsCloseWithEscAndCtrlW() {
    QFETCH(int, which);
    QFETCH(QKeySequence, keys);
    Rig rig;
    ExtraWindows& extras = rig.extras();
    const std::array<QAction*, 3> actions{extras.rulesAction(), extras.statsAction(), extras.aboutAction()};
    actions[static_cast<std::size_t>(which)]->trigger();
    const std::array<QWidget*, 3> windows{extras.rulesWindow(), extras.statsWindow(), extras.aboutWindow()};
    QWidget* shown = windows[static_cast<std::size_t>(which)];
    QVERIFY(QTest::qWaitForWindowActive(shown));
    QWidget* focus = shown->focusWidget() != nullptr ? shown->focusWidget() : shown;
    QTest::keyClick(focus, static_cast<Qt::Key>(keys[0].key()), keys[0].keyboardModifiers());
    QVERIFY(!shown->isVisible());
    QVERIFY(rig.window.isVisible());
    // It comes back as it was.
    actions[static_cast<std::size_t>(which)]->trigger();
    QVERIFY(shown->isVisible());
  }

  // A window whose size is fixed cannot be maximised; バージョン情報 closes from its own button.
  void fixedWindowsOfferNoMaximise_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("main") << 0;
    QTest::newRow("final bonus") << 1;
    QTest::newRow("about") << 2;
  }
  void fixedWindowsOfferNoMaximise() {
    QFETCH(int, which);
    Rig rig;
    FinalBonusWindow finalBonus(&rig.window);
    rig.extras().showAbout();
    QWidget* about = rig.extras().aboutWindow();
    const std::array<QWidget*, 3> windows{&rig.window, &finalBonus, about};
    QWidget* window = windows[static_cast<std::size_t>(which)];
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    if (window == about) {
      auto* close = about->findChild<QPushButton*>(QStringLiteral("aboutClose"));
      QVERIFY(close != nullptr);
      QCOMPARE(close->text(), QStringLiteral("閉じる"));
      close->click();
      QVERIFY(!about->isVisible());
    }
  }

  // The first start names the keys and the menu beside the table, without taking the keys or
  // changing a widget, and the note goes at the first START or click, or when 遊び方 opens
  // (which says it all, and would lie over it); later starts show none.
  void firstStartNamesTheKeysOnce_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("START clicked") << 0;
    QTest::newRow("S pressed") << 1;
    QTest::newRow("the table clicked") << 2;
    QTest::newRow("F1 pressed") << 3;
  }
  void firstStartNamesTheKeysOnce() {
    QFETCH(int, how);
    FirstStart first;
    {
      Rig rig;
      const QStringList before = traced(rig.window);
      QTRY_VERIFY(rig.extras().tipWindow() != nullptr);
      QPointer<NoteWindow> tip = rig.extras().tipWindow();
      QVERIFY(tip->isVisible());
      for (const char* words : {"F1", "遊び方", "F2", "成績", "H", "ヒント", "右クリック", "メニュー"})
        QVERIFY2(tip->text().contains(QString::fromUtf8(words)), words);
      QVERIFY(QTest::qWaitForWindowActive(&rig.window));
      QCOMPARE(traced(rig.window), before);
      switch (how) {
        case 0: QTest::mouseClick(rig.window.widget(Widget::StartButton), Qt::LeftButton); break;
        case 1: QTest::keyClick(&rig.window, Qt::Key_S); break;
        case 2: QTest::mouseClick(rig.window.widget(Widget::GameScore), Qt::LeftButton); break;
        default: QTest::keyClick(&rig.window, Qt::Key_F1); break;
      }
      QVERIFY(how >= 2 || rig.game().startLocked());
      if (how == 3) QVERIFY(rig.extras().rulesWindow() != nullptr && rig.extras().rulesWindow()->isVisible());
      QTRY_VERIFY(tip == nullptr || !tip->isVisible());
    }
    Rig next;
    QVERIFY(QTest::qWaitForWindowActive(&next.window));
    QTest::qWait(50);
    QVERIFY(next.extras().tipWindow() == nullptr);
  }

  // H says what it did where nothing else would: outside the wait for Change a short note;
  // in the wait the hint itself comes and goes.
  void hintKeySaysWhatItDid() {
    Rig rig;
    rig.extras().setHintWanted(false);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    const QStringList before = traced(rig.window);
    QTest::keyClick(&rig.window, Qt::Key_H);
    NoteWindow* note = rig.extras().hintNotice();
    QVERIFY(note != nullptr && note->isVisible());
    QVERIFY2(note->text().contains(QStringLiteral("ヒントを表示します")), qPrintable(note->text()));
    QTest::keyClick(&rig.window, Qt::Key_H);
    QVERIFY(note->isVisible());
    QVERIFY2(note->text().contains(QStringLiteral("ヒントを表示しません")), qPrintable(note->text()));
    QCOMPARE(traced(rig.window), before);
    QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), 5000);  // it goes by itself

    rig.window.driver().input(InputKind::Start);
    rig.pass(1500);
    QTest::keyClick(&rig.window, Qt::Key_H);
    QVERIFY(rig.extras().hintWindow() != nullptr && rig.extras().hintWindow()->isVisible());
    QVERIFY(!note->isVisible());
    QTest::keyClick(&rig.window, Qt::Key_H);
    QVERIFY(!rig.extras().hintWindow()->isVisible());
    QVERIFY(!note->isVisible());
  }

  void hintComesWithTheWaitForChangeAndGoesWithIt() {
    Rig rig;
    rig.extras().setHintWanted(false);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QTest::keyClick(&rig.window, Qt::Key_H);
    QVERIFY(rig.extras().hintWanted());
    QVERIFY(rig.extras().contextMenu()->actions().contains(rig.extras().hintAction()));
    QVERIFY(rig.extras().hintAction()->isChecked());
    rig.window.driver().input(InputKind::Start);
    rig.pass(1500);
    QVERIFY(rig.window.widget(Widget::ChangeButton)->isEnabled());
    const QStringList before = traced(rig.window);
    HintWindow* hint = rig.extras().hintWindow();
    QVERIFY(hint != nullptr && hint->isVisible());
    QCOMPARE(hint->text(), HintWindow::describe(rig.game().state()));
    QVERIFY(hint->text().contains(QStringLiteral("期待値")));
    // Said beside the cards, which keep the keys.
    rig.window.announcer().flush();
    QVERIFY(rig.window.announcer()
                .said()
                .join(QStringLiteral("。"))
                .contains(QStringLiteral("ヒント：") + plainWords(hint->text())));
    QCOMPARE(QAccessible::queryAccessibleInterface(hint)->role(), QAccessible::Dialog);
    QCOMPARE(traced(rig.window), before);
    QTest::keyClick(&rig.window, Qt::Key_C);
    QVERIFY(!hint->isVisible());
    // Remembered for the next start.
    Rig next;
    QVERIFY(next.extras().hintWanted());
    next.extras().setHintWanted(false);
  }

  void finishedGameLandsWithItsRecord() {
    Rig rig;
    BoxAnswerer answerer(QMessageBox::Ok);
    endTheGame(rig);
    QVERIFY(rig.game().screen().exists(Window::FinalBonus));
    QFile kekka(QDir::current().filePath(QStringLiteral("kekka.txt")));
    QVERIFY(kekka.open(QIODevice::ReadOnly));
    const RecordCheck record = checkRecord(kekka.readAll().toStdString());
    QVERIFY(record.valid);
    QTRY_COMPARE(gamesIn(History::defaultPath()).size(), 1);
    QVERIFY(sqliteDriverLoaded());
    const auto rows = History(History::defaultPath()).read().value_or(QVector<HistoryRow>{});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].recordKind, record.tag);
    QCOMPARE(rows[0].recordValue, std::optional<qint64>(record.number));
    QCOMPARE(rows[0].total(), std::optional<qint64>(record.number));
    QCOMPARE(rows[0].plays, std::optional<qint64>(1));
    QCOMPARE(rows[0].bonusPlays, std::optional<qint64>(1));
    QCOMPARE(rows[0].recordWritten, std::optional<bool>(true));

    rig.extras().statsAction()->trigger();  // the final-bonus window has the keys now
    StatsWindow* stats = rig.extras().statsWindow();
    QVERIFY(stats != nullptr);
    QTRY_VERIFY(stats->lastGame()->text().contains(number(rows[0].total())));
    QCOMPARE(stats->model()->rowCount(), 1);
    // A screen reader reads the last game and the figures as the window opens.
    QCOMPARE(QAccessible::queryAccessibleInterface(stats)->role(), QAccessible::Dialog);
    QVERIFY2(stats->accessibleDescription().contains(QStringLiteral("前回のゲーム")) &&
                 stats->accessibleDescription().contains(number(rows[0].total())),
             qPrintable(stats->accessibleDescription()));
  }

  // 成績 says what kekka.txt really got: the record, or that its write failed.
  void statsSaysWhatKekkaTxtGot_data() {
    QTest::addColumn<bool>("writable");
    QTest::newRow("written") << true;
    QTest::newRow("write failed") << false;
  }
  void statsSaysWhatKekkaTxtGot() {
    QFETCH(bool, writable);
    const QString kekka = QDir::current().filePath(QStringLiteral("kekka.txt"));
    QFile::remove(kekka);
    if (!writable) QVERIFY(QDir().mkdir(kekka));  // a folder at its name: the write fails
    Rig rig;
    QStringList boxes;
    BoxAnswerer answerer(QMessageBox::Ok, [&](QMessageBox& box) { boxes << box.text(); });
    endTheGame(rig);
    QCOMPARE(boxes.filter(QStringLiteral("書き込めませんでした")).size(), writable ? 0 : 1);
    rig.extras().statsAction()->trigger();
    StatsWindow* stats = rig.extras().statsWindow();
    QTRY_COMPARE(stats->model()->rowCount(), 1);
    const QString last = stats->lastGame()->text();
    QVERIFY2(last.contains(QStringLiteral("kekka.txt の記録")) == writable, qPrintable(last));
    QVERIFY2(last.contains(QStringLiteral("kekka.txt に書き込めませんでした")) == !writable,
             qPrintable(last));
    QVERIFY(stats->model()->index(0, 1).data().toString().contains(QStringLiteral("書けず")) == !writable);
    if (!writable) QVERIFY(QDir().rmdir(kekka));
  }

  // Another program holds the history while 成績 opens and three games end: the window does
  // not wait for it (成績 is back before the history has answered), and every game lands, in
  // order, once the file is free.
  void heldHistoryStopsNeitherTheWindowNorAGame() {
    const QString path = History::defaultPath();
    QVERIFY(makeFirstVersionHistory(path));  // opening it needs the write lock
    QProcess holder;
    holder.start(QStringLiteral(AYABOSHI_HISTORY_WRITER), {path, QStringLiteral("hold")});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    Rig rig;
    BoxAnswerer answerer(QMessageBox::Ok);
    rig.extras().statsAction()->trigger();
    StatsWindow* stats = rig.extras().statsWindow();
    QVERIFY(stats != nullptr && stats->isVisible());
    QVERIFY2(stats->lastGame()->text().contains(QStringLiteral("読んでいます")),
             qPrintable(stats->lastGame()->text()));
    for (int game = 1; game <= 3; ++game) playTheLastPlay(rig, 10000000 * game);
    QCOMPARE(gamesIn(path).size(), 0);
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QTRY_COMPARE_WITH_TIMEOUT(gamesIn(path).size(), 3, 30000);
    const QVector<Kept> kept = gamesIn(path);
    QVERIFY(kept[0].value < kept[1].value && kept[1].value < kept[2].value);
    QTRY_COMPARE(stats->model()->rowCount(), 3);
  }

  // A failed export says so in a box and leaves the file that was there.
  void exportThatCannotBeWholeSaysSo() {
    const QString path = History::defaultPath();
    QVERIFY(QDir().mkpath(path));  // a folder at the history's name: it cannot be read
    const QString csv = dir_.filePath(QStringLiteral("games.csv"));
    const QByteArray earlier =
        QByteArray("ended_at_utc,record_kind\r\n") + QByteArray("x,B\r\n").repeated(1000);
    {
      QFile file(csv);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(earlier);
    }
    Rig rig;
    QStringList told;
    BoxAnswerer answerer(QMessageBox::Ok, [&](QMessageBox& box) {
      if (box.text().contains(csv)) told << box.text();  // not the box about the history itself
    });
    rig.extras().showStats();
    rig.extras().statsWindow()->exportTo(csv);
    QTRY_COMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(csv), qPrintable(told[0]));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
  }

  // A history the game cannot use: the game ends as always and the player hears of it once,
  // with why and what to do, and never in a box that takes the keys or the game's time: a
  // damaged file found at start-up in a note beside the table at once; what goes wrong as a
  // game ends in its ゲーム結果 (or a note, with ゲーム結果 turned off); in 成績 when it is
  // open. A folder that cannot be made leaves the game without a history, and 成績 says why; a
  // damaged file is moved aside, the word says where, and the game lands in a fresh one.
  void toldOnceOfAHistoryItCannotUse_data() {
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("statsOpen");
    QTest::addColumn<bool>("resultShown");
    QTest::newRow("folder cannot be made, in ゲーム結果") << false << false << true;
    QTest::newRow("folder cannot be made, in a note") << false << false << false;
    QTest::newRow("damaged file, at start-up") << true << false << true;
    QTest::newRow("damaged file, found by 成績") << true << true << true;
  }
  void toldOnceOfAHistoryItCannotUse() {
    QFETCH(bool, damaged);
    QFETCH(bool, statsOpen);
    QFETCH(bool, resultShown);
    const QString path = History::defaultPath();
    const QString folder = QFileInfo(path).absolutePath();
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    QString expected;
    if (damaged) {
      QVERIFY(makeFirstVersionHistory(path));
      QVERIFY(QFile::resize(path, 1024));
      expected = QFileInfo(path).fileName() + QStringLiteral(".damaged-");
    } else {
      QFile file(folder);  // a file where the history's folder would go
      QVERIFY(file.open(QIODevice::WriteOnly));
      expected = folder;
    }
    QStringList boxes;
    Rig rig;
    rig.extras().setResultWanted(resultShown);
    const auto remembered = qScopeGuard([&] { rig.extras().setResultWanted(true); });
    BoxAnswerer answerer(QMessageBox::Ok, [&](QMessageBox& box) {
      if (box.text().contains(QStringLiteral("成績"))) boxes << box.text();  // not the game's over box
    });
    const auto noteSays = [&] {
      NoteWindow* note = rig.extras().historyNote();
      return note != nullptr && note->isVisible()
                 ? QTextDocumentFragment::fromHtml(note->text()).toPlainText().remove(QChar(0x200B))
                 : QString();
    };
    if (statsOpen) {
      rig.extras().showStats();
      StatsWindow* stats = rig.extras().statsWindow();
      QTRY_VERIFY(stats->noteLabel()->isVisible());
      QVERIFY2(plainText(*stats->noteLabel()).contains(expected), qPrintable(plainText(*stats->noteLabel())));
      QVERIFY(rig.extras().historyNote() == nullptr);
      stats->close();
    } else if (damaged) {
      QTRY_VERIFY(!noteSays().isEmpty());
      QVERIFY2(noteSays().contains(expected), qPrintable(noteSays()));
      QVERIFY(rig.extras().historyNote()->testAttribute(Qt::WA_ShowWithoutActivating));
      rig.extras().historyNote()->hide();
    }
    playTheLastPlay(rig, 5000);
    if (!damaged && resultShown) {
      QTRY_VERIFY(rig.extras().resultWindow() != nullptr && rig.extras().resultWindow()->isVisible());
      const QString said = rig.extras().resultWindow()->noteText().remove(QChar(0x200B));
      QVERIFY2(said.contains(expected), qPrintable(said));
      QVERIFY2(said.contains(QStringLiteral("理由：")) && said.contains(QStringLiteral("確かめてください")),
               qPrintable(said));
      QCOMPARE(noteSays(), QString());
      rig.extras().resultWindow()->close();
    } else if (!damaged) {
      QTRY_VERIFY(!noteSays().isEmpty());
      QVERIFY2(noteSays().contains(expected), qPrintable(noteSays()));
      rig.extras().historyNote()->hide();
    }
    playTheLastPlay(rig, 7000);
    rig.pass(100);
    QCOMPARE(noteSays(), QString());
    if (resultShown) {
      QTRY_VERIFY(rig.extras().resultWindow() != nullptr && rig.extras().resultWindow()->isVisible());
      QCOMPARE(rig.extras().resultWindow()->noteText(), QString());
    }
    QCOMPARE(boxes, QStringList());
    rig.extras().statsAction()->trigger();
    if (damaged) {
      QTRY_COMPARE(gamesIn(path).size(), 2);
    } else {
      QTRY_VERIFY(plainText(*rig.extras().statsWindow()->lastGame()).contains(expected));
    }
  }

  // 成績 with games judged and games kept before judging: the last game's 腕, 運 and 正解率,
  // each game's in the table (「—」 for the older ones), times in local time. A game that ends
  // while it is open is read from the file with the rest: the table keeps its full width, the
  // figures count it.
  void statsShowsJudgementsAndAddsAGameByItself() {
    {
      History history(History::defaultPath());
      const HistoryRow old = HistoryRow::of(GameSummary{finishedGameRecord(1), -10000000, 0},
                                            QDateTime(QDate(2026, 12, 13), QTime(23, 30), Qt::UTC));
      QVERIFY(history.add(old));
      HistoryRow best =
          HistoryRow::of(GameSummary{finishedGameRecord(2), 987654321, 0, 30, 20, HandRank::PieDay},
                         QDateTime(QDate(2026, 12, 14), QTime(1, 0), Qt::UTC));
      best.judged = GameJudgement{30, 27, 987654321, 987000000.0, -12.25, 654321.0};
      QVERIFY(history.add(best));
    }
    Rig rig;
    BoxAnswerer answerer(QMessageBox::Ok);
    rig.extras().showStats();
    StatsWindow* stats = rig.extras().statsWindow();
    QTRY_COMPARE(stats->readsUnderway(), 0);
    HistoryTableModel* model = stats->model();
    QCOMPARE(model->rowCount(), 2);
    const auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
    QCOMPARE(cell(0, HistoryTableModel::Ended), QStringLiteral("2026-12-14 10:00"));  // Tokyo
    QCOMPARE(cell(0, HistoryTableModel::Skill), QStringLiteral("\u221212.3"));
    QCOMPARE(cell(0, HistoryTableModel::Luck), QStringLiteral("+654,321.0"));
    QCOMPARE(cell(0, HistoryTableModel::Accuracy), QStringLiteral("90%"));
    for (const int column : {HistoryTableModel::Skill, HistoryTableModel::Luck, HistoryTableModel::Accuracy})
      QCOMPARE(cell(1, column), QStringLiteral("—"));
    // Beside every game, the best: the highest total first, with its date.
    QCOMPARE(stats->tables()->tabText(1), QStringLiteral("ベスト 10"));
    BestGamesModel* best = stats->bestModel();
    QCOMPARE(best->rowCount(), 2);
    QCOMPARE(best->index(0, HistoryTableModel::Total).data().toString(), QStringLiteral("987,654,321"));
    QCOMPARE(best->index(0, HistoryTableModel::Ended).data().toString(), QStringLiteral("2026-12-14 10:00"));
    QCOMPARE(best->index(1, HistoryTableModel::Total).data().toString(), QStringLiteral("\u221210,000,000"));
    const QString last = plainText(*stats->lastGame());
    QVERIFY2(last.contains(QStringLiteral("腕 \u221212.3")) &&
                 last.contains(QStringLiteral("運 +654,321.0")) &&
                 last.contains(QStringLiteral("正解率 90%")),
             qPrintable(last));

    QSignalSpy reads(&rig.extras().history(), &HistoryKeeper::overviewRead);
    playTheLastPlay(rig, 5000);
    QTRY_COMPARE(model->rowCount(), 3);
    QVERIFY(!reads.isEmpty());
    QTRY_COMPARE(stats->readsUnderway(), 0);
    // The game just played comes with the judgement of the plays the window watched.
    QVERIFY(rig.extras().lastResult().has_value());
    HistoryRow played;
    played.judged = rig.extras().lastResult()->judged;
    QCOMPARE(cell(0, HistoryTableModel::Skill), skillText(played));
    QCOMPARE(cell(0, HistoryTableModel::Luck), luckText(played));
    QCOMPARE(cell(0, HistoryTableModel::Accuracy), accuracyText(played));
    QVERIFY2(plainText(*stats->summaryLabel()).contains(QStringLiteral("ゲーム数 3")),
             qPrintable(plainText(*stats->summaryLabel())));
    QVERIFY(plainText(*stats->lastGame()).contains(QStringLiteral("腕 %1").arg(skillText(played))));
    QHeaderView* header = stats->table()->horizontalHeader();
    const int lastColumn = HistoryTableModel::kColumns - 1;
    // The last column reaches the table's right edge: no empty strip after it.
    QTRY_VERIFY(header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn) >=
                header->viewport()->width());
    QVERIFY(header->stretchLastSection());
  }

  // The score axis makes room for its labels, however many digits they have: nothing runs
  // off the chart's left edge (where a label cut short would show).
  void chartLabelsKeepTheirRoom_data() {
    QTest::addColumn<qint64>("best");
    QTest::addColumn<qint64>("lowest");
    QTest::newRow("8 digits") << qint64{12575155} << qint64{0};
    QTest::newRow("9 digits") << qint64{987654321} << qint64{5};
    QTest::newRow("10 digits, a loss below") << qint64{2147483647} << qint64{-1234567890};
  }
  void chartLabelsKeepTheirRoom() {
    QFETCH(qint64, best);
    QFETCH(qint64, lowest);
    ScoreChart chart;
    chart.resize(900, 240);
    HistoryFigures charts;
    charts.games = charts.known = 2;
    charts.best = best;
    charts.lowest = lowest;
    charts.columns = {HistoryColumn{1, lowest, lowest}, HistoryColumn{1, best, best}};
    charts.bands[0] = charts.bands[9] = 1;
    chart.setFigures(charts);
    const QImage image = chart.grab().toImage();
    const QRgb base = chart.palette().base().color().rgb();
    const int edge = static_cast<int>(4 * image.devicePixelRatio());
    for (int x = 0; x < edge; ++x) {
      for (int y = 0; y < image.height(); ++y)
        QVERIFY2(image.pixel(x, y) == base, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
    }
    // And something is drawn just inside: the widest label itself.
    bool ink = false;
    for (int x = edge; x < edge + 20 * image.devicePixelRatio() && !ink; ++x) {
      for (int y = 0; y < image.height() && !ink; ++y) ink = image.pixel(x, y) != base;
    }
    QVERIFY(ink);
  }

  // A history that cannot be used is said in Japanese, with the folder, the reason and what
  // to do, wrapped to 成績's width however long its path: the window never widens for it.
  void historyTroubleIsSaidWithinTheWindow() {
    const QString deep = dir_.filePath(QStringLiteral("a-data-folder-with-a-long-name-").repeated(8));
    qputenv("XDG_DATA_HOME", QFile::encodeName(deep));
    const QString folder = QFileInfo(History::defaultPath()).absolutePath();
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    {
      QFile file(folder);  // a file where the history's folder would go
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Rig rig;
    rig.extras().showStats();
    StatsWindow* stats = rig.extras().statsWindow();
    const int width = stats->width();
    QTRY_COMPARE(stats->readsUnderway(), 0);
    const QString said = plainText(*stats->lastGame());
    QVERIFY2(said.contains(folder) && said.contains(QStringLiteral("理由：同じ名前のファイルがあります")),
             qPrintable(said));
    QCOMPARE(stats->width(), width);
    QVERIFY(stats->minimumSizeHint().width() < width);
    QVERIFY(stats->lastGame()->width() <= width);
  }

  // After an export, 成績 says where the file went.
  void exportSaysWhereTheFileWent() {
    Rig rig;
    BoxAnswerer answerer(QMessageBox::Ok);
    playTheLastPlay(rig, 5000);
    rig.extras().showStats();
    StatsWindow* stats = rig.extras().statsWindow();
    const QString csv = dir_.filePath(QStringLiteral("exported/games.csv"));
    QVERIFY(QDir().mkpath(QFileInfo(csv).absolutePath()));
    stats->exportTo(csv);
    QTRY_VERIFY(plainText(*stats->findChild<QLabel*>(QStringLiteral("exportNote"))).contains(csv));
    QVERIFY(QFile::exists(csv));
  }

  // Settings are read and replaced only where a file is: anything else at the name is left
  // as it is, with a warning, and the setting lasts for the game only. A link to a file is
  // followed and stays a link; the file's other lines stay; a folder whose name is not UTF-8
  // is that folder.
  void settingsLiveOnlyInAFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("configFolder");
    QTest::addColumn<bool>("kept");
    QTest::newRow("nothing yet") << QStringLiteral("nothing") << QByteArray("c") << true;
    QTest::newRow("a file with other lines") << QStringLiteral("file") << QByteArray("c") << true;
    QTest::newRow("a link to a file") << QStringLiteral("link to file") << QByteArray("c") << true;
    QTest::newRow("folder not UTF-8") << QStringLiteral("nothing") << QByteArray("c\xff\xfe") << true;
    QTest::newRow("a FIFO") << QStringLiteral("fifo") << QByteArray("c") << false;
    QTest::newRow("a link to a FIFO") << QStringLiteral("link to fifo") << QByteArray("c") << false;
    QTest::newRow("a folder") << QStringLiteral("folder") << QByteArray("c") << false;
    QTest::newRow("a link to nothing") << QStringLiteral("link to nothing") << QByteArray("c") << false;
  }
  void settingsLiveOnlyInAFile() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, configFolder);
    QFETCH(bool, kept);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const std::string root =
        QFile::encodeName(dir_.filePath(QStringLiteral("settings-%1").arg(cases_))).toStdString();
    const std::string config = root + "/" + configFolder.toStdString();
    const std::string folder = config + "/ayaboshi";
    const std::string path = folder + "/ayaboshi.conf";
    const std::string elsewhere = root + "/elsewhere";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(elsewhere);
    const std::string otherLines = "[General]\nsomething=else\n";
    if (kind == QLatin1String("file")) {
      QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(otherLines.c_str());
    } else if (kind == QLatin1String("link to file")) {
      QFile file(QFile::decodeName(QByteArray::fromStdString(elsewhere + "/real.conf")));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(otherLines.c_str());
      file.close();
      QVERIFY(::symlink((elsewhere + "/real.conf").c_str(), path.c_str()) == 0);
    } else if (kind == QLatin1String("fifo")) {
      QVERIFY(::mkfifo(path.c_str(), 0600) == 0);
    } else if (kind == QLatin1String("link to fifo")) {
      QVERIFY(::mkfifo((elsewhere + "/pipe").c_str(), 0600) == 0);
      QVERIFY(::symlink((elsewhere + "/pipe").c_str(), path.c_str()) == 0);
    } else if (kind == QLatin1String("folder")) {
      std::filesystem::create_directories(path);
    } else if (kind == QLatin1String("link to nothing")) {
      QVERIFY(::symlink((elsewhere + "/missing").c_str(), path.c_str()) == 0);
    }
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
    const std::string before = describe(path);
    if (!kept) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^設定ファイル ")));
    {
      Rig rig;
      QVERIFY(QTest::qWaitForWindowExposed(&rig.window));  // the first start's tip reads the file too
      rig.extras().setHintWanted(true);
      QVERIFY(rig.extras().hintWanted());
    }
    {
      Rig next;
      QVERIFY(QTest::qWaitForWindowExposed(&next.window));
      QCOMPARE(next.extras().hintWanted(), kept);
    }
    if (kept) {
      QCOMPARE(describe(path), kind == QLatin1String("nothing") ? std::string("file") : before);
      const std::string text = readFile(path);
      QVERIFY2(text.find("[hint]\nshown=true\n") != std::string::npos, text.c_str());
      if (kind != QLatin1String("nothing")) QVERIFY2(text.rfind(otherLines, 0) == 0, text.c_str());
    } else {
      QCOMPARE(describe(path), before);
    }
    // The folder whose name is not UTF-8 is the one the file went to: nothing else was made.
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(root))
      made.push_back(entry.path().filename());
    std::sort(made.begin(), made.end());
    QCOMPARE(made, (std::vector<std::string>{configFolder.toStdString(), "elsewhere"}));
    std::filesystem::remove_all(root);
    qputenv("XDG_CONFIG_HOME", saved);
  }

  // A setting written changes its own value, or adds its own line after its group's last line
  // or its group at the end, and nothing else: the file is the player's, and other versions
  // may have left bytes that are not UTF-8, CRLF endings, a last line without a newline,
  // comments and the same key in other groups.
  void settingsChangeOnlyTheirOwnLine_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QVariant>("read");  // boolValue before the write; null for none
    QTest::addColumn<bool>("value");
    QTest::addColumn<QByteArray>("after");
    const QString hint = QStringLiteral("hint");
    const QVariant none;
    QTest::newRow("an empty file") << QByteArray() << hint << none << true
                                   << QByteArray("[hint]\nshown=true\n");
    QTest::newRow("the value, a line not UTF-8 before it")
        << QByteArray("[General]\nname=\xff\xfe caf\xc3\n[hint]\nshown=false\n") << hint << QVariant(false)
        << true << QByteArray("[General]\nname=\xff\xfe caf\xc3\n[hint]\nshown=true\n");
    QTest::newRow("the value, its blanks and CRLF")
        << QByteArray(" [hint] \r\n  shown = FALSE \r\nnext=1\r\n") << hint << QVariant(false) << true
        << QByteArray(" [hint] \r\n  shown = true \r\nnext=1\r\n");
    QTest::newRow("the value 1") << QByteArray("[hint]\nshown=1\n") << hint << QVariant(true) << false
                                 << QByteArray("[hint]\nshown=false\n");
    QTest::newRow("an empty value") << QByteArray("[hint]\nshown=\n") << hint << QVariant(false) << true
                                    << QByteArray("[hint]\nshown=true\n");
    QTest::newRow("the value, no final newline")
        << QByteArray("[hint]\nshown=false") << hint << QVariant(false) << true
        << QByteArray("[hint]\nshown=true");
    QTest::newRow("a new key, the same key in the next group")
        << QByteArray("[hint]\nother=\x80\n\n[result]\nshown=true\n; \xe3\x81\n") << hint << none << true
        << QByteArray("[hint]\nother=\x80\nshown=true\n\n[result]\nshown=true\n; \xe3\x81\n");
    QTest::newRow("a new key between groups with the key")
        << QByteArray("[result]\nshown=true\n[hint]\na=1\n[other]\nshown=false\n") << hint << none << false
        << QByteArray("[result]\nshown=true\n[hint]\na=1\nshown=false\n[other]\nshown=false\n");
    QTest::newRow("a new key, CRLF") << QByteArray("[hint]\r\na=1\r\n") << hint << none << true
                                     << QByteArray("[hint]\r\na=1\r\nshown=true\r\n");
    QTest::newRow("a new key, no final newline")
        << QByteArray("[hint]\na=1") << hint << none << true << QByteArray("[hint]\na=1\nshown=true");
    QTest::newRow("a new key, CRLF, no final newline")
        << QByteArray("[hint]\r\na=1") << hint << none << true << QByteArray("[hint]\r\na=1\r\nshown=true");
    QTest::newRow("comments and a longer key are not the key")
        << QByteArray("[hint]\n; shown=true\n#shown=true\nshownAt=1\n") << hint << none << false
        << QByteArray("[hint]\n; shown=true\n#shown=true\nshownAt=1\nshown=false\n");
    QTest::newRow("a new group, the key in another")
        << QByteArray("[result]\nshown=false\n") << hint << none << true
        << QByteArray("[result]\nshown=false\n\n[hint]\nshown=true\n");
    QTest::newRow("a new group, CRLF") << QByteArray("[a]\r\nb=1\r\n") << hint << none << true
                                       << QByteArray("[a]\r\nb=1\r\n\r\n[hint]\r\nshown=true\r\n");
    QTest::newRow("a new group after a blank line") << QByteArray("[a]\nb=1\n\n") << hint << none << true
                                                    << QByteArray("[a]\nb=1\n\n[hint]\nshown=true\n");
    QTest::newRow("a new group, no final newline") << QByteArray("[a]\nb=\xff") << hint << none << true
                                                   << QByteArray("[a]\nb=\xff\n\n[hint]\nshown=true");
    QTest::newRow("a group named in Japanese")
        << QByteArray("[ヒント]\r\nshown=true\r\n") << QStringLiteral("ヒント") << QVariant(true) << false
        << QByteArray("[ヒント]\r\nshown=false\r\n");
  }
  void settingsChangeOnlyTheirOwnLine() {
    QFETCH(QByteArray, before);
    QFETCH(QString, group);
    QFETCH(QVariant, read);
    QFETCH(bool, value);
    QFETCH(QByteArray, after);
    const std::string path =
        QFile::encodeName(dir_.filePath(QStringLiteral("bytes-%1.conf").arg(cases_))).toStdString();
    {
      std::ofstream out(path, std::ios::binary);
      out << before.toStdString();
    }
    const SettingsFile settings(path);
    const QString key = QStringLiteral("shown");
    QCOMPARE(settings.boolValue(group, key),
             read.isNull() ? std::nullopt : std::optional<bool>(read.toBool()));
    QVERIFY(settings.setBoolValue(group, key, value));
    QCOMPARE(QByteArray::fromStdString(readFile(path)), after);
    QCOMPARE(settings.boolValue(group, key), std::optional<bool>(value));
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

  // 遊び方 read by a screen reader as a page: every card picture by its name, a row of the
  // hand table as one line, and the arrows' caret where the reading stands.
  void rulesReadAsAPage() {
    Rig rig;
    rig.extras().showRules();
    QTextBrowser* page = rig.extras().rulesWindow()->browser();
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(page);
    QCOMPARE(reading->role(), QAccessible::Document);
    QAccessibleTextInterface* text = reading->textInterface();
    QVERIFY(text != nullptr);
    const QString told = text->text(0, text->characterCount());
    QVERIFY(!told.contains(QChar::ObjectReplacementCharacter));
    QVERIFY(!page->toPlainText().isEmpty() &&
            page->toPlainText().contains(QChar::ObjectReplacementCharacter));

    // The row of おまじない・・: its number, its name, its card by name, its points, one line.
    const QString hand = ayaboshi::ui::toQString(handRow(HandRank::Charm).text);
    const int at = static_cast<int>(told.indexOf(hand));
    QVERIFY2(at > 0, qPrintable(hand + QStringLiteral(" in ") + told.left(1500)));
    int start = 0;
    int end = 0;
    const QString row = text->textAtOffset(at, QAccessible::LineBoundary, &start, &end);
    QVERIFY2(row.contains(QString::number(rankNumber(HandRank::Charm))) &&
                 row.contains(PictureBox::describe(Picture::face(face::Charm))) &&
                 row.contains(QString::number(handRow(HandRank::Charm).points)),
             qPrintable(row));
    QCOMPARE(text->text(start, end), row);
    // The next line is the next row, and the one before the row before.
    int next = 0;
    int nextEnd = 0;
    QVERIFY(!text->textAfterOffset(at, QAccessible::LineBoundary, &next, &nextEnd).isEmpty());
    QCOMPARE(next, end);

    // The caret: where the page's cursor stands, in the text told, both ways.
    text->setCursorPosition(at);
    QCOMPARE(text->cursorPosition(), at);
    QVERIFY(
        text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).contains(hand));
  }

 private:
  QTemporaryDir dir_;
  int cases_ = 0;
};

QTEST_MAIN(ExtrasTest)
#include "ui_extras_test.moc"
