// The history at scale: histories of 1,000 to 300,000 games in the store's own file, and for
// each, how long 成績 takes to open (to its first frame, and until it shows the history's
// figures, pictures and table, all from one read of the games), that read alone, reading every
// game whole (the CSV's read), the file's whole check, and a game's save: the time the game's
// thread spends at a game's end (the record kept on disk, then the game handed in), and the
// time until it has landed in the file. Then, for each size, 成績's table ordered by each of
// its columns either way: the read of its last page on a connection that has not read that
// order yet (every game's id sorted first), and the same page again with the order held.
//
//   ayaboshi-history-bench [--games 1000,10000,100000,300000] [--runs 5] [--folder DIR]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Each size is filled
// once (in one transaction, as a long-kept history looks), then each measure is taken `runs`
// times with a fresh keeper and window; the medians are printed as a Markdown table.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "history.h"
#include "history_keeper.h"
#include "stats_window.h"

using namespace ayaboshi;

namespace {

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double most(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

GameJudgement judgement(QRandomGenerator& random) {
  GameJudgement j;
  j.plays = random.bounded(1, 40);
  j.bestHolds = random.bounded(j.plays + 1);
  j.skill = -random.bounded(100000) / 7.0;
  j.luck = random.bounded(-200000, 200000) / 3.0;
  return j;
}

// `games` games as the game would have kept them over years, into a file History made.
bool fill(const QByteArray& path, int games) {
  if (!History(path).read()) return false;
  bool ok = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(QString::fromLocal8Bit(path));
    ok = db.open() && db.transaction();
    QSqlQuery q(db);
    ok =
        ok && q.prepare(QStringLiteral(
                  "INSERT INTO games (game_key, ended_at, record_kind, record_value, record_written, score,"
                  " final_bonus, plays, bonus_plays, best_hand, judged_plays, best_holds, judged_points,"
                  " best_expectation, skill, luck) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QRandomGenerator random(static_cast<quint32>(games));
    // Every game ended before now, so that the games the benchmark ends land after them, in
    // order, as a player's do.
    QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-qint64{games} * 3600);
    for (int i = 0; ok && i < games; ++i) {
      at = at.addSecs(random.bounded(60, 3600));
      const int score = random.bounded(-20000, 3000000);
      const GameJudgement j = judgement(random);
      const QVariant none;
      const bool judged = i >= games / 2;  // the older half kept before games were judged
      q.addBindValue(QStringLiteral("%1-%2").arg(games).arg(i));
      q.addBindValue(at.toString(Qt::ISODateWithMs));
      q.addBindValue(QStringLiteral("B"));
      q.addBindValue(score);
      q.addBindValue(score);
      q.addBindValue(0);
      q.addBindValue(random.bounded(1, 40));
      q.addBindValue(random.bounded(0, 25));
      q.addBindValue(random.bounded(1, 27));
      q.addBindValue(judged ? QVariant(j.plays) : none);
      q.addBindValue(judged ? QVariant(j.bestHolds) : none);
      q.addBindValue(judged ? QVariant(score) : none);
      q.addBindValue(judged ? QVariant(score - j.skill - j.luck) : none);
      q.addBindValue(judged ? QVariant(j.skill) : none);
      q.addBindValue(judged ? QVariant(j.luck) : none);
      ok = q.exec();
      if (!ok) std::fprintf(stderr, "fill: %s\n", qPrintable(q.lastError().text()));
    }
    ok = ok && db.commit();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("fill"));
  return ok;
}

// Sleeps until an event comes, as the game's own loop does: a loop spinning here would take
// a core from the history's thread on a machine of two.
template <typename Done>
bool waitFor(Done done, int timeoutMs = 60000) {
  QDeadlineTimer deadline(timeoutMs);
  QTimer wake;
  wake.start(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Notes the first paint of a window.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) {}
  double at = -1.0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && at < 0) at = ms(clock_);
    return false;
  }

 private:
  const QElapsedTimer& clock_;
};

struct Figures {
  std::vector<double> firstFrame, shown, overview, readAll, check, handIn, landed, firstLanded;
};

GameSummary aGame(int n) {
  GameSummary g;
  g.record = finishedGameRecord(1000 + n);
  g.score = 1000 + n;
  g.plays = 11;
  g.bonusPlays = 10;
  g.bestHand = HandRank::Pair;
  return g;
}

void measure(const QByteArray& folder, Figures& f, int run) {
  const QByteArray path = folder + '/' + History::kFileName;
  QRandomGenerator random(static_cast<quint32>(run));
  {
    // 成績 opened with a keeper that has not touched the file yet, as at the first F2.
    QElapsedTimer clock;
    clock.start();
    HistoryKeeper keeper(folder);
    FirstPaint paint(clock);
    ui::StatsWindow stats(keeper, nullptr);
    stats.installEventFilter(&paint);
    // After the window has taken the answer in: painted with it, at once.
    double shown = -1.0;
    QObject::connect(&keeper, &HistoryKeeper::overviewRead, [&] {
      stats.repaint();
      shown = ms(clock);
    });
    stats.show();
    if (!waitFor([&] { return shown >= 0 && paint.at >= 0; })) std::fprintf(stderr, "成績 never read\n");
    f.firstFrame.push_back(paint.at);
    f.shown.push_back(shown);

    // Games ending with 成績 open: what the game's thread spends at the end of a game (the
    // record kept before kekka.txt, how that went, and the game's report), and when the game
    // is in the file.
    for (int i = 0; i < 3; ++i) {
      bool landed = false;
      const auto connection =
          QObject::connect(&keeper, &HistoryKeeper::landed, [&](const HistoryRow&) { landed = true; });
      QElapsedTimer t;
      t.start();
      const GameSummary game = aGame(i);
      keeper.recordComing(game.record, folder + "/kekka.txt");
      keeper.recordWritten(true);
      keeper.gameEnded(game, judgement(random));
      f.handIn.push_back(ms(t));
      waitFor([&] { return landed; });
      f.landed.push_back(ms(t));
      QObject::disconnect(connection);
    }
  }
  {
    // The first game saved by a program that has not opened the file yet: the check runs first.
    HistoryKeeper keeper(folder);
    bool landed = false;
    QObject::connect(&keeper, &HistoryKeeper::landed, [&](const HistoryRow&) { landed = true; });
    QElapsedTimer t;
    t.start();
    keeper.gameEnded(aGame(9), judgement(random));
    f.handIn.push_back(ms(t));
    waitFor([&] { return landed; });
    f.firstLanded.push_back(ms(t));
  }
  {
    History h(path);
    h.open();
    QElapsedTimer t;
    t.start();
    if (!h.overview(300, ui::HistoryTableModel::kPage)) std::fprintf(stderr, "%s\n", qPrintable(h.problem()));
    f.overview.push_back(ms(t));
  }
  {
    QElapsedTimer t;
    t.start();
    History h(path);
    h.read();
    f.readAll.push_back(ms(t));
  }
  {
    History h(path);
    h.open();
    QElapsedTimer t;
    t.start();
    h.check();
    f.check.push_back(ms(t));
  }
}

// The last page of every order, `runs` times each; the medians as a Markdown table.
void measurePages(const QByteArray& path, int games, int runs) {
  const int page = ui::HistoryTableModel::kPage;
  const int last = std::max(0, games - page);
  const ui::BestGamesModel columns;
  for (int c = 0; c < ui::GameTableModel::kColumns; ++c) {
    for (const bool descending : {true, false}) {
      const HistorySort sort{static_cast<HistoryOrder>(c), descending};
      std::vector<double> first, held;
      for (int run = 0; run < runs; ++run) {
        History h(path);
        if (!h.open()) std::fprintf(stderr, "%s\n", qPrintable(h.problem()));
        QElapsedTimer t;
        t.start();
        const auto one = h.page(sort, last, page);
        first.push_back(ms(t));
        t.restart();
        const auto again = h.page(sort, last, page);
        held.push_back(ms(t));
        if (!one || !again || one->rows.size() != std::min(games, page))
          std::fprintf(stderr, "the last page not read\n");
      }
      std::printf("| %d | %s, %s | %.1f ms | %.2f ms |\n", games,
                  qPrintable(columns.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()),
                  descending ? "descending" : "ascending", median(first), median(held));
    }
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QList<int> sizes{1000, 10000, 100000, 300000};
  int runs = 5;
  QString base;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--games")) {
      sizes.clear();
      for (const QString& n : args[i + 1].split(QLatin1Char(','))) sizes << n.toInt();
    } else if (args[i] == QLatin1String("--runs")) {
      runs = std::max(1, args[i + 1].toInt());
    } else if (args[i] == QLatin1String("--folder")) {
      base = args[i + 1];
    } else {
      std::fprintf(stderr, "usage: ayaboshi-history-bench [--games N,N,...] [--runs R] [--folder DIR]\n");
      return 2;
    }
  }
  QTemporaryDir temp(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/ayaboshi-history-bench-XXXXXX")
                                    : base + QStringLiteral("/ayaboshi-history-bench-XXXXXX"));
  if (!temp.isValid()) return 1;
  std::printf(
      "| games | file | 成績: first frame | figures, pictures and table shown | their read |"
      " reading every game whole | whole-file check | game's thread per game end (max) | landed, file open |"
      " landed, first save of a start |\n"
      "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const int games : sizes) {
    const QByteArray folder = QFile::encodeName(temp.filePath(QString::number(games)));
    QDir().mkpath(QString::fromLocal8Bit(folder));
    if (!fill(folder + '/' + History::kFileName, games)) return 1;
    Figures f;
    for (int run = 0; run < runs; ++run) measure(folder, f, run);
    const qint64 bytes = QFileInfo(QString::fromLocal8Bit(folder + '/' + History::kFileName)).size();
    std::printf(
        "| %d | %.1f MB | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.2f ms | %.1f ms | %.1f ms |\n",
        games, bytes / 1e6, median(f.firstFrame), median(f.shown), median(f.overview), median(f.readAll),
        median(f.check), most(f.handIn), median(f.landed), median(f.firstLanded));
    std::fflush(stdout);
  }
  std::printf(
      "\n| games | table ordered by | its last page, first read | its last page, order held |\n"
      "|---:|---|---:|---:|\n");
  for (const int games : sizes) {
    const QByteArray folder = QFile::encodeName(temp.filePath(QString::number(games)));
    measurePages(folder + '/' + History::kFileName, games, runs);
  }
  return 0;
}
