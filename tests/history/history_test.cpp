// The history on real SQLite files: a game lands whole or not at all, a damaged file is moved
// aside (whatever the damage) and a fresh one works, a file of a newer game is never touched,
// an export replaces a file only whole, games wait on disk while another program holds the
// file and land when it lets go, kills and many writers at once lose and add nothing, and the
// file is where the environment's bytes say.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <vector>

#include "history.h"
#include "history_keeper.h"
#include "statistics.h"

extern char** environ;

using namespace ayaboshi;

Q_DECLARE_METATYPE(ayaboshi::HistoryRow)

namespace {

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs statements on the file apart from History, as another program would.
bool runSql(const QString& path, const QStringList& statements) {
  bool ok = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    db.setDatabaseName(path);
    ok = db.open();
    QSqlQuery q(db);
    for (const QString& s : statements) {
      if (ok && !q.exec(s)) {
        qWarning() << s << q.lastError().text();
        ok = false;
      }
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("other"));
  return ok;
}

// The file's integrity as another program sees it, and the record values of its games in the
// order they ended.
QString integrity(const QString& path, QVector<qint64>* values = nullptr) {
  QString result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(path);
    if (!db.open()) return QStringLiteral("cannot open");
    QSqlQuery q(db);
    result = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString()
                                                                          : q.lastError().text();
    if (values != nullptr && q.exec(QStringLiteral("SELECT record_value FROM games ORDER BY ended_at, id"))) {
      while (q.next()) values->push_back(q.value(0).toLongLong());
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("check"));
  return result;
}

int gamesIn(const QString& path) {
  QVector<qint64> values;
  integrity(path, &values);
  return static_cast<int>(values.size());
}

QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString writer() { return QCoreApplication::applicationDirPath() + QStringLiteral("/history_writer"); }

GameSummary gameWorth(qint64 value) {
  GameSummary game;
  game.recordValue = value;
  game.score = static_cast<int32_t>(value);
  game.plays = 11;
  game.bonusPlays = 10;
  game.bestHand = HandRank::PieDay;
  return game;
}

GameJudgement aJudgement() {
  GameJudgement j;
  j.plays = 11;
  j.bestHolds = 9;
  j.points = 123456789012;
  j.bestExpectation = 1234.0625;
  j.skill = -17.333333333333332;
  j.luck = 0.1 + 0.2;
  return j;
}

bool sameJudgement(const std::optional<GameJudgement>& a, const std::optional<GameJudgement>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->plays == b->plays && a->bestHolds == b->bestHolds && a->points == b->points &&
         a->bestExpectation == b->bestExpectation && a->skill == b->skill && a->luck == b->luck;
}

// The i-th game of an old history made by makeOldHistory().
struct OldGame {
  QDateTime endedAt;
  char kind;
  qint64 value;
  int score;
  bool known;  // the second version's games known only by their record have no score
  std::optional<bool> written;
  QString key;
};
OldGame oldGame(int i) {
  const std::optional<bool> written = i % 3 == 0 ? std::nullopt : std::optional<bool>(i % 3 == 1);
  return {QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(qint64{i} * 1001),
          i % 7 == 0 ? 'A' : 'B',
          qint64{i} * 1000003,
          i * 17,
          i % 5 != 0,
          written,
          i % 2 == 0 ? QString() : QStringLiteral("key-%1").arg(i)};
}

// A history file as an older game left it, with `games` games, made by another program.
bool makeOldHistory(const QString& path, int version, int games) {
  QStringList sql;
  if (version == 1) {
    sql << QStringLiteral(
        "CREATE TABLE games (id INTEGER PRIMARY KEY, ended_at TEXT NOT NULL,"
        " record_kind TEXT NOT NULL CHECK (record_kind IN ('A', 'B')),"
        " record_value INTEGER NOT NULL, score INTEGER NOT NULL,"
        " final_bonus INTEGER NOT NULL, plays INTEGER NOT NULL,"
        " bonus_plays INTEGER NOT NULL, best_hand INTEGER NOT NULL)");
  } else {
    sql << QStringLiteral(
               "CREATE TABLE games (id INTEGER PRIMARY KEY, game_key TEXT UNIQUE,"
               " ended_at TEXT NOT NULL, record_kind TEXT NOT NULL CHECK (record_kind IN ('A', 'B')),"
               " record_value INTEGER NOT NULL,"
               " record_written INTEGER CHECK (record_written IN (0, 1)), score INTEGER,"
               " final_bonus INTEGER, plays INTEGER, bonus_plays INTEGER, best_hand INTEGER)")
        << QStringLiteral("CREATE INDEX games_in_order ON games (ended_at, id)");
  }
  sql << QStringLiteral("BEGIN");
  const auto text = [](const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); };
  for (int i = 0; i < games; ++i) {
    const OldGame g = oldGame(i);
    const QString ended = g.endedAt.toString(Qt::ISODateWithMs);
    if (version == 1) {
      sql << QStringLiteral(
                 "INSERT INTO games (ended_at, record_kind, record_value, score, final_bonus, plays,"
                 " bonus_plays, best_hand) VALUES ('%1', '%2', %3, %4, 300, 11, 10, 5)")
                 .arg(ended, QChar::fromLatin1(g.kind))
                 .arg(g.value)
                 .arg(g.score);
    } else {
      const QVariant none;
      sql << QStringLiteral(
                 "INSERT INTO games (game_key, ended_at, record_kind, record_value, record_written,"
                 " score, final_bonus, plays, bonus_plays, best_hand)"
                 " VALUES (%1, '%2', '%3', %4, %5, %6, %7, %8, %9, %10)")
                 .arg(g.key.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(g.key), ended,
                      QChar::fromLatin1(g.kind))
                 .arg(g.value)
                 .arg(text(g.written ? QVariant(*g.written ? 1 : 0) : none),
                      text(g.known ? QVariant(g.score) : none), text(g.known ? QVariant(300) : none),
                      text(g.known ? QVariant(11) : none), text(g.known ? QVariant(10) : none),
                      text(g.known ? QVariant(5) : none));
    }
  }
  sql << QStringLiteral("COMMIT") << QStringLiteral("PRAGMA user_version = %1").arg(version);
  return runSql(path, sql);
}

// `games` games straight into a history of this version, in one transaction: some end at the
// same moment as the one before, some are known by their record only, some were judged.
bool fillHistory(const QString& path, int games, bool outOfOrder = false) {
  bool ok = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    ok = db.open() && db.transaction();
    QSqlQuery q(db);
    ok =
        ok &&
        q.prepare(QStringLiteral(
            "INSERT INTO games (game_key, ended_at, record_kind, record_value, score, final_bonus, plays,"
            " bonus_plays, best_hand, judged_plays, best_holds, judged_points, best_expectation, skill, luck)"
            " VALUES (?, ?, ?, ?, ?, ?, 11, 10, 5, ?, ?, 0, 0, ?, ?)"));
    QRandomGenerator random(static_cast<quint32>(games));
    QDateTime at(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; ok && i < games; ++i) {
      if (random.bounded(4) != 0) at = at.addSecs(random.bounded(1, 600));
      const bool known = random.bounded(10) != 0;
      const bool judged = known && random.bounded(3) != 0;
      const int plays = random.bounded(1, 40);
      const QVariant none;
      q.addBindValue(QStringLiteral("fill-%1").arg(i));
      // Every seventh game, out of order, ended a day before the others.
      q.addBindValue((outOfOrder && i % 7 == 3 ? at.addDays(-1) : at).toString(Qt::ISODateWithMs));
      q.addBindValue(random.bounded(8) == 0 ? QStringLiteral("A") : QStringLiteral("B"));
      q.addBindValue(i);
      q.addBindValue(known ? QVariant(random.bounded(-50000, 30000000)) : none);
      q.addBindValue(known ? QVariant(random.bounded(0, 5) * 1000) : none);
      q.addBindValue(judged ? QVariant(plays) : none);
      q.addBindValue(judged ? QVariant(random.bounded(plays + 1)) : none);
      q.addBindValue(judged ? QVariant(-random.bounded(100000) / 7.0) : none);
      q.addBindValue(judged ? QVariant(random.bounded(-200000, 200000) / 3.0) : none);
      ok = q.exec();
      if (!ok) qWarning() << q.lastError().text();
    }
    ok = ok && db.commit();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("fill"));
  return ok;
}

// Where two readings of the pictures differ, or empty when they are the same to the last bit.
QString differenceOf(const HistoryCharts& a, const HistoryCharts& b) {
  if (a.games != b.games || a.known != b.known || a.best != b.best || a.lowest != b.lowest)
    return QStringLiteral("counts or ends");
  if (a.bands != b.bands) return QStringLiteral("bands");
  if (a.columns.size() != b.columns.size())
    return QStringLiteral("%1 columns against %2").arg(a.columns.size()).arg(b.columns.size());
  for (qsizetype i = 0; i < a.columns.size(); ++i) {
    const HistoryColumn& x = a.columns[i];
    const HistoryColumn& y = b.columns[i];
    if (x.known != y.known || x.lowest != y.lowest || x.highest != y.highest || x.judged != y.judged ||
        x.luckLowest != y.luckLowest || x.luckHighest != y.luckHighest || x.plays != y.plays ||
        x.bestHolds != y.bestHolds)
      return QStringLiteral("column %1").arg(i);
  }
  return {};
}

// Whether the pictures read from the kept ranges are those of every game, for many column
// counts; the ranges must count every game, or charts() would have read every game itself.
QString chartsDifference(History& h, const QString& path) {
  int ranged = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ranges"));
    db.setDatabaseName(path);
    QSqlQuery q(db);
    if (db.open() &&
        q.exec(QStringLiteral("SELECT IFNULL(SUM(games), 0) - (SELECT COUNT(*) FROM games)"
                              " FROM games_ranges WHERE level = 12")) &&
        q.next())
      ranged = q.value(0).toInt();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("ranges"));
  if (ranged != 0) return QStringLiteral("the ranges do not count every game");
  for (const int columns : {1, 2, 3, 7, 8, 9, 64, 97, 273, 300, 1000, 4099}) {
    const auto quick = h.charts(columns);
    const auto plain = h.chartsOfEveryGame(columns);
    if (!quick || !plain) return h.problem();
    if (const QString d = differenceOf(*quick, *plain); !d.isEmpty())
      return QStringLiteral("%1 columns: %2").arg(columns).arg(d);
  }
  return {};
}

// Another program holding the file's write lock until release() or the end of the scope.
class Holder {
 public:
  explicit Holder(const QString& path) {
    process_.start(writer(), {path, QStringLiteral("hold")});
    held_ = process_.waitForReadyRead(10000) && process_.readLine().trimmed() == "held";
  }
  ~Holder() { release(); }
  bool held() const { return held_; }
  void release() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    process_.waitForFinished(10000);
  }

 private:
  QProcess process_;
  bool held_ = false;
};

// Runs the writer with these environment variables changed (a null value unsets one), byte
// for byte: QProcess would pass them through QString.
int runWriterWithEnvironment(const std::map<std::string, QByteArray>& changes, const QStringList& args) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (changes.count(entry.substr(0, entry.find('='))) == 0) env.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (!value.isNull()) env.push_back(name + "=" + value.toStdString());
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = writer().toStdString();
  std::vector<std::string> argStrings{program};
  for (const QString& a : args) argStrings.push_back(a.toStdString());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  ::posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool isRegularFile(const QByteArray& path) {
  struct stat st {};
  return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names in a folder, as bytes.
QList<QByteArray> namesIn(const QByteArray& folder) {
  QList<QByteArray> out;
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) return out;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (name != "." && name != "..") out << name;
  }
  ::closedir(dir);
  return out;
}

}  // namespace

class HistoryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Local times are Tokyo's, whatever the machine's.
    qputenv("TZ", "Asia/Tokyo");
    QVERIFY(base_.isValid());
    // A history of a few thousand games, the model every damaged file is made from.
    model_ = base_.filePath(QStringLiteral("model.sqlite"));
    QVERIFY(History(model_).read().has_value());
    QStringList insert{QStringLiteral("BEGIN")};
    for (int i = 0; i < 3000; ++i) {
      insert
          << QStringLiteral(
                 "INSERT INTO games (game_key, ended_at, record_kind, record_value, record_written, score,"
                 " final_bonus, plays, bonus_plays, best_hand) VALUES ('k%1', '2026-01-01T00:00:%2.%3Z', 'B',"
                 " %1, 1, %1, 300, 11, 10, 5)")
                 .arg(i)
                 .arg(i / 1000 + 10)
                 .arg(i % 1000, 3, 10, QLatin1Char('0'));
    }
    insert << QStringLiteral("COMMIT");
    QVERIFY(runSql(model_, insert));
    QCOMPARE(gamesIn(model_), 3000);
    QVERIFY(!QFile::exists(model_ + QStringLiteral("-wal")));
  }

  void gameLandsWithItsRecord() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/history.sqlite"));
    GameSummary game{'A', 17, 1600000000, 12300, 9, 8, HandRank::PieDay};
    {
      History h(path);
      HistoryRow row{QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), game};
      row.recordWritten = true;
      QVERIFY2(h.add(row), qPrintable(h.problem()));
    }
    History again(path);
    const auto rows = again.rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].game.recordKind, 'A');
    QCOMPARE(rows[0].game.recordValue, 17);
    QCOMPARE(rows[0].game.score, 1600000000);
    QCOMPARE(rows[0].total(), 1600012300);
    QCOMPARE(rows[0].game.bestHand, HandRank::PieDay);
    QCOMPARE(rows[0].recordWritten, std::optional<bool>(true));
    QCOMPARE(rows[0].endedAt.toString(Qt::ISODate), QStringLiteral("2026-01-02T03:04:05Z"));
    QVERIFY(csvOf(rows).contains(
        QStringLiteral("2026-01-02T03:04:05.000Z,A,17,1600000000,12300,1600012300,9,8,5,1")));
    QCOMPARE(integrity(path), QStringLiteral("ok"));
  }

  // Games only known by their record (the program ended before the rest came) keep what is
  // unknown empty, and a game handed in twice lands once.
  void unknownPartsStayEmptyAndAKeyLandsOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    History h(path);
    HistoryRow cut{QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), GameSummary{'A', 12, 0, 0, 0, 0}};
    cut.summaryKnown = false;
    cut.key = QStringLiteral("the-same-game");
    QVERIFY(h.add(cut));
    QVERIFY(h.add(cut));
    const auto rows = h.rows();
    QCOMPARE(rows.size(), 1);
    QVERIFY(!rows[0].summaryKnown);
    QVERIFY(!rows[0].recordWritten.has_value());
    QVERIFY(csvOf(rows).endsWith(
        QStringLiteral("2026-01-02T03:04:05.000Z,A,12,,,,,,,,2026-01-02T12:04:05+09:00,,,,\r\n")));
  }

  // Each line of the CSV: the first exports' columns as they were, then the time in local time
  // with its offset (the test runs in Tokyo), the best hand by name, 腕, 運 and the accuracy,
  // empty where the game was not judged or is not known.
  void csvSaysEachGameUnambiguously_data() {
    QTest::addColumn<HistoryRow>("row");
    QTest::addColumn<QString>("line");
    const QDateTime at(QDate(2026, 12, 14), QTime(6, 4, 5, 120), Qt::UTC);
    HistoryRow judged{at, GameSummary{'B', 961, 900, 61, 11, 10, HandRank::PieDay}};
    judged.recordWritten = true;
    judged.judged = aJudgement();
    QTest::newRow("judged")
        << judged
        << QStringLiteral(
               "2026-12-14T06:04:05.120Z,B,961,900,61,961,11,10,%1,1,"
               "2026-12-14T15:04:05+09:00,ミートパイ記念日（楓＋ミートパイ＋義弘）,-17.33,0.30,0.8182\r\n")
               .arg(rankNumber(HandRank::PieDay));
    HistoryRow kept = judged;
    kept.judged.reset();
    kept.recordWritten = false;
    kept.game.bestHand = HandRank::NoHand;
    QTest::newRow("kept before judging")
        << kept
        << QStringLiteral(
               "2026-12-14T06:04:05.120Z,B,961,900,61,961,11,10,%1,0,2026-12-14T15:04:05+09:00,役なし,,,\r\n")
               .arg(rankNumber(HandRank::NoHand));
    HistoryRow late{at.addDays(-200), GameSummary{'A', 5, 0, 0, 0, 0}};
    late.summaryKnown = false;
    QTest::newRow("known by its record only")
        << late << QStringLiteral("2026-05-28T06:04:05.120Z,A,5,,,,,,,,2026-05-28T15:04:05+09:00,,,,\r\n");
  }
  void csvSaysEachGameUnambiguously() {
    QFETCH(HistoryRow, row);
    QFETCH(QString, line);
    const QStringList lines = csvOf({row}).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0],
             QStringLiteral("ended_at_utc,record_kind,record_value,score,final_bonus,total,plays,bonus_plays,"
                            "best_hand,record_written,ended_at,best_hand_name,skill,luck,accuracy"));
    QCOMPARE(lines[1] + QStringLiteral("\r\n"), line);
    QCOMPARE(lines[2], QString());
  }

  // A file of an older version, with thousands of games, is brought forward when it is opened:
  // every game keeps its values, what the version did not record stays unknown, and no old
  // game has a judgement. A judged game then lands beside them with its own.
  void olderVersionsAreBroughtForward_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("first version") << 1;
    QTest::newRow("second version") << 2;
  }
  void olderVersionsAreBroughtForward() {
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    constexpr int kGames = 5000;
    QVERIFY(makeOldHistory(path, version, kGames));
    History h(path);
    HistoryRow judged{QDateTime(QDate(2027, 1, 2), QTime(0, 0), Qt::UTC), gameWorth(5)};
    judged.judged = aJudgement();
    QVERIFY2(h.add(judged), qPrintable(h.problem()));
    const auto rows = h.rows();
    QCOMPARE(rows.size(), kGames + 1);
    for (int i = 0; i < kGames; ++i) {
      const HistoryRow& r = rows[i];
      const OldGame old = oldGame(i);
      QCOMPARE(r.endedAt, old.endedAt);
      QCOMPARE(r.game.recordKind, old.kind);
      QCOMPARE(r.game.recordValue, old.value);
      QCOMPARE(r.summaryKnown, version == 1 || old.known);
      if (r.summaryKnown) {
        QCOMPARE(r.game.score, old.score);
        QCOMPARE(r.game.finalBonus, 300);
        QCOMPARE(r.game.plays, 11);
        QCOMPARE(r.game.bonusPlays, 10);
        QCOMPARE(r.game.bestHand, HandRank::PieDay);
      }
      QCOMPARE(r.recordWritten, version == 1 ? std::nullopt : old.written);
      QCOMPARE(r.key, version == 1 ? QString() : old.key);
      QVERIFY(!r.judged.has_value());
    }
    QCOMPARE(rows.back().game.recordValue, 5);
    QVERIFY(sameJudgement(rows.back().judged, aJudgement()));
    // The totals 成績 reads without adding every game up count the old games too.
    const auto overview = h.overview(10);
    QVERIFY(overview.has_value());
    qint64 sum = 0;
    int known = 0;
    for (const HistoryRow& r : rows) {
      if (!r.summaryKnown) continue;
      sum += r.total();
      ++known;
    }
    QCOMPARE(overview->totals.games, kGames + 1);
    QCOMPARE(overview->totals.known, known);
    QCOMPARE(overview->totals.sum, sum);
    QCOMPARE(overview->totals.aRecords, int(std::count_if(rows.begin(), rows.end(), [](const HistoryRow& r) {
               return r.game.recordKind == 'A';
             })));
    // The pictures' ranges are made from the old games.
    const QString difference = chartsDifference(h, path);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(integrity(path), QStringLiteral("ok"));
    History again(path);
    QCOMPARE(again.rows().size(), kGames + 1);
  }

  // What 成績 reads of a history (totals, median, a range per column, the bands, the games a
  // page at a time newest first) is what every game read one by one says, for histories of
  // every shape: none, one, an even and an odd count, games that ended at the same moment,
  // games known by their record only, judged and not, and more games than columns.
  void overviewIsWhatEveryGameSays_data() {
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("pageSize");
    QTest::newRow("none") << 0 << 100 << 10;
    QTest::newRow("one") << 1 << 100 << 10;
    QTest::newRow("two") << 2 << 100 << 1;
    QTest::newRow("fewer than the columns, odd") << 77 << 100 << 10;
    QTest::newRow("a page exactly") << 30 << 100 << 10;
    QTest::newRow("many per column, even") << 3000 << 97 << 200;
    // Games that waited while another program held the file land after later ones.
    QTest::newRow("landed out of order") << -3001 << 97 << 200;
  }
  void overviewIsWhatEveryGameSays() {
    QFETCH(int, games);
    QFETCH(int, columns);
    QFETCH(int, pageSize);
    const bool outOfOrder = games < 0;
    games = std::abs(games);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(History(path).read().has_value());
    QVERIFY(fillHistory(path, games, outOfOrder));
    History h(path);
    const auto all = h.read();
    QVERIFY(all.has_value());
    QCOMPARE(all->size(), games);
    const auto o = h.overview(pageSize);
    QVERIFY2(o.has_value(), qPrintable(h.problem()));
    const auto charts = h.charts(columns);
    QVERIFY2(charts.has_value(), qPrintable(h.problem()));

    // The totals, worked out here from every game.
    QVector<qint64> known;
    int a = 0;
    for (const HistoryRow& r : *all) {
      if (r.game.recordKind == 'A') ++a;
      if (r.summaryKnown) known << r.total();
    }
    std::sort(known.begin(), known.end());
    QCOMPARE(o->totals.games, games);
    QCOMPARE(o->totals.aRecords, a);
    QCOMPARE(o->totals.bRecords, games - a);
    QCOMPARE(o->totals.known, known.size());
    if (!known.isEmpty()) {
      QCOMPARE(o->totals.best, known.back());
      QCOMPARE(o->totals.lowest, known.front());
    }
    QCOMPARE(o->totals.mean(), mean(known));
    QCOMPARE(o->totals.median, medianOfSorted(known));
    QCOMPARE(h.median(), std::optional<double>(medianOfSorted(known)));
    QCOMPARE(charts->games, games);
    QCOMPARE(charts->known, known.size());
    if (!known.isEmpty()) {
      QCOMPARE(charts->best, known.back());
      QCOMPARE(charts->lowest, known.front());
    }

    // A column per game while there are fewer games than columns; each column the lowest and
    // highest of its games.
    const int used = std::min(columns, games);
    QCOMPARE(charts->columns.size(), used);
    QVector<HistoryColumn> expected(used);
    QVector<bool> seenKnown(used), seenJudged(used);
    for (int i = 0; i < games; ++i) {
      const HistoryRow& r = (*all)[i];
      HistoryColumn& c = expected[static_cast<qsizetype>(qint64{i} * used / games)];
      const int at = static_cast<int>(qint64{i} * used / games);
      if (r.summaryKnown) {
        c.lowest = seenKnown[at] ? std::min(c.lowest, r.total()) : r.total();
        c.highest = seenKnown[at] ? std::max(c.highest, r.total()) : r.total();
        seenKnown[at] = true;
        ++c.known;
      }
      if (r.judged) {
        c.luckLowest = seenJudged[at] ? std::min(c.luckLowest, r.judged->luck) : r.judged->luck;
        c.luckHighest = seenJudged[at] ? std::max(c.luckHighest, r.judged->luck) : r.judged->luck;
        seenJudged[at] = true;
        ++c.judged;
        c.plays += r.judged->plays;
        c.bestHolds += r.judged->bestHolds;
      }
    }
    for (int i = 0; i < used; ++i) {
      const HistoryColumn& got = charts->columns[i];
      const HistoryColumn& want = expected[i];
      QVERIFY2(got.known == want.known && got.judged == want.judged && got.plays == want.plays &&
                   got.bestHolds == want.bestHolds &&
                   (want.known == 0 || (got.lowest == want.lowest && got.highest == want.highest)) &&
                   (want.judged == 0 ||
                    (got.luckLowest == want.luckLowest && got.luckHighest == want.luckHighest)),
               qPrintable(QStringLiteral("column %1").arg(i)));
    }

    // Ten bands of equal width from min(0, lowest) to the best.
    std::array<int, 10> bands{};
    if (!known.isEmpty()) {
      const qint64 lo = std::min<qint64>(0, known.front());
      const double width = static_cast<double>(std::max(known.back(), lo + 1) - lo) / 10;
      for (const qint64 v : known) ++bands[static_cast<std::size_t>(bandOf(v, lo, width))];
      QCOMPARE(bandOf(known.back(), lo, width), 9);
      QCOMPARE(bandOf(lo, lo, width), 0);
    }
    QCOMPARE(charts->bands, bands);

    // Page after page, newest first, every game once.
    QVector<qint64> paged;
    HistoryPage page = o->newest;
    for (int pages = 0;; ++pages) {
      QVERIFY(pages <= games / pageSize + 1);
      QVERIFY(page.rows.size() <= pageSize);
      for (const HistoryRow& r : page.rows) paged << r.id;
      if (page.end) break;
      const auto next = h.page(page.next, pageSize);
      QVERIFY(next.has_value());
      page = *next;
    }
    QVector<qint64> newestFirst;
    for (auto r = all->crbegin(); r != all->crend(); ++r) newestFirst << r->id;
    QCOMPARE(paged, newestFirst);
  }

  // The pictures read from the ranges kept as games come are exactly those of every game
  // numbered in the order they ended: for counts of games below, at and across the bins' sizes,
  // games in order and out of it, and games coming late one at a time (each moving every later
  // game one place on), before the first game, in the middle and among the newest.
  void chartsFromRangesAreThoseOfEveryGame_data() {
    QTest::addColumn<int>("games");
    QTest::addColumn<bool>("outOfOrder");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("a bin less one") << 7 << false;
    QTest::newRow("a bin and one") << 9 << false;
    QTest::newRow("thousands in order") << 3001 << false;
    QTest::newRow("thousands out of order") << 3001 << true;
    QTest::newRow("across the widest bins") << 9000 << false;
  }
  void chartsFromRangesAreThoseOfEveryGame() {
    QFETCH(int, games);
    QFETCH(bool, outOfOrder);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(History(path).read().has_value());
    QVERIFY(fillHistory(path, games, outOfOrder));
    History h(path);
    QString difference = chartsDifference(h, path);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    const auto all = h.read();
    QVERIFY(all.has_value());
    const QDateTime first =
        all->isEmpty() ? QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC) : all->front().endedAt;
    const QDateTime last = all->isEmpty() ? first : all->back().endedAt;
    const QDateTime middle = all->isEmpty() ? first : (*all)[all->size() / 2].endedAt;
    int n = 0;
    for (const QDateTime& at : {first.addSecs(-1), middle, last.addSecs(-1), last, first, last.addSecs(1)}) {
      HistoryRow late{at, gameWorth(900 + n)};
      if (n % 2 == 0) late.judged = aJudgement();
      late.summaryKnown = n != 2;
      QVERIFY2(h.add(late), qPrintable(h.problem()));
      difference = chartsDifference(h, path);
      QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("after game %1: %2").arg(n).arg(difference)));
      ++n;
    }
    // Bins lost (another program changed the file): the pictures come from every game instead.
    QVERIFY(runSql(path, {QStringLiteral("DELETE FROM games_ranges WHERE level < 6 AND bin % 3 = 1")}));
    difference = chartsDifference(h, path);
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("bins lost: %1").arg(difference)));
  }

  // Every kind of damage SQLite can report: the file goes aside untouched, a fresh one takes
  // the game, and the player learns where the old one went.
  void damagedFileIsMovedAsideAndAFreshOneWorks_data() {
    QTest::addColumn<QByteArray>("damaged");
    const QByteArray model = contents(model_);
    const auto truncated = [&](qsizetype size) { return model.left(size); };
    const auto patched = [&](qsizetype at, const QByteArray& bytes) {
      QByteArray out = model;
      out.replace(at, bytes.size(), bytes);
      return out;
    };
    QTest::newRow("not a database") << QByteArray("not a database, just the player's bytes\n").repeated(200);
    for (const qsizetype size : {qsizetype{50}, qsizetype{100}, qsizetype{1024}, qsizetype{4096},
                                 qsizetype{8192}, model.size() / 2, model.size() - 4096}) {
      QTest::addRow("truncated to %lld bytes", static_cast<long long>(size)) << truncated(size);
    }
    QTest::newRow("header: magic") << patched(0, "SQLite format 4");
    QTest::newRow("header: page size") << patched(16, QByteArray::fromHex("0003"));
    QTest::newRow("header: read version") << patched(19, QByteArray::fromHex("07"));
    QTest::newRow("header: write version") << patched(18, QByteArray::fromHex("07"));
    QTest::newRow("header: version -1") << patched(60, QByteArray::fromHex("ffffffff"));
    QTest::newRow("header: version INT_MIN") << patched(60, QByteArray::fromHex("80000000"));
    QTest::newRow("schema page zeroed") << patched(100, QByteArray(4096 - 100, '\0'));
    QTest::newRow("a table page zeroed") << patched(4096 * 5, QByteArray(4096, '\0'));
    QTest::newRow("a page of noise") << patched(4096 * 7, QByteArray(4096, '\x5a'));
  }
  void damagedFileIsMovedAsideAndAFreshOneWorks() {
    QFETCH(QByteArray, damaged);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(write(path, damaged));
    History h(path);
    QVERIFY2(h.add({QDateTime::currentDateTimeUtc(), gameWorth(7)}), qPrintable(h.problem()));
    QVERIFY(!h.movedAside().isEmpty());
    QVERIFY2(h.problem().contains(h.movedAside()), qPrintable(h.problem()));
    QCOMPARE(contents(h.movedAside()), damaged);  // moved, never changed or deleted
    QCOMPARE(h.rows().size(), 1);
    QCOMPARE(integrity(path), QStringLiteral("ok"));
    // The next start finds the fresh file as it was left.
    History next(path);
    QCOMPARE(next.rows().size(), 1);
    QVERIFY(next.movedAside().isEmpty());
  }

  // Bytes changed at random, most in the header and the first pages: whatever SQLite makes of
  // it, the history never stays off, and a file it cannot use goes aside whole.
  void randomDamageNeverTurnsTheHistoryOff() {
    const QByteArray model = contents(model_);
    QRandomGenerator random(20261214);
    int movedAside = 0;
    int newer = 0;
    constexpr int kFiles = 200;
    for (int n = 0; n < kFiles; ++n) {
      QByteArray damaged = model;
      const int region = random.bounded(4) == 0 ? static_cast<int>(model.size()) : 3 * 4096;
      switch (random.bounded(3)) {
        case 0:
          for (int i = random.bounded(1, 9); i > 0; --i)
            damaged[random.bounded(region)] = static_cast<char>(random.bounded(256));
          break;
        case 1: {
          const int length = random.bounded(16, 512);
          const int at = random.bounded(region - length);
          for (int i = 0; i < length; ++i) damaged[at + i] = static_cast<char>(random.bounded(256));
          break;
        }
        default: damaged.truncate(random.bounded(static_cast<int>(model.size()))); break;
      }
      QTemporaryDir dir;
      const QString path = dir.filePath(QStringLiteral("history.sqlite"));
      QVERIFY(write(path, damaged));
      History h(path);
      const bool added = h.add({QDateTime::currentDateTimeUtc(), gameWorth(n)});
      if (h.newer()) {
        // The version field now reads as a later game's: left exactly as it is.
        QVERIFY(!added);
        QCOMPARE(contents(path), damaged);
        ++newer;
        continue;
      }
      QVERIFY2(added, qPrintable(QStringLiteral("file %1: %2").arg(n).arg(h.problem())));
      if (!h.movedAside().isEmpty()) {
        ++movedAside;
        QCOMPARE(contents(h.movedAside()), damaged);
      }
    }
    qInfo("%d damaged files: %d moved aside, %d taken for a newer game's, the rest still worked", kFiles,
          movedAside, newer);
  }

  // A version no game of this kind wrote is never used to look anything up: above what this
  // game knows is a newer game's file, left untouched.
  void newerVersionIsLeftUntouched_data() {
    QTest::addColumn<qint64>("version");
    QTest::newRow("next") << qint64{History::kSchemaVersion + 1};
    QTest::newRow("INT_MAX") << qint64{INT_MAX};
  }
  void newerVersionIsLeftUntouched() {
    QFETCH(qint64, version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(
        runSql(path, {QStringLiteral("CREATE TABLE games (id INTEGER PRIMARY KEY, shape_of_the_future TEXT)"),
                      QStringLiteral("PRAGMA user_version = %1").arg(version)}));
    const QByteArray before = contents(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    History h(path);
    QVERIFY(!h.add({QDateTime::currentDateTimeUtc(), GameSummary{}}));
    QVERIFY(h.newer());
    QVERIFY(h.problem().contains(path));
    QVERIFY(h.problem().contains(QStringLiteral("新しい版")));
    QVERIFY(h.movedAside().isEmpty());
    QCOMPARE(contents(path), before);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
  }

  // An export replaces the file only with every game: a history that cannot be read leaves an
  // earlier export as it was, and the reason is there for the box.
  void exportIsWholeOrNothing_data() {
    QTest::addColumn<QString>("history");
    QTest::newRow("readable") << QString();
    QTest::newRow("newer game's file") << QStringLiteral("newer");
    QTest::newRow("a folder at its name") << QStringLiteral("folder");
  }
  void exportIsWholeOrNothing() {
    QFETCH(QString, history);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    if (history == QLatin1String("newer")) {
      QVERIFY(runSql(path, {QStringLiteral("CREATE TABLE games (id INTEGER PRIMARY KEY)"),
                            QStringLiteral("PRAGMA user_version = %1").arg(History::kSchemaVersion + 1)}));
    } else if (history == QLatin1String("folder")) {
      QVERIFY(QDir().mkpath(path));
    } else {
      QVERIFY(QFile::copy(model_, path));
    }
    const QString csv = dir.filePath(QStringLiteral("export/games.csv"));
    QVERIFY(QDir().mkpath(QFileInfo(csv).absolutePath()));
    QByteArray earlier = "ended_at_utc,record_kind\r\n";
    for (int i = 0; i < 100000; ++i) earlier += "2025-01-01T00:00:00.000Z,B\r\n";
    QVERIFY(write(csv, earlier));
    History h(path);
    const bool exported = h.exportCsv(csv);
    if (history.isEmpty()) {
      QVERIFY2(exported, qPrintable(h.problem()));
      const QList<QByteArray> lines = contents(csv).split('\n');
      QCOMPARE(lines.size(), 3000 + 2);  // the header, every game, and the empty end
      QVERIFY(lines[0].startsWith("ended_at_utc,"));
    } else {
      QVERIFY(!exported);
      QVERIFY(!h.problem().isEmpty());
      QCOMPARE(contents(csv), earlier);
    }
    QCOMPARE(entriesOf(QFileInfo(csv).absolutePath()), QStringList{QStringLiteral("games.csv")});
  }

  // SIGKILL in the middle of inserts, again and again: the file stays whole, holds every game
  // the writer reported, at most the one it was about to report, and nothing else.
  void killsMidInsertLoseNothingAndAddNothing() {
    QTemporaryDir dir;
    QRandomGenerator random(7);
    // scripts/history-soak.sh asks for more.
    const int kKills = qEnvironmentVariableIntValue("AYABOSHI_KILLS") > 0
                           ? qEnvironmentVariableIntValue("AYABOSHI_KILLS")
                           : 20;
    int extra = 0;
    for (int kill = 0; kill < kKills; ++kill) {
      const QString path = dir.filePath(QStringLiteral("history-%1.sqlite").arg(kill));
      QProcess child;
      child.start(writer(), {path, QStringLiteral("1000000")});
      QVERIFY(child.waitForStarted());
      const int wanted = random.bounded(1, 30);
      int reported = 0;
      while (reported < wanted && child.waitForReadyRead(10000)) {
        while (child.canReadLine()) {
          child.readLine();
          ++reported;
        }
      }
      child.kill();
      QVERIFY(child.waitForFinished());
      QCOMPARE(child.exitStatus(), QProcess::CrashExit);
      reported += static_cast<int>(child.readAllStandardOutput().count('\n'));
      QVector<qint64> values;
      QCOMPARE(integrity(path, &values), QStringLiteral("ok"));
      QVERIFY2(values.size() == reported || values.size() == reported + 1,
               qPrintable(QStringLiteral("%1 reported, %2 in the file").arg(reported).arg(values.size())));
      extra += static_cast<int>(values.size()) - reported;
      for (int i = 0; i < values.size(); ++i) QCOMPARE(values[i], qint64{i});
      History after(path);
      QVERIFY2(after.add({QDateTime::currentDateTimeUtc(), gameWorth(-1)}), qPrintable(after.problem()));
      QCOMPARE(after.rows().size(), values.size() + 1);
    }
    qInfo("%d kills mid-insert: nothing lost; %d landed just before the kill, before the writer could say so",
          kKills, extra);
  }

  // Many games writing at once, to a file already there or one none of them has made yet.
  void gamesAtOnceAllLand_data() {
    QTest::addColumn<int>("writers");
    QTest::addColumn<int>("each");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("2 on a fresh file") << 2 << 150 << true;
    QTest::newRow("8 on a fresh file") << 8 << 40 << true;
    QTest::newRow("8 on a file already there") << 8 << 40 << false;
    if (const int more = qEnvironmentVariableIntValue("AYABOSHI_WRITERS");
        more > 0)  // scripts/history-soak.sh
      QTest::addRow("%d on a fresh file", more) << more << 40 << true;
  }
  void gamesAtOnceAllLand() {
    QFETCH(int, writers);
    QFETCH(int, each);
    QFETCH(bool, fresh);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    if (!fresh) QVERIFY(History(path).read().has_value());
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < writers; ++i) {
      children.push_back(std::make_unique<QProcess>());
      children.back()->start(writer(), {path, QString::number(each)});
    }
    for (auto& child : children) {
      QVERIFY(child->waitForFinished(120000));
      QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
    }
    QVector<qint64> values;
    QCOMPARE(integrity(path, &values), QStringLiteral("ok"));
    QCOMPARE(values.size(), writers * each);
    std::map<qint64, int> times;
    for (const qint64 v : values) ++times[v];
    for (int v = 0; v < each; ++v) QCOMPARE(times[v], writers);
  }

  // Another program holds the file: games handed in wait on disk, in order, and land once it
  // lets go, whether the file was ready or needed its first write to open.
  void gamesWaitForALockAndLandInOrder_data() {
    QTest::addColumn<bool>("olderFormat");
    QTest::newRow("file ready") << false;
    QTest::newRow("file of the first version") << true;
  }
  void gamesWaitForALockAndLandInOrder() {
    QFETCH(bool, olderFormat);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    if (olderFormat) {
      QVERIFY(runSql(path,
                     {QStringLiteral("CREATE TABLE games (id INTEGER PRIMARY KEY, ended_at TEXT NOT NULL,"
                                     " record_kind TEXT NOT NULL, record_value INTEGER NOT NULL,"
                                     " score INTEGER NOT NULL, final_bonus INTEGER NOT NULL,"
                                     " plays INTEGER NOT NULL, bonus_plays INTEGER NOT NULL,"
                                     " best_hand INTEGER NOT NULL)"),
                      QStringLiteral("PRAGMA user_version = 1"), QStringLiteral("PRAGMA journal_mode=WAL")}));
    } else {
      QVERIFY(History(path).read().has_value());
    }
    Holder holder(path);
    QVERIFY(holder.held());
    HistoryKeeper keeper(QFile::encodeName(dir.path()), {.busyTimeout = 200, .retryInterval = 50});
    QSignalSpy reads(&keeper, &HistoryKeeper::rowsRead);
    QSignalSpy told(&keeper, &HistoryKeeper::problem);
    for (int i = 1; i <= 3; ++i) keeper.add({QDateTime::currentDateTimeUtc().addSecs(i), gameWorth(i)});
    QCOMPARE(keeper.waiting(), 3);
    // Each game is on disk before anything else happens to it.
    QCOMPARE(entriesOf(dir.filePath(QString::fromLatin1(HistoryKeeper::kPendingFolder))).size(), 3);
    keeper.read();  // behind the first try to land them, which the lock stops
    QVERIFY(reads.wait(10000));
    const auto read = reads.takeFirst().at(0).value<HistoryRead>();
    QCOMPARE(read.waiting, 3);
    QCOMPARE(gamesIn(path), 0);
    holder.release();
    QTRY_COMPARE_WITH_TIMEOUT(keeper.waiting(), 0, 20000);
    QVector<qint64> values;
    QCOMPARE(integrity(path, &values), QStringLiteral("ok"));
    QCOMPARE(values, (QVector<qint64>{1, 2, 3}));
    QVERIFY(entriesOf(dir.filePath(QString::fromLatin1(HistoryKeeper::kPendingFolder))).isEmpty());
    QCOMPARE(told.size(), 0);  // a lock that passes is nothing to trouble the player with
  }

  // A game handed in just before the program ends lands before it has ended; one the lock
  // kept out stays on disk and lands at the next start, before the games of that start.
  void gamesLandWhenTheKeeperGoesOrAtTheNextStart() {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    {
      HistoryKeeper keeper(folder);
      keeper.add({QDateTime::currentDateTimeUtc(), gameWorth(1)});
    }
    QCOMPARE(gamesIn(path), 1);
    {
      Holder holder(path);
      QVERIFY(holder.held());
      HistoryKeeper keeper(folder, {.busyTimeout = 200, .retryInterval = 50});
      keeper.add({QDateTime::currentDateTimeUtc(), gameWorth(2)});
      // Its judgement waits on disk with it.
      HistoryRow judged{QDateTime::currentDateTimeUtc().addMSecs(1), gameWorth(3)};
      judged.judged = aJudgement();
      keeper.add(judged);
    }
    QCOMPARE(gamesIn(path), 1);
    QCOMPARE(entriesOf(dir.filePath(QString::fromLatin1(HistoryKeeper::kPendingFolder))).size(), 2);
    HistoryKeeper next(folder);
    next.add({QDateTime::currentDateTimeUtc().addSecs(1), gameWorth(4)});
    QSignalSpy reads(&next, &HistoryKeeper::rowsRead);
    next.read();
    QVERIFY(reads.wait(10000));
    const auto read = reads.takeFirst().at(0).value<HistoryRead>();
    QVERIFY(read.rows.has_value());
    QVector<qint64> values;
    for (const HistoryRow& r : *read.rows) values << r.game.recordValue;
    QCOMPARE(values, (QVector<qint64>{1, 2, 3, 4}));
    QVERIFY(!(*read.rows)[1].judged.has_value());
    QVERIFY(sameJudgement((*read.rows)[2].judged, aJudgement()));
    QVERIFY(entriesOf(dir.filePath(QString::fromLatin1(HistoryKeeper::kPendingFolder))).isEmpty());
  }

  // The data folder from the environment, byte for byte: a home or data folder whose name is
  // not UTF-8 holds the history itself, and no look-alike folder is made beside it.
  void historyIsWhereTheEnvironmentsBytesSay_data() {
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("dataHome");  // null: unset
    QTest::addColumn<QByteArray>("expected");  // under the case's folder
    const QByteArray app = "/history_writer/history.sqlite";
    QTest::newRow("HOME not UTF-8") << QByteArray("h\xff\xfe") << QByteArray()
                                    << "h\xff\xfe/.local/share" + app;
    QTest::newRow("XDG_DATA_HOME not UTF-8")
        << QByteArray("home") << QByteArray("d\xe9j\xe0") << "d\xe9j\xe0" + app;
    QTest::newRow("HOME in UTF-8") << QByteArray("ホーム") << QByteArray() << "ホーム/.local/share" + app;
    QTest::newRow("relative XDG_DATA_HOME is not used")
        << QByteArray("home") << QByteArray("relative") << "home/.local/share" + app;
  }
  void historyIsWhereTheEnvironmentsBytesSay() {
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, dataHome);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(::mkdir((root + '/' + home).constData(), 0700) == 0);
    QByteArray data = dataHome;
    if (!data.isNull() && data != "relative") data = root + '/' + dataHome;
    QCOMPARE(runWriterWithEnvironment({{"HOME", root + '/' + home}, {"XDG_DATA_HOME", data}}, {"-", "1"}), 0);
    QVERIFY2(isRegularFile(root + '/' + expected), (root + '/' + expected).constData());
    History h(root + '/' + expected);
    QCOMPARE(h.rows().size(), 1);
    QList<QByteArray> wanted{expected.left(expected.indexOf('/'))};
    if (!wanted.contains(home)) wanted << home;
    QList<QByteArray> found = namesIn(root);
    std::sort(wanted.begin(), wanted.end());
    std::sort(found.begin(), found.end());
    // Removed by bytes: QTemporaryDir would look for the names through QString.
    std::filesystem::remove_all(root.toStdString());
    QCOMPARE(found, wanted);
  }

  // A total's place among the games kept: ties share a place, games known only by their
  // record do not count, and only a total above every other one is a new best.
  void placeAmongTheKeptGames_data() {
    QTest::addColumn<QVector<qint64>>("kept");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("newBest");
    const QVector<qint64> some{100, 300, 300, 500};
    QTest::newRow("first game") << QVector<qint64>{} << qint64{700} << 1 << 1 << false;
    QTest::newRow("above all") << some << qint64{600} << 5 << 1 << true;
    QTest::newRow("ties the best") << some << qint64{500} << 5 << 1 << false;
    QTest::newRow("ties in the middle") << some << qint64{300} << 5 << 2 << false;
    QTest::newRow("last") << some << qint64{50} << 5 << 5 << false;
    QTest::newRow("below zero") << some << qint64{-20} << 5 << 5 << false;
    QTest::newRow("beyond 32 bits") << QVector<qint64>{4000000000} << qint64{4000000001} << 2 << 1 << true;
  }
  void placeAmongTheKeptGames() {
    QFETCH(QVector<qint64>, kept);
    QFETCH(qint64, total);
    QFETCH(int, games);
    QFETCH(int, place);
    QFETCH(bool, newBest);
    QTemporaryDir dir;
    History h(dir.filePath(QStringLiteral("history.sqlite")));
    const QDateTime at = QDateTime::currentDateTimeUtc();
    const auto worth = [](qint64 value) {
      GameSummary game = gameWorth(value);
      game.score = static_cast<int32_t>(value / 2);
      game.finalBonus = static_cast<int32_t>(value - value / 2);
      return game;
    };
    for (const qint64 v : kept) QVERIFY(h.add({at, worth(v)}));
    HistoryRow cut{at, worth(1000000)};  // its score never came: it has no place
    cut.summaryKnown = false;
    QVERIFY(h.add(cut));
    QVERIFY(h.add({at, worth(total)}));
    const auto got = h.place(total);
    QVERIFY2(got.has_value(), qPrintable(h.problem()));
    QCOMPARE(got->games, games);
    QCOMPARE(got->place, place);
    QCOMPARE(got->newBest(), newBest);
  }

  // Through the keeper, the game just handed in counts; while another program holds the
  // file it is still waiting, and the read says so instead of a place without it.
  void placeCountsTheGameJustEnded() {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    {
      HistoryKeeper keeper(folder);
      QSignalSpy places(&keeper, &HistoryKeeper::placeRead);
      keeper.gameEnded(gameWorth(700));
      keeper.place(700);
      QVERIFY(places.wait(10000));
      const auto read = places.takeFirst().at(0).value<HistoryPlaceRead>();
      QCOMPARE(read.total, 700);
      QVERIFY(read.place.has_value());
      QCOMPARE(read.place->games, 1);
      QCOMPARE(read.waiting, 0);
    }
    Holder holder(path);
    QVERIFY(holder.held());
    HistoryKeeper keeper(folder, {.busyTimeout = 200, .retryInterval = 50});
    QSignalSpy places(&keeper, &HistoryKeeper::placeRead);
    keeper.gameEnded(gameWorth(800));
    keeper.place(800);
    QVERIFY(places.wait(10000));
    const auto read = places.takeFirst().at(0).value<HistoryPlaceRead>();
    QVERIFY(read.busy);
    QCOMPARE(read.waiting, 1);
    QVERIFY(!read.place.has_value());
  }

 private:
  QTemporaryDir base_;
  QString model_;
};

QTEST_GUILESS_MAIN(HistoryTest)
#include "history_test.moc"
