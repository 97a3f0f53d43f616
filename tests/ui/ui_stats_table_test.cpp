// 成績's table of every game: a row for each game from the start, so the scroll bar spans them
// all, each row's game read with its page when the view first shows it (the last row is the
// oldest game) and only the pages used last kept; a click on a column orders every game by it
// as the games' own values order them, the unknown last either way; a game that lands while
// the table is ordered, or that another program adds, takes its place in the order; and what
// went wrong with the history is said once in the window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <algorithm>
#include <array>
#include <optional>

#include "box_answerer.h"
#include "filled_history.h"
#include "hand_clock_rig.h"
#include "stats_window.h"
#include "texts.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

constexpr int kFilled = 500;

// Games whose values the game never writes, each known or not as HistoryRow reads it, beside
// the filled ones: totals past the 32-bit ends (held there, so they tie), sums past 64 bits,
// values that are not whole numbers, a judgement with no plays or with a column of another kind,
// hands past the table, a record that is not a whole number. They all ended at one moment.
const QStringList kOddGames{
    // record value, score, final bonus, plays, bonus plays, best hand
    QStringLiteral("100001, 9999999999, 300, 3, 1, 5"),
    QStringLiteral("100002, 2147483647, 0, 3, 1, 5"),
    QStringLiteral("100003, 9000000000000000000, 9000000000000000000, 3, 1, 5"),
    QStringLiteral("100004, -9000000000000000000, -9000000000000000000, 3, 1, 5"),
    QStringLiteral("100005, -9999999999, 0, 3, 1, 5"),
    QStringLiteral("100006, 12.5, 300, 3, 1, 5"),
    QStringLiteral("100007, 500, 'lots', 3, 1, 5"),
    QStringLiteral("100008, 500, 0, NULL, 3, 0"),
    QStringLiteral("100009, 500, 0, 7, 'z', 47"),
    QStringLiteral("100010, 500, 0, 7, 2, 46"),
    QStringLiteral("12.5, 500, 0, 7, 2, 46"),
};
// judged plays, best holds, points, best expectation, 腕, 運: of games kept apart from the above
const QStringList kOddJudgements{
    QStringLiteral("0, 0, 0, 0, 5, -2"),       // no plays: every hold was the best
    QStringLiteral("'x', 3, 0, 0, 1.5, 2.5"),  // plays as text: not judged
    QStringLiteral("3000000000, 3, 0, 0, 1.5, 2.5"),
    QStringLiteral("10, 3, 0, 0, X'0102', 2.5"),  // 腕 as bytes
    QStringLiteral("10, 3, 0, 0, -1.5, 1e300"),
};

// A history of kFilled games of every kind and the odd ones, as another program makes it.
bool makeHistory(const QString& path) {
  if (!History(path).read() || !fillHistory(path, kFilled)) return false;
  QStringList sql;
  const QString ended = QStringLiteral("'2026-03-01T12:00:00.000Z'");
  for (const QString& values : kOddGames) {
    sql << QStringLiteral(
               "INSERT INTO games (ended_at, record_kind, record_value, score, final_bonus, plays,"
               " bonus_plays, best_hand) VALUES (%1, 'B', %2)")
               .arg(ended, values);
  }
  for (qsizetype i = 0; i < kOddJudgements.size(); ++i) {
    sql << QStringLiteral(
               "INSERT INTO games (ended_at, record_kind, record_value, score, final_bonus, judged_plays,"
               " best_holds, judged_points, best_expectation, skill, luck) VALUES (%1, 'A', %2, 1, 0, %3)")
               .arg(ended)
               .arg(200001 + i)
               .arg(kOddJudgements[i]);
  }
  return runSql(path, sql);
}

// A game's value in a column as HistoryRow holds it; none where it is not known.
using Value = std::optional<std::array<long double, 2>>;
Value valueIn(const HistoryRow& r, GameTableModel::Column column) {
  // Wide enough for every 64-bit whole number and every double.
  const auto of = [](long double a, long double b = 0) { return Value({a, b}); };
  const auto ofKnown = [&](const auto& v) { return v ? of(*v) : Value(); };
  const auto& j = r.judged;
  switch (column) {
    case GameTableModel::Ended: return of(r.endedAt.toMSecsSinceEpoch());
    case GameTableModel::Record: return r.recordValue ? of(r.recordKind, *r.recordValue) : Value();
    case GameTableModel::Score: return ofKnown(r.score);
    case GameTableModel::FinalBonus: return ofKnown(r.finalBonus);
    case GameTableModel::Total: return ofKnown(r.total());
    case GameTableModel::Plays: return r.plays && r.bonusPlays ? of(*r.plays, *r.bonusPlays) : Value();
    case GameTableModel::Skill: return j ? of(j->skill) : Value();
    case GameTableModel::Luck: return j ? of(j->luck) : Value();
    case GameTableModel::Accuracy: return j ? of(j->accuracy()) : Value();
    // The better hand the higher.
    case GameTableModel::BestHand: return r.bestHand ? of(-rankNumber(*r.bestHand)) : Value();
    case GameTableModel::kColumns: break;
  }
  return {};
}

// The games in the order of a column, worked out here: the known by their value, then the
// unknown, each by id among equals, the id going the same way as the value.
QVector<HistoryRow> ordered(QVector<HistoryRow> rows, GameTableModel::Column column, bool descending) {
  std::sort(rows.begin(), rows.end(), [&](const HistoryRow& a, const HistoryRow& b) {
    const Value x = valueIn(a, column);
    const Value y = valueIn(b, column);
    if (x.has_value() != y.has_value()) return x.has_value();
    if (x && *x != *y) return descending ? *x > *y : *x < *y;
    return descending ? a.id > b.id : a.id < b.id;
  });
  return rows;
}

// Each game's record, which tells the games of these histories apart.
QStringList recordsOf(const QVector<HistoryRow>& rows) {
  QStringList out;
  for (const HistoryRow& r : rows) out << recordLine(r);
  return out;
}

// The 記録 of every row as the table shows it, once every row's page has come.
QStringList recordsIn(const HistoryTableModel& model) {
  QStringList out;
  const bool whole = QTest::qWaitFor(
      [&] {
        out.clear();
        for (int row = 0; row < model.rowCount(); ++row)
          out << model.index(row, GameTableModel::Record).data().toString();
        return !out.contains(QString());
      },
      30000);
  if (!whole) out << QStringLiteral("(rows that never came)");
  return out;
}

QVector<HistoryRow> gamesIn(const QString& path) {
  return History(path).read().value_or(QVector<HistoryRow>{});
}

QString plainText(const QLabel& label) {
  return QTextDocumentFragment::fromHtml(label.text()).toPlainText().remove(QChar(0x200B));
}

// 成績 on a history of its own, shown, its first read in.
struct Opened {
  explicit Opened(const QString& folder) : keeper(QFile::encodeName(folder)), stats(keeper, nullptr) {
    stats.show();
    ok = QTest::qWaitForWindowExposed(&stats) &&
         QTest::qWaitFor([&] { return stats.readsUnderway() == 0; }, 30000);
  }
  HistoryTableModel& model() { return *stats.model(); }
  HistoryKeeper keeper;
  StatsWindow stats;
  bool ok = false;
};

}  // namespace

class StatsTableTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    filled_ = dir_.filePath(QStringLiteral("filled.sqlite"));
    QVERIFY(makeHistory(filled_));
    games_ = gamesIn(filled_);
    QCOMPARE(games_.size(), kFilled + kOddGames.size() + kOddJudgements.size());
  }
  void init() { folder_ = dir_.filePath(QStringLiteral("case-%1").arg(++cases_)); }

  // Every game has its row at once; the table holds only the newest page until the view
  // shows more, and the last row, when the table jumps there, is the oldest game.
  void lastRowIsTheOldestGame() {
    QVERIFY(QDir().mkpath(folder_));
    QVERIFY(QFile::copy(filled_, folder_ + QStringLiteral("/history.sqlite")));
    Opened opened(folder_);
    QVERIFY(opened.ok);
    HistoryTableModel& model = opened.model();
    QCOMPARE(model.rowCount(), games_.size());
    QCOMPARE(model.heldPages(), 1);
    QVERIFY(opened.stats.table()->verticalScrollBar()->maximum() > 0);
    opened.stats.table()->scrollToBottom();
    const QModelIndex last = model.index(model.rowCount() - 1, GameTableModel::Record);
    QTRY_COMPARE(last.data().toString(), recordLine(games_.first()));
    QCOMPARE(model.index(0, GameTableModel::Record).data().toString(), recordLine(games_.last()));
  }

  // However far the player scrolls, the table keeps the pages it used last and no more; a
  // page it let go is read again when the view comes back to it.
  void onlyTheLastPagesAreKept() {
    constexpr int kPages = HistoryTableModel::kHeldPages + 8;
    QVERIFY(QDir().mkpath(folder_));
    const QString path = folder_ + QStringLiteral("/history.sqlite");
    QVERIFY(History(path).read().has_value());
    QVERIFY(fillHistory(path, kPages * HistoryTableModel::kPage));
    const QStringList newestFirst = recordsOf(ordered(gamesIn(path), GameTableModel::Ended, true));
    Opened opened(folder_);
    QVERIFY(opened.ok);
    HistoryTableModel& model = opened.model();
    QCOMPARE(model.rowCount(), newestFirst.size());
    for (int page = 0; page < kPages; ++page) {
      const int row = page * HistoryTableModel::kPage + page % HistoryTableModel::kPage;
      opened.stats.table()->scrollTo(model.index(row, 0), QAbstractItemView::PositionAtTop);
      QTRY_COMPARE(model.index(row, GameTableModel::Record).data().toString(), newestFirst[row]);
      QVERIFY2(model.heldPages() <= HistoryTableModel::kHeldPages,
               qPrintable(QString::number(model.heldPages())));
    }
    QCOMPARE(model.heldPages(), HistoryTableModel::kHeldPages);
    opened.stats.table()->scrollToTop();
    QTRY_COMPARE(model.index(1, GameTableModel::Record).data().toString(), newestFirst[1]);
  }

  // A click on a column orders every game by it, either way, as the games' own values order
  // them: the unknown last, equals by id. The table starts again at its top.
  void columnsOrderEveryGame_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    const BestGamesModel headers;
    for (int c = 0; c < GameTableModel::kColumns; ++c) {
      for (const bool descending : {true, false}) {
        QTest::addRow("%s %s", qPrintable(headers.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()),
                      descending ? "descending" : "ascending")
            << c << descending;
      }
    }
  }
  void columnsOrderEveryGame() {
    QFETCH(int, column);
    QFETCH(bool, descending);
    QVERIFY(QDir().mkpath(folder_));
    QVERIFY(QFile::copy(filled_, folder_ + QStringLiteral("/history.sqlite")));
    Opened opened(folder_);
    QVERIFY(opened.ok);
    QTableView& table = *opened.stats.table();
    table.scrollToBottom();
    table.sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(opened.model().order().descending, descending);
    // Unless the click changed nothing (the order of the start).
    if (column != GameTableModel::Ended || !descending) QCOMPARE(table.verticalScrollBar()->value(), 0);
    const QStringList want = recordsOf(ordered(games_, GameTableModel::Column(column), descending));
    const QStringList got = recordsIn(opened.model());
    QCOMPARE(got.size(), want.size());
    for (qsizetype row = 0; row < want.size(); ++row)
      QVERIFY2(got[row] == want[row],
               qPrintable(QStringLiteral("row %1: %2, not %3").arg(row).arg(got[row], want[row])));
  }

  // A game that lands while the table is ordered by a column takes its place in that order:
  // one this game adds, read again with the figures, and one another program adds, found when
  // a page read after it comes.
  void aGameTakesItsPlaceInTheOrder_data() {
    QTest::addColumn<bool>("byAnotherProgram");
    QTest::newRow("this game's") << false;
    QTest::newRow("another program's") << true;
  }
  void aGameTakesItsPlaceInTheOrder() {
    QFETCH(bool, byAnotherProgram);
    QVERIFY(QDir().mkpath(folder_));
    const QString path = folder_ + QStringLiteral("/history.sqlite");
    QVERIFY(QFile::copy(filled_, path));
    Opened opened(folder_);
    QVERIFY(opened.ok);
    opened.stats.table()->sortByColumn(GameTableModel::Total, Qt::DescendingOrder);
    HistoryTableModel& model = opened.model();
    QCOMPARE(recordsIn(model), recordsOf(ordered(games_, GameTableModel::Total, true)));
    // Between the totals of the filled games, and of the moment the odd games ended.
    const HistoryRow game =
        HistoryRow::of(GameSummary{finishedGameRecord(300001), 15000000, 0, 9, 2, HandRank::PieDay},
                       QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    if (byAnotherProgram) {
      QVERIFY(History(path).add(game));
      // The rows held stand as they were until a page comes from the file: an order read again.
      opened.stats.table()->sortByColumn(GameTableModel::Total, Qt::AscendingOrder);
      opened.stats.table()->sortByColumn(GameTableModel::Total, Qt::DescendingOrder);
    } else {
      opened.keeper.add(game);
    }
    QTRY_COMPARE(model.rowCount(), games_.size() + 1);
    const QVector<HistoryRow> now = gamesIn(path);
    QCOMPARE(recordsIn(model), recordsOf(ordered(now, GameTableModel::Total, true)));
    QCOMPARE(model.order(), (HistorySort{HistoryOrder::Total, true}));
    QCOMPARE(opened.stats.table()->horizontalHeader()->sortIndicatorSection(), int(GameTableModel::Total));
  }

  // What went wrong with the history is said once in 成績, not in its note and again in place
  // of the last game: a damaged file moved aside (the note says where), a data folder that
  // cannot be made and a file that cannot be opened (said in place of the last game, also when
  // a game that ends meanwhile meets the same).
  void historyTroubleIsSaidOnce_data() {
    QTest::addColumn<QString>("trouble");
    QTest::newRow("damaged file") << QStringLiteral("damaged");
    QTest::newRow("a file where the data folder goes") << QStringLiteral("folder");
    QTest::newRow("a folder at the file's name") << QStringLiteral("file");
  }
  void historyTroubleIsSaidOnce() {
    QFETCH(QString, trouble);
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder_));
    const QString path = History::defaultPath();
    const QString folder = QFileInfo(path).absolutePath();
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    if (trouble == QLatin1String("damaged")) {
      QVERIFY(QDir().mkpath(folder));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray("not a database, only the player's bytes\n").repeated(200));
    } else if (trouble == QLatin1String("folder")) {
      QFile file(folder);
      QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
      QVERIFY(QDir().mkpath(path));
    }
    QStringList boxes;
    ShownRig rig;
    BoxAnswerer answerer(QMessageBox::Ok, [&](QMessageBox& box) { boxes << box.text(); });
    ExtraWindows& extras = *rig.window.findChild<ExtraWindows*>();
    extras.showStats();
    StatsWindow& stats = *extras.statsWindow();
    // Where the window says something: its labels, the note beside the table, any box.
    const auto said = [&] {
      QStringList out = boxes;
      for (const QLabel* label : stats.findChildren<QLabel*>()) {
        if (label->isVisible()) out << plainText(*label);
      }
      if (extras.historyNote() != nullptr && extras.historyNote()->isVisible())
        out << extras.historyNote()->text();
      return out.join(QLatin1Char('\n'));
    };
    const QString reason = QStringLiteral("理由：");
    QTRY_VERIFY(said().contains(reason));
    QTRY_COMPARE(stats.readsUnderway(), 0);
    QVERIFY2(said().count(reason) == 1, qPrintable(said()));
    const QStringList lines = said().split(QLatin1Char('\n'));
    const auto at =
        std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(reason); });
    const QString first = at == lines.begin() ? *at : *(at - 1) + QLatin1Char('\n') + *at;
    if (trouble == QLatin1String("damaged"))
      QVERIFY2(said().contains(QStringLiteral(".damaged-")), qPrintable(said()));

    QSignalSpy saved(&extras.history(), &HistoryKeeper::saved);
    playTheLastPlay(rig, 5000);
    if (trouble == QLatin1String("damaged")) QTRY_VERIFY(!saved.isEmpty());
    // Asked after the game was handed over: by its answer, all the keeper had to say of the
    // game (it could not be kept either, for the same reason) has been said.
    stats.refresh();
    QTRY_COMPARE(stats.readsUnderway(), 0);
    // What was said of the file once, still once; the game's own trouble keeping its record
    // (the pending folder, in the same place) may come beside it.
    QVERIFY2(said().count(first) == 1, qPrintable(said()));
  }

 private:
  QTemporaryDir dir_;
  QString filled_;
  QVector<HistoryRow> games_;
  QString folder_;
  int cases_ = 0;
};

QTEST_MAIN(StatsTableTest)
#include "ui_stats_table_test.moc"
