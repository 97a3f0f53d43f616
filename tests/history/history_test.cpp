// The history on real SQLite files: a game lands whole or not at all, every figure is what the
// games in the file say at the moment it is read, odd values in the file read as unknown or as
// they are and never wrap, an older file is brought forward whole or left byte for byte as it
// was, a damaged file is moved aside (whatever the damage) and a fresh one works, a file of a
// newer game is never touched, an export replaces only a regular file and only whole, games
// wait on disk while another program holds the file and land when it lets go or at the next
// start, kills and many writers at once lose and add nothing, and the file is where the
// environment's bytes say.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "csv.h"
#include "filled_history.h"
#include "history.h"
#include "history_keeper.h"
#include "schema.h"
#include "statistics.h"

extern char** environ;

using namespace ayaboshi;

Q_DECLARE_METATYPE(ayaboshi::HistoryRow)

namespace {

// The model every damaged file is made from: enough games for the pages the damage cases hit.
constexpr int kModelGames = 400;

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The first column of each row a query gives, as another program reads it.
QStringList selectSql(const QString& path, const QString& statement) {
  QStringList out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("select"));
    db.setDatabaseName(path);
    QSqlQuery q(db);
    if (!db.open() || !q.exec(statement)) {
      out << QStringLiteral("failed: %1").arg(q.lastError().text());
    } else {
      while (q.next()) out << q.value(0).toString();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("select"));
  return out;
}

int userVersion(const QString& path) {
  const QStringList v = selectSql(path, QStringLiteral("PRAGMA user_version"));
  return v.size() == 1 ? v[0].toInt() : -1;
}

// What a file is made of: its tables, indexes and triggers by name, and the games' columns
// with their types.
QStringList shapeOf(const QString& path) {
  return selectSql(path, QStringLiteral("SELECT type || ' ' || name FROM sqlite_master"
                                        " WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name")) +
         selectSql(path,
                   QStringLiteral("SELECT 'column ' || name || ' ' || type FROM pragma_table_info('games')"
                                  " ORDER BY cid"));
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

QVector<HistoryRow> rowsOf(History& h) {
  const auto rows = h.read();
  if (!rows) qWarning() << h.problem();
  return rows.value_or(QVector<HistoryRow>{});
}

QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QStringList everythingIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString pendingFolderOf(const QTemporaryDir& dir) {
  return dir.filePath(QString::fromLatin1(PendingFolder::kFolderName));
}

QString writer() { return QCoreApplication::applicationDirPath() + QStringLiteral("/history_writer"); }

GameSummary gameWorth(qint64 value) {
  GameSummary game;
  game.record = GameRecord{'B', value, {}};
  game.score = static_cast<int32_t>(value);
  game.plays = 11;
  game.bonusPlays = 10;
  game.bestHand = HandRank::PieDay;
  return game;
}

HistoryRow rowWorth(qint64 value, const QDateTime& at = QDateTime::currentDateTimeUtc()) {
  return HistoryRow::of(gameWorth(value), at);
}

// A game known by its record only: the program ended before the rest came.
HistoryRow recordOnly(char kind, qint64 value, const QDateTime& at) {
  HistoryRow row;
  row.endedAt = at;
  row.recordKind = kind;
  row.recordValue = value;
  return row;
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

// Until the clock has moved on: games handed in one after another end at moments of their own.
void nextMillisecond() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  while (QDateTime::currentMSecsSinceEpoch() == now) QThread::usleep(100);
}

// A game handed to the keeper as the game hands it: its record just before the results file
// gets it, how that went, then its report.
void endGame(HistoryKeeper& keeper, qint64 value, std::optional<GameJudgement> judged = std::nullopt) {
  nextMillisecond();
  const GameSummary game = gameWorth(value);
  keeper.recordComing(game.record, {});
  keeper.recordWritten(true);
  keeper.gameEnded(game, judged);
}

QJsonObject pendingGameIn(const QString& file) { return QJsonDocument::fromJson(contents(file)).object(); }

// A game's recording as the history keeps it: only its bytes matter here, not that it plays.
GameRecording recordingOf(int n) {
  const int64_t start = int64_t{n} * 60'000;
  return {0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(n + 1),
          start,
          {{start + 700, InputKind::Start},
           {start + 2'900, InputKind::Card1},
           {start + 3'400, InputKind::Change}},
          start + 60'000};
}

// The replay as the keeper reads it.
KeptReplay replayOf(HistoryKeeper& keeper, qint64 id) {
  QSignalSpy read(&keeper, &HistoryKeeper::replayRead);
  keeper.readReplay(id);
  if (!read.wait(10000)) return {};
  return read.takeFirst().at(0).value<KeptReplay>();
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
  bool judged;  // from the third version on
};
OldGame oldGame(int i) {
  const std::optional<bool> written = i % 3 == 0 ? std::nullopt : std::optional<bool>(i % 3 == 1);
  return {QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(qint64{i} * 1001),
          i % 7 == 0 ? 'A' : 'B',
          qint64{i} * 1000003,
          i * 17,
          i % 5 != 0,
          written,
          i % 2 == 0 ? QString() : QStringLiteral("key-%1").arg(i),
          i % 4 == 1 && i % 5 != 0};
}

// An older version's table of games, as its game made it, before any game.
QStringList oldTables(int version) {
  if (version == 1) {
    return {
        QStringLiteral("CREATE TABLE games (id INTEGER PRIMARY KEY, ended_at TEXT NOT NULL,"
                       " record_kind TEXT NOT NULL CHECK (record_kind IN ('A', 'B')),"
                       " record_value INTEGER NOT NULL, score INTEGER NOT NULL,"
                       " final_bonus INTEGER NOT NULL, plays INTEGER NOT NULL,"
                       " bonus_plays INTEGER NOT NULL, best_hand INTEGER NOT NULL)")};
  }
  QStringList sql{
      QStringLiteral("CREATE TABLE games (id INTEGER PRIMARY KEY, game_key TEXT UNIQUE,"
                     " ended_at TEXT NOT NULL, record_kind TEXT NOT NULL CHECK (record_kind IN ('A', 'B')),"
                     " record_value INTEGER NOT NULL,"
                     " record_written INTEGER CHECK (record_written IN (0, 1)), score INTEGER,"
                     " final_bonus INTEGER, plays INTEGER, bonus_plays INTEGER, best_hand INTEGER)"),
      QStringLiteral("CREATE INDEX games_in_order ON games (ended_at, id)")};
  if (version >= 3) {
    for (const char* column : {"judged_plays INTEGER", "best_holds INTEGER", "judged_points INTEGER",
                               "best_expectation REAL", "skill REAL", "luck REAL"})
      sql << QStringLiteral("ALTER TABLE games ADD COLUMN %1").arg(QLatin1String(column));
  }
  if (version >= 6) {
    sql << QStringLiteral(
               "CREATE TABLE replays (game INTEGER PRIMARY KEY REFERENCES games (id) ON DELETE CASCADE,"
               " session INTEGER NOT NULL, seq INTEGER NOT NULL, data BLOB NOT NULL)")
        << QStringLiteral("CREATE INDEX replays_in_session ON replays (session, seq)");
  }
  return sql;
}

// The figures the third and fourth versions kept beside the games, with the triggers that kept
// them as games came; made once the games are in, as those versions made them from the games
// already there.
QStringList oldFigureTables(int version) {
  QStringList sql;
  if (version >= 5) return sql;  // every figure read from the games
  if (version >= 3) {
    sql << QStringLiteral(
               "CREATE INDEX games_by_total ON games (score + final_bonus) WHERE score IS NOT NULL")
        << QStringLiteral(
               "CREATE TABLE games_totals (games INTEGER, a_records INTEGER, known INTEGER,"
               " total_sum INTEGER, out_of_order INTEGER)")
        << QStringLiteral("INSERT INTO games_totals SELECT COUNT(*), 0, COUNT(score), 0, 0 FROM games")
        << QStringLiteral(
               "CREATE TRIGGER games_counted AFTER INSERT ON games BEGIN UPDATE games_totals"
               " SET games = games + 1, total_sum = total_sum + IFNULL(NEW.score + NEW.final_bonus, 0);"
               " END");
  }
  if (version >= 4) {
    sql << QStringLiteral(
               "CREATE TABLE games_ranges (level INTEGER, bin INTEGER, games INTEGER,"
               " PRIMARY KEY (level, bin)) WITHOUT ROWID")
        << QStringLiteral(
               "CREATE TRIGGER games_ranged AFTER INSERT ON games BEGIN INSERT INTO games_ranges"
               " VALUES (3, NEW.id >> 3, 1) ON CONFLICT (level, bin) DO UPDATE SET games = games + 1; END")
        << QStringLiteral(
               "CREATE TRIGGER games_ranged_late AFTER INSERT ON games"
               " WHEN NEW.id < (SELECT MAX(id) FROM games) BEGIN DELETE FROM games_ranges; END")
        << QStringLiteral(
               "CREATE TABLE games_scores (level INTEGER, bucket INTEGER, games INTEGER,"
               " PRIMARY KEY (level, bucket)) WITHOUT ROWID")
        << QStringLiteral(
               "CREATE TRIGGER games_scored AFTER INSERT ON games WHEN NEW.score IS NOT NULL BEGIN"
               " INSERT INTO games_scores VALUES (8, (NEW.score + NEW.final_bonus) >> 8, 1)"
               " ON CONFLICT (level, bucket) DO UPDATE SET games = games + 1; END");
  }
  return sql;
}

// The end of an older file as its game left it: its version, and the write-ahead log every
// version of the game turned on.
QStringList oldFileEnd(int version) {
  return {QStringLiteral("PRAGMA user_version = %1").arg(version), QStringLiteral("PRAGMA journal_mode=WAL")};
}

QString sqlOf(const QVariant& v) {
  if (v.isNull()) return QStringLiteral("NULL");
  if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
  if (v.typeId() == QMetaType::QString) return QStringLiteral("'%1'").arg(v.toString());
  return v.toString();
}

// A history file as an older game left it, with `games` games, made by another program.
bool makeOldHistory(const QString& path, int version, int games) {
  QStringList sql = oldTables(version);
  sql << QStringLiteral("BEGIN");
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
      continue;
    }
    const QVariant none;
    const auto known = [&](const QVariant& v) { return sqlOf(g.known ? v : none); };
    QString insert =
        QStringLiteral(
            "INSERT INTO games (game_key, ended_at, record_kind, record_value, record_written,"
            " score, final_bonus, plays, bonus_plays, best_hand) VALUES (%1, '%2', '%3', %4, %5, %6, %7, %8, "
            "%9, %10)")
            .arg(sqlOf(g.key.isEmpty() ? none : QVariant(g.key)), ended, QChar::fromLatin1(g.kind))
            .arg(g.value)
            .arg(sqlOf(g.written ? QVariant(*g.written ? 1 : 0) : none), known(g.score), known(300),
                 known(11), known(10), known(5));
    sql << insert;
    if (version >= 3 && g.judged) {
      const GameJudgement j = aJudgement();
      sql << QStringLiteral(
                 "UPDATE games SET judged_plays = %1, best_holds = %2, judged_points = %3, best_expectation "
                 "= %4,"
                 " skill = %5, luck = %6 WHERE id = last_insert_rowid()")
                 .arg(j.plays)
                 .arg(j.bestHolds)
                 .arg(j.points)
                 .arg(sqlOf(j.bestExpectation), sqlOf(j.skill), sqlOf(j.luck));
    }
  }
  sql << QStringLiteral("COMMIT") << oldFigureTables(version) << oldFileEnd(version);
  return runSql(path, sql);
}

// The figures of these games (every game of a file in the order they ended), worked out here
// one game at a time.
HistoryFigures figuresOf(const QVector<HistoryRow>& rows, int columns) {
  HistoryFigures f;
  f.games = static_cast<int>(rows.size());
  QVector<qint64> totals;
  for (const HistoryRow& r : rows) {
    ++(r.recordKind == 'A' ? f.aRecords : f.bRecords);
    if (const auto t = r.total()) totals << *t;
  }
  std::sort(totals.begin(), totals.end());
  f.known = static_cast<int>(totals.size());
  for (const qint64 t : totals) f.sum += t;
  f.median = medianOfSorted(totals);
  if (!totals.isEmpty()) {
    f.lowest = totals.front();
    f.best = totals.back();
  }
  // A column per game while there are fewer games than columns; each column the lowest and
  // highest of its games.
  const qint64 used = std::min<qint64>(columns, f.games);
  f.columns = QVector<HistoryColumn>(static_cast<qsizetype>(used));
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const HistoryRow& r = rows[i];
    HistoryColumn& c = f.columns[static_cast<qsizetype>(i * used / f.games)];
    if (const auto t = r.total()) {
      c.lowest = c.known == 0 ? *t : std::min(c.lowest, *t);
      c.highest = c.known == 0 ? *t : std::max(c.highest, *t);
      ++c.known;
    }
    if (r.judged) {
      c.luckLowest = c.judged == 0 ? r.judged->luck : std::min(c.luckLowest, r.judged->luck);
      c.luckHighest = c.judged == 0 ? r.judged->luck : std::max(c.luckHighest, r.judged->luck);
      ++c.judged;
      c.plays += r.judged->plays;
      c.bestHolds += r.judged->bestHolds;
    }
  }
  // Ten bands of equal width from min(0, lowest) to the best.
  for (const qint64 t : totals) ++f.bands.at(static_cast<std::size_t>(bandOf(t, f.bandLow(), f.bandWidth())));
  // The best games: a stable sort by total keeps the earlier of two equal totals first.
  QVector<HistoryRow> known;
  for (const HistoryRow& r : rows) {
    if (r.total()) known << r;
  }
  std::stable_sort(known.begin(), known.end(),
                   [](const HistoryRow& a, const HistoryRow& b) { return *a.total() > *b.total(); });
  f.bestGames = known.mid(0, kBestGames);
  return f;
}

// Where two readings of the figures differ, or empty when they are the same to the last bit.
QString differenceOf(const HistoryFigures& got, const HistoryFigures& want) {
  const auto pair = [](const char* what, auto a, auto b) {
    return QStringLiteral("%1: %2, not %3").arg(QLatin1String(what)).arg(a).arg(b);
  };
  if (got.games != want.games) return pair("games", got.games, want.games);
  if (got.aRecords != want.aRecords) return pair("A records", got.aRecords, want.aRecords);
  if (got.bRecords != want.bRecords) return pair("B records", got.bRecords, want.bRecords);
  if (got.known != want.known) return pair("known", got.known, want.known);
  if (got.sum != want.sum) return pair("sum", got.sum, want.sum);
  if (got.known > 0 && got.best != want.best) return pair("best", got.best, want.best);
  if (got.known > 0 && got.lowest != want.lowest) return pair("lowest", got.lowest, want.lowest);
  if (got.mean() != want.mean()) return pair("mean", got.mean(), want.mean());
  if (got.median != want.median) return pair("median", got.median, want.median);
  if (got.bands != want.bands) return QStringLiteral("bands");
  if (got.bestGames.size() != want.bestGames.size())
    return pair("best games", got.bestGames.size(), want.bestGames.size());
  for (qsizetype i = 0; i < got.bestGames.size(); ++i) {
    if (got.bestGames[i].id != want.bestGames[i].id || got.bestGames[i].endedAt != want.bestGames[i].endedAt)
      return QStringLiteral("best game %1").arg(i + 1);
  }
  if (got.columns.size() != want.columns.size())
    return pair("columns", got.columns.size(), want.columns.size());
  for (qsizetype i = 0; i < got.columns.size(); ++i) {
    const HistoryColumn& x = got.columns[i];
    const HistoryColumn& y = want.columns[i];
    if (x.known != y.known || x.judged != y.judged || x.plays != y.plays || x.bestHolds != y.bestHolds ||
        (y.known > 0 && (x.lowest != y.lowest || x.highest != y.highest)) ||
        (y.judged > 0 && (x.luckLowest != y.luckLowest || x.luckHighest != y.luckHighest)))
      return QStringLiteral("column %1").arg(i);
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
    // A history of a few hundred games, the model every damaged file is made from.
    model_ = base_.filePath(QStringLiteral("model.sqlite"));
    QVERIFY(History(model_).read().has_value());
    QStringList insert{QStringLiteral("BEGIN")};
    for (int i = 0; i < kModelGames; ++i) {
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
    QCOMPARE(gamesIn(model_), kModelGames);
    QVERIFY(!QFile::exists(model_ + QStringLiteral("-wal")));
    // The damage below zeroes and overwrites whole pages up to the eighth.
    QVERIFY(QFileInfo(model_).size() >= 10 * 4096);
  }

  void gameLandsWithItsRecord() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/history.sqlite"));
    const GameSummary game{GameRecord{'A', 17, {}}, 1600000000, 12300, 9, 8, HandRank::PieDay};
    qint64 id = 0;
    {
      History h(path);
      HistoryRow row = HistoryRow::of(game, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
      row.recordWritten = true;
      QVERIFY2(h.add(row, &id), qPrintable(h.problem()));
    }
    History again(path);
    const auto rows = rowsOf(again);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].id, id);
    QCOMPARE(rows[0].recordKind, 'A');
    QCOMPARE(rows[0].recordValue, 17);
    QCOMPARE(rows[0].score, 1600000000);
    QCOMPARE(rows[0].total(), 1600012300);
    QCOMPARE(rows[0].bestHand, HandRank::PieDay);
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
    HistoryRow cut = recordOnly('A', 12, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    cut.key = QStringLiteral("the-same-game");
    qint64 first = 0;
    qint64 second = -1;
    QVERIFY(h.add(cut, &first));
    QVERIFY(h.add(cut, &second));
    QVERIFY(first != 0);
    QCOMPARE(second, 0);  // already there
    const auto rows = rowsOf(h);
    QCOMPARE(rows.size(), 1);
    QVERIFY(!rows[0].summaryKnown());
    QVERIFY(!rows[0].total().has_value());
    QVERIFY(!rows[0].recordWritten.has_value());
    QVERIFY(!rows[0].bestHand.has_value());
    QVERIFY(csvOf(rows).endsWith(
        QStringLiteral("2026-01-02T03:04:05.000Z,A,12,,,,,,,,2026-01-02T12:04:05+09:00,,,,,\r\n")));
  }

  // Each line of the CSV: the first exports' columns as they were, then the time in local time
  // with its offset (the test runs in Tokyo), the best hand by name, 腕, 運 and the accuracy,
  // empty where the game was not judged or is not known, and last whether 練習 was on (empty
  // for the games kept before it).
  void csvSaysEachGameUnambiguously_data() {
    QTest::addColumn<HistoryRow>("row");
    QTest::addColumn<QString>("line");
    const QDateTime at(QDate(2026, 12, 14), QTime(6, 4, 5, 120), Qt::UTC);
    HistoryRow judged =
        HistoryRow::of(GameSummary{GameRecord{'B', 961, {}}, 900, 61, 11, 10, HandRank::PieDay}, at);
    judged.recordWritten = true;
    judged.judged = aJudgement();
    judged.practice = true;
    QTest::newRow("judged, played with 練習")
        << judged
        << QStringLiteral(
               "2026-12-14T06:04:05.120Z,B,961,900,61,961,11,10,%1,1,"
               "2026-12-14T15:04:05+09:00,ミートパイ記念日（楓＋ミートパイ＋義弘）,-17.33,0.30,0.8182,1\r\n")
               .arg(rankNumber(HandRank::PieDay));
    HistoryRow kept = judged;
    kept.judged.reset();
    kept.practice.reset();
    kept.recordWritten = false;
    kept.bestHand = HandRank::NoHand;
    QTest::newRow("kept before judging") << kept
                                         << QStringLiteral(
                                                "2026-12-14T06:04:05.120Z,B,961,900,61,961,11,10,%1,0,2026-"
                                                "12-14T15:04:05+09:00,役なし,,,,\r\n")
                                                .arg(rankNumber(HandRank::NoHand));
    QTest::newRow("known by its record only")
        << recordOnly('A', 5, at.addDays(-200))
        << QStringLiteral("2026-05-28T06:04:05.120Z,A,5,,,,,,,,2026-05-28T15:04:05+09:00,,,,,\r\n");
    HistoryRow noBonus = kept;
    noBonus.finalBonus.reset();
    noBonus.practice = false;
    QTest::newRow("final bonus unknown: no total, played without 練習")
        << noBonus
        << QStringLiteral(
               "2026-12-14T06:04:05.120Z,B,961,900,,,11,10,%1,0,2026-12-14T15:04:05+09:00,役なし,,,,0\r\n")
               .arg(rankNumber(HandRank::NoHand));
  }
  void csvSaysEachGameUnambiguously() {
    QFETCH(HistoryRow, row);
    QFETCH(QString, line);
    const QStringList lines = csvOf({row}).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0],
             QStringLiteral("ended_at_utc,record_kind,record_value,score,final_bonus,total,plays,bonus_plays,"
                            "best_hand,record_written,ended_at,best_hand_name,skill,luck,accuracy,practice"));
    QCOMPARE(lines[1] + QStringLiteral("\r\n"), line);
    QCOMPARE(lines[2], QString());
  }

  // A file of an older version is brought forward when it is opened: every game keeps its
  // values, what the version did not record stays unknown, the figures the third and fourth
  // versions kept beside the games (tables, triggers, an index) are gone, and the file is made
  // of what a fresh one is. A judged game played with 練習 then lands beside them
  // with its own; the games kept before have no word of 練習.
  void olderVersionsAreBroughtForward_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("first version") << 1;
    QTest::newRow("second version") << 2;
    QTest::newRow("third version, with kept totals") << 3;
    QTest::newRow("fourth version, with kept totals and ranges") << 4;
    QTest::newRow("fifth version, before recordings") << 5;
    QTest::newRow("sixth version, before 練習") << 6;
  }
  void olderVersionsAreBroughtForward() {
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    constexpr int kGames = 300;
    QVERIFY(makeOldHistory(path, version, kGames));
    if (version == 3 || version == 4) {
      QVERIFY(selectSql(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"))
                  .contains(QStringLiteral("games_counted")));
    }
    History h(path);
    HistoryRow judged = rowWorth(5, QDateTime(QDate(2027, 1, 2), QTime(0, 0), Qt::UTC));
    judged.judged = aJudgement();
    judged.practice = true;
    QVERIFY2(h.add(judged), qPrintable(h.problem()));
    const auto rows = rowsOf(h);
    QCOMPARE(rows.size(), kGames + 1);
    for (int i = 0; i < kGames; ++i) {
      const HistoryRow& r = rows[i];
      const OldGame old = oldGame(i);
      QCOMPARE(r.endedAt, old.endedAt);
      QCOMPARE(r.recordKind, old.kind);
      QCOMPARE(r.recordValue, old.value);
      const bool known = version == 1 || old.known;
      QCOMPARE(r.summaryKnown(), known);
      QCOMPARE(r.score, known ? std::optional<qint64>(old.score) : std::nullopt);
      QCOMPARE(r.finalBonus, known ? std::optional<qint64>(300) : std::nullopt);
      QCOMPARE(r.plays, known ? std::optional<qint64>(11) : std::nullopt);
      QCOMPARE(r.bonusPlays, known ? std::optional<qint64>(10) : std::nullopt);
      QCOMPARE(r.bestHand, known ? std::optional<HandRank>(HandRank::PieDay) : std::nullopt);
      QCOMPARE(r.recordWritten, version == 1 ? std::nullopt : old.written);
      QCOMPARE(r.key, version == 1 ? QString() : old.key);
      QCOMPARE(r.practice, std::nullopt);
      QVERIFY2(
          sameJudgement(r.judged, version >= 3 && old.judged ? std::optional(aJudgement()) : std::nullopt),
          qPrintable(QStringLiteral("game %1").arg(i)));
    }
    QCOMPARE(rows.back().recordValue, 5);
    QVERIFY(sameJudgement(rows.back().judged, aJudgement()));
    QCOMPARE(rows.back().practice, true);
    // The figures are those of every game, old and new.
    const auto o = h.overview(97, 10);
    QVERIFY2(o.has_value(), qPrintable(h.problem()));
    const QString difference = differenceOf(o->figures, figuresOf(rows, 97));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(integrity(path), QStringLiteral("ok"));
    QCOMPARE(userVersion(path), kSchemaVersion);
    // The games kept before have no recording; one kept now lands with its own.
    const auto before = h.replay(rows.front().id);
    QVERIFY2(before.has_value(), qPrintable(h.problem()));
    QCOMPARE(before->problem, ReplayProblem::NoReplay);
    qint64 recorded = 0;
    QVERIFY2(h.add(rowWorth(6), &recorded, SessionGame{42, 0, recordingOf(0)}), qPrintable(h.problem()));
    const auto now = h.replay(recorded);
    QVERIFY2(now.has_value(), qPrintable(h.problem()));
    QCOMPARE(now->problem, ReplayProblem::None);
    QVERIFY(now->games == std::vector<GameRecording>{recordingOf(0)});
    // Nothing of the kept figures is left: no table, trigger or index but a fresh file's.
    const QString fresh = dir.filePath(QStringLiteral("fresh.sqlite"));
    QVERIFY(History(fresh).read().has_value());
    QCOMPARE(shapeOf(path), shapeOf(fresh));
    QVERIFY(!shapeOf(path).join(' ').contains(QStringLiteral("games_totals")));
    History again(path);
    QCOMPARE(rowsOf(again).size(), kGames + 2);
  }

  // A game kept whole reads back with the games before it in its session, oldest first, since
  // the game carries state from one game to the next; a game whose chain is not whole, or whose
  // bytes do not read, says why, and so does a game kept before games were recorded.
  void aGameReadsBackWithItsSessionsEarlierGames() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    History h(path);
    // Session A: games 0, 1, 2; session B: game 1 only (its game 0 never reached this file);
    // session C: game 0, whose bytes are damaged afterwards, then game 1; session D: one game
    // of a newer format. Their 64 bits as they are, the highest bit set among them.
    const uint64_t a = 0xFEDCBA9876543210ULL;
    const uint64_t b = 7;
    const uint64_t c = 0x8000000000000000ULL;
    const uint64_t d = 9;
    std::map<QString, qint64> ids;
    const auto keep = [&](const QString& name, std::optional<SessionGame> kept) {
      qint64 id = 0;
      const bool added = h.add(rowWorth(static_cast<qint64>(ids.size())), &id, kept);
      ids[name] = id;
      return added && id != 0;
    };
    QVERIFY(keep(QStringLiteral("A0"), SessionGame{a, 0, recordingOf(0)}));
    QVERIFY(keep(QStringLiteral("B1"), SessionGame{b, 1, recordingOf(11)}));
    QVERIFY(keep(QStringLiteral("A1"), SessionGame{a, 1, recordingOf(1)}));
    QVERIFY(keep(QStringLiteral("kept before"), std::nullopt));
    QVERIFY(keep(QStringLiteral("A2"), SessionGame{a, 2, recordingOf(2)}));
    QVERIFY(keep(QStringLiteral("C0"), SessionGame{c, 0, recordingOf(20)}));
    QVERIFY(keep(QStringLiteral("C1"), SessionGame{c, 1, recordingOf(21)}));
    QVERIFY(keep(QStringLiteral("D0"), SessionGame{d, 0, recordingOf(30)}));
    QVERIFY(runSql(path, {QStringLiteral("UPDATE replays SET data = x'01ff' WHERE game = %1").arg(ids["C0"]),
                          QStringLiteral("UPDATE replays SET data = x'02' || substr(data, 2) WHERE game = %1")
                              .arg(ids["D0"])}));
    struct Case {
      const char* game;
      ReplayProblem problem;
      std::vector<int> games;  // recordingOf's numbers
    };
    const Case cases[] = {
        {"A0", ReplayProblem::None, {0}},
        {"A1", ReplayProblem::None, {0, 1}},
        {"A2", ReplayProblem::None, {0, 1, 2}},
        {"B1", ReplayProblem::EarlierGameMissing, {}},
        {"kept before", ReplayProblem::NoReplay, {}},
        {"C0", ReplayProblem::Damaged, {}},
        {"C1", ReplayProblem::Damaged, {}},  // its earlier game is the damaged one
        {"D0", ReplayProblem::NewerFormat, {}},
    };
    for (const Case& c : cases) {
      const auto replay = h.replay(ids[QString::fromLatin1(c.game)]);
      QVERIFY2(replay.has_value(), qPrintable(h.problem()));
      QCOMPARE(replay->id, ids[QString::fromLatin1(c.game)]);
      QVERIFY2(replay->problem == c.problem, c.game);
      std::vector<GameRecording> want;
      for (const int n : c.games) want.push_back(recordingOf(n));
      QVERIFY2(replay->games == want, c.game);
    }
    // A game that is not in the file has no recording either.
    QCOMPARE(h.replay(9999)->problem, ReplayProblem::NoReplay);
    // The newest games kept whole, oldest first, each as replay() reads it; none kept before.
    for (const auto& [count, names] :
         {std::pair{3, QStringList{"C0", "C1", "D0"}},
          std::pair{100, QStringList{"A0", "B1", "A1", "A2", "C0", "C1", "D0"}}}) {
      const auto recent = h.recentReplays(count);
      QVERIFY2(recent.has_value(), qPrintable(h.problem()));
      QStringList got;
      for (const KeptReplay& replay : *recent) {
        const auto name =
            std::find_if(ids.begin(), ids.end(), [&](const auto& p) { return p.second == replay.id; });
        QVERIFY(name != ids.end());
        got << name->first;
        QVERIFY(replay.problem == h.replay(replay.id)->problem && replay.games == h.replay(replay.id)->games);
      }
      QCOMPARE(got, names);
    }
    // The session's bits stay as they were, and the CSV is as it was without recordings.
    QCOMPARE(selectSql(path, QStringLiteral("SELECT session FROM replays WHERE game = %1").arg(ids["C0"])),
             QStringList{QString::number(static_cast<qint64>(c))});
    QVERIFY(csvOf(rowsOf(h)).startsWith(
        QStringLiteral("ended_at_utc,record_kind,record_value,score,final_bonus,"
                       "total,plays,bonus_plays,best_hand,record_written,"
                       "ended_at,best_hand_name,skill,luck,accuracy,practice\r\n")));
  }

  // 成績 without the games played with 練習: the figures, the newest games and every order of
  // the table leave them out, the games kept before 練習 counted as played without it; asked
  // for every game, they are all there.
  void gamesPlayedWithPracticeLeaveTheFiguresWhenAsked() {
    QTemporaryDir dir;
    History h(dir.filePath(QStringLiteral("history.sqlite")));
    const QDateTime at(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    const std::array<std::optional<bool>, 4> practice{true, false, std::nullopt, true};
    for (std::size_t i = 0; i < practice.size(); ++i) {
      HistoryRow row = rowWorth(qint64(i) + 1, at.addSecs(qint64(i)));
      row.practice = practice[i];
      QVERIFY2(h.add(row), qPrintable(h.problem()));
    }
    const auto values = [](const QVector<HistoryRow>& rows) {
      QList<qint64> out;
      for (const HistoryRow& r : rows) out << r.recordValue.value_or(-1);
      return out;
    };
    for (const bool without : {true, false}) {
      const QList<qint64> want = without ? QList<qint64>{3, 2} : QList<qint64>{4, 3, 2, 1};
      const auto o = h.overview(10, 10, without);
      QVERIFY2(o.has_value(), qPrintable(h.problem()));
      QCOMPARE(values(o->newest), want);
      QCOMPARE(o->figures.games, want.size());
      QList<qint64> sorted = want;
      std::sort(sorted.begin(), sorted.end(), std::greater<>());
      QCOMPARE(values(o->figures.bestGames), sorted);
      const auto page = h.page(HistorySort{HistoryOrder::Record, false, without}, 0, 10);
      QVERIFY2(page.has_value(), qPrintable(h.problem()));
      QCOMPARE(page->games, want.size());
      QList<qint64> ascending = want;
      std::sort(ascending.begin(), ascending.end());
      QCOMPARE(values(page->rows), ascending);
    }
  }

  // A game handed to the keeper with its recording lands with it, in the same transaction; one
  // that waits on disk for a lock keeps its recording in its file and lands it at the next
  // start, after which the keeper reads the session's chain back.
  void aGamesRecordingLandsThroughTheKeeper() {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    const uint64_t session = 0xC0FFEE0000000001ULL;
    qint64 first = 0;
    {
      HistoryKeeper keeper(folder);
      QSignalSpy landed(&keeper, &HistoryKeeper::landed);
      const GameSummary game = gameWorth(1);
      keeper.recordComing(game.record, {});
      keeper.recordWritten(true);
      keeper.gameEnded(game, std::nullopt, SessionGame{session, 0, recordingOf(0)});
      QTRY_COMPARE_WITH_TIMEOUT(landed.size(), 1, 10000);
      first = landed.at(0).at(0).value<HistoryRow>().id;
      const KeptReplay replay = replayOf(keeper, first);
      QCOMPARE(replay.id, first);
      QCOMPARE(replay.problem, ReplayProblem::None);
      QVERIFY(replay.games == std::vector<GameRecording>{recordingOf(0)});
    }
    {
      Holder holder(path);
      QVERIFY(holder.held());
      HistoryKeeper keeper(folder, {.busyTimeout = 200, .retryInterval = 50});
      const GameSummary game = gameWorth(2);
      nextMillisecond();
      keeper.recordComing(game.record, {});
      keeper.recordWritten(true);
      keeper.gameEnded(game, std::nullopt, SessionGame{session, 1, recordingOf(1)}, true);
    }
    const QStringList waiting = entriesOf(pendingFolderOf(dir));
    QCOMPARE(waiting.size(), 1);
    QVERIFY(pendingGameIn(pendingFolderOf(dir) + '/' + waiting[0]).contains(QStringLiteral("recording")));
    HistoryKeeper next(folder);
    QSignalSpy landed(&next, &HistoryKeeper::landed);
    next.look();
    QTRY_COMPARE_WITH_TIMEOUT(landed.size(), 1, 10000);
    const KeptReplay replay = replayOf(next, landed.at(0).at(0).value<HistoryRow>().id);
    QCOMPARE(replay.problem, ReplayProblem::None);
    QVERIFY(replay.games == (std::vector<GameRecording>{recordingOf(0), recordingOf(1)}));
    // Played with 練習: its file says so, and so does the game landed from it.
    QCOMPARE(landed.at(0).at(0).value<HistoryRow>().practice, true);
    QVERIFY(entriesOf(pendingFolderOf(dir)).isEmpty());
  }

  // A game's file left by a program that ended lands at the next start with what it holds: its
  // recording, or none for a file written before games were recorded or one whose recording
  // does not read; the game itself lands whichever.
  void anOrphanLandsWithTheRecordingItsFileHolds_data() {
    QTest::addColumn<QJsonValue>("recording");  // undefined: not in the file
    QTest::addColumn<bool>("replays");
    const std::string bytes = encodeRecording(recordingOf(3));
    const QString data =
        QString::fromLatin1(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64());
    const auto recording = [&](const QString& session, const QJsonValue& index, const QString& text) {
      return QJsonValue(QJsonObject{{QStringLiteral("session"), session},
                                    {QStringLiteral("index"), index},
                                    {QStringLiteral("data"), text}});
    };
    QTest::newRow("with its recording") << recording(QStringLiteral("18446744073709551615"), 0, data) << true;
    QTest::newRow("written before recordings") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("bytes that do not read")
        << recording(QStringLiteral("5"), 0, QStringLiteral("AQI=")) << false;
    QTest::newRow("not base64") << recording(QStringLiteral("5"), 0, QStringLiteral("*&^")) << false;
    QTest::newRow("no session") << recording(QString(), 0, data) << false;
    QTest::newRow("a negative index") << recording(QStringLiteral("5"), -1, data) << false;
  }
  void anOrphanLandsWithTheRecordingItsFileHolds() {
    QFETCH(QJsonValue, recording);
    QFETCH(bool, replays);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    QJsonObject entry{{QStringLiteral("key"), QStringLiteral("orphan-game")},
                      {QStringLiteral("ended_at"), QStringLiteral("2026-05-01T10:00:00.000Z")},
                      {QStringLiteral("record_kind"), QStringLiteral("B")},
                      {QStringLiteral("record_value"), QStringLiteral("4321")},
                      {QStringLiteral("record_written"), true},
                      {QStringLiteral("score"), QStringLiteral("4000")},
                      {QStringLiteral("final_bonus"), QStringLiteral("321")},
                      {QStringLiteral("plays"), QStringLiteral("12")},
                      {QStringLiteral("bonus_plays"), QStringLiteral("3")},
                      {QStringLiteral("best_hand"), rankNumber(HandRank::PieDay)}};
    if (!recording.isUndefined()) entry[QStringLiteral("recording")] = recording;
    const QString pending = pendingFolderOf(dir);
    QVERIFY(QDir().mkpath(pending));
    QVERIFY(write(pending + QStringLiteral("/001777629600000-orphan-game.game"),
                  QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n'));
    HistoryKeeper keeper(folder);
    QSignalSpy landed(&keeper, &HistoryKeeper::landed);
    keeper.look();
    QTRY_COMPARE_WITH_TIMEOUT(landed.size(), 1, 10000);
    const HistoryRow row = landed.at(0).at(0).value<HistoryRow>();
    QCOMPARE(row.total(), 4321);
    const KeptReplay replay = replayOf(keeper, row.id);
    QCOMPARE(replay.problem, replays ? ReplayProblem::None : ReplayProblem::NoReplay);
    QVERIFY(replay.games ==
            (replays ? std::vector<GameRecording>{recordingOf(3)} : std::vector<GameRecording>{}));
    QVERIFY(entriesOf(pending).isEmpty());
  }

  // An older file holding what no game of its version wrote (a score without its final bonus,
  // scores whose sum passes 64 bits) is brought forward all the same, and its figures read.
  void broughtForwardWhateverTheValues_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("second version") << 2;
    QTest::newRow("third version") << 3;
    QTest::newRow("fourth version") << 4;
    QTest::newRow("fifth version") << 5;
  }
  void broughtForwardWhateverTheValues() {
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    // Score and final bonus as SQL (the record value is the game's place), and the total the
    // game makes of them.
    struct Odd {
      const char* score;
      const char* bonus;
      std::optional<qint64> total;
    };
    const QVector<Odd> games{{"500", "NULL", std::nullopt},
                             {"9000000000000000000", "0", INT_MAX},
                             {"9000000000000000000", "0", INT_MAX},
                             {"100", "200", 300},
                             {"9000000000000000000", "9000000000000000000", INT_MAX},
                             {"NULL", "NULL", std::nullopt}};
    QStringList sql = oldTables(version);
    for (int i = 0; i < games.size(); ++i) {
      sql << QStringLiteral(
                 "INSERT INTO games (ended_at, record_kind, record_value, score, final_bonus)"
                 " VALUES ('2026-02-01T00:00:0%1.000Z', 'B', %1, %2, %3)")
                 .arg(i)
                 .arg(QLatin1String(games[i].score), QLatin1String(games[i].bonus));
    }
    QVERIFY(runSql(path, sql + oldFigureTables(version) + oldFileEnd(version)));
    History h(path);
    const auto rows = h.read();
    QVERIFY2(rows.has_value(), qPrintable(h.problem()));
    QCOMPARE(userVersion(path), kSchemaVersion);
    QCOMPARE(rows->size(), games.size());
    for (int i = 0; i < games.size(); ++i) {
      QCOMPARE((*rows)[i].recordValue, i);
      QCOMPARE((*rows)[i].total(), games[i].total);
    }
    QCOMPARE((*rows)[0].score, 500);
    QCOMPARE((*rows)[1].score, 9000000000000000000);
    const auto o = h.overview(4, 10);
    QVERIFY2(o.has_value(), qPrintable(h.problem()));
    QCOMPARE(o->figures.known, 4);
    QCOMPARE(o->figures.best, qint64{INT_MAX});
    QCOMPARE(o->figures.lowest, 300);
    QCOMPARE(o->figures.sum, 3 * qint64{INT_MAX} + 300);
    QCOMPARE(o->figures.median, double{INT_MAX});
    const QString difference = differenceOf(o->figures, figuresOf(*rows, 4));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY2(h.add(rowWorth(7)), qPrintable(h.problem()));
    QCOMPARE(gamesIn(path), games.size() + 1);
  }

  // A file that cannot be brought forward (it holds a table of a name the change makes, or a
  // view where the change drops a table) is left exactly as it was, whatever of the change
  // was already made undone with it, and the player is told which file and which versions.
  void failedBringingForwardLeavesTheFileAsItWas_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("inTheWay");
    QTest::newRow("a table of a name it makes")
        << 1 << QStringLiteral("CREATE TABLE games_v2 (made_by TEXT)");
    QTest::newRow("a view where it drops a table, last of all")
        << 1 << QStringLiteral("CREATE VIEW games_totals AS SELECT 1 AS games");
    QTest::newRow("a view, from the third version")
        << 3 << QStringLiteral("CREATE VIEW games_scores AS SELECT 1");
  }
  void failedBringingForwardLeavesTheFileAsItWas() {
    QFETCH(int, version);
    QFETCH(QString, inTheWay);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(makeOldHistory(path, version, 20));
    QVERIFY(runSql(path, {inTheWay}));
    const QByteArray before = contents(path);
    const QStringList shape = shapeOf(path);
    QVERIFY(!before.isEmpty());
    {
      History h(path);
      QVERIFY(!h.add(rowWorth(1)));
      QVERIFY2(h.problem().contains(path), qPrintable(h.problem()));
      QVERIFY2(h.problem().contains(QStringLiteral("形式 %1 から %2").arg(version).arg(kSchemaVersion)),
               qPrintable(h.problem()));
      QVERIFY(h.movedAside().isEmpty());
      QVERIFY(!h.read().has_value());
      QCOMPARE(contents(path), before);
    }
    QCOMPARE(contents(path), before);
    QCOMPARE(userVersion(path), version);
    QCOMPARE(shapeOf(path), shape);
    QCOMPARE(gamesIn(path), 20);
    QCOMPARE(everythingIn(dir.path()), QStringList{QStringLiteral("history.sqlite")});
  }

  // What 成績 reads of a history (the counts, best, lowest, mean and median of the known
  // totals, a range per column, the bands, the games a page at a time newest first) is what
  // every game read one by one says, for histories of every shape: none, one, an even and an
  // odd count, games that ended at the same moment, games known by their record only, judged
  // and not, and more games than columns.
  void overviewIsWhatEveryGameSays_data() {
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("pageSize");
    QTest::newRow("none") << 0 << 100 << 10;
    QTest::newRow("one") << 1 << 100 << 10;
    QTest::newRow("two") << 2 << 100 << 1;
    QTest::newRow("fewer than the columns, odd") << 77 << 100 << 10;
    QTest::newRow("a page exactly") << 30 << 100 << 10;
    QTest::newRow("many per column, even") << 400 << 97 << 60;
    QTest::newRow("one column") << 31 << 1 << 7;
  }
  void overviewIsWhatEveryGameSays() {
    QFETCH(int, games);
    QFETCH(int, columns);
    QFETCH(int, pageSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(History(path).read().has_value());
    QVERIFY(fillHistory(path, games));
    History h(path);
    const auto all = h.read();
    QVERIFY(all.has_value());
    QCOMPARE(all->size(), games);
    const auto o = h.overview(columns, pageSize);
    QVERIFY2(o.has_value(), qPrintable(h.problem()));
    const HistoryFigures want = figuresOf(*all, columns);
    const QString difference = differenceOf(o->figures, want);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(o->figures.columns.size(), std::min(columns, games));
    if (want.known > 0) {
      QCOMPARE(bandOf(want.best, want.bandLow(), want.bandWidth()), 9);
      QCOMPARE(bandOf(want.bandLow(), want.bandLow(), want.bandWidth()), 0);
    }

    // The newest games, then page after page by place, newest first: every game once, each as
    // read() has it, and a page past the last game empty.
    QVector<qint64> newestFirst;
    for (auto r = all->crbegin(); r != all->crend(); ++r) newestFirst << r->id;
    QVector<qint64> newest;
    for (const HistoryRow& r : o->newest) newest << r.id;
    QCOMPARE(newest, newestFirst.mid(0, pageSize));
    QVector<qint64> paged;
    for (int first = 0; first <= games; first += pageSize) {
      const auto page = h.page(HistorySort{}, first, pageSize);
      QVERIFY2(page.has_value(), qPrintable(h.problem()));
      QCOMPARE(page->games, games);
      QCOMPARE(page->rows.size(), std::min(pageSize, games - first));
      for (const HistoryRow& r : page->rows) {
        paged << r.id;
        const HistoryRow& same = (*all)[games - paged.size()];
        QCOMPARE(r.endedAt, same.endedAt);
        QCOMPARE(r.total(), same.total());
      }
    }
    QCOMPARE(paged, newestFirst);
  }

  // Nothing stands beside the games to come to disagree with them: whatever another program
  // does to the games, the next overview is what the file then holds.
  void overviewFollowsTheGamesInTheFile_data() {
    QTest::addColumn<QStringList>("changes");
    const QString known = QStringLiteral("SELECT id FROM games WHERE score IS NOT NULL");
    QTest::newRow("a game deleted") << QStringList{
        QStringLiteral("DELETE FROM games WHERE id = (SELECT id FROM games ORDER BY id LIMIT 1 OFFSET 5)")};
    QTest::newRow("the best deleted") << QStringList{
        QStringLiteral("DELETE FROM games WHERE id = (%1 ORDER BY score + final_bonus DESC LIMIT 1)")
            .arg(known)};
    QTest::newRow("a score raised above every other") << QStringList{
        QStringLiteral("UPDATE games SET score = 99999999 WHERE id = (%1 LIMIT 1)").arg(known)};
    QTest::newRow("a score lowered below every other") << QStringList{
        QStringLiteral("UPDATE games SET score = -7000000 WHERE id = (%1 LIMIT 1 OFFSET 3)").arg(known)};
    QTest::newRow("known games made unknown")
        << QStringList{QStringLiteral("UPDATE games SET score = NULL WHERE id IN (%1 LIMIT 3)").arg(known)};
    QTest::newRow("a game added") << QStringList{
        QStringLiteral("INSERT INTO games (ended_at, record_kind, record_value, score, final_bonus)"
                       " VALUES ('2026-01-01T00:00:00.000Z', 'A', 3, 123456, 0)")};
    QTest::newRow("deleted, raised and deleted again") << QStringList{
        QStringLiteral("DELETE FROM games WHERE id = (%1 LIMIT 1)").arg(known),
        QStringLiteral("UPDATE games SET score = 88888888 WHERE id = (%1 LIMIT 1 OFFSET 10)").arg(known),
        QStringLiteral("DELETE FROM games WHERE record_kind = 'A'")};
    // The best games' order among equal totals: the one that came first is first.
    QTest::newRow("the best total shared by a dozen games") << QStringList{
        QStringLiteral(
            "UPDATE games SET score = 77777777, final_bonus = 0 WHERE id IN (%1 LIMIT 12 OFFSET 2)")
            .arg(known)};
    QTest::newRow("every game deleted") << QStringList{QStringLiteral("DELETE FROM games")};
  }
  void overviewFollowsTheGamesInTheFile() {
    QFETCH(QStringList, changes);
    constexpr int kColumns = 7;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(History(path).read().has_value());
    QVERIFY(fillHistory(path, 60));
    History h(path);
    const auto before = h.overview(kColumns, 10);
    QVERIFY(before.has_value());
    QVERIFY(runSql(path, changes));
    const auto after = h.overview(kColumns, 10);
    QVERIFY2(after.has_value(), qPrintable(h.problem()));
    QVERIFY2(!differenceOf(after->figures, before->figures).isEmpty(), "the change changed no figure");
    const auto rows = h.read();
    QVERIFY(rows.has_value());
    const QString difference = differenceOf(after->figures, figuresOf(*rows, kColumns));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(after->newest.size(), std::min<qsizetype>(10, rows->size()));
  }

  // A page is of the file as it stands when it is read, though the order of its games is not
  // sorted again for each page: after another program's change (the lowest game raised above
  // every other), this history's own game and another program's deletion, the best games are
  // where they now stand.
  void pagesFollowTheFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(History(path).read().has_value());
    QVERIFY(fillHistory(path, 60));
    History h(path);
    const HistorySort best{HistoryOrder::Total, true};
    const auto top = [&](int count) {
      const auto page = h.page(best, 0, count);
      QVector<qint64> totals;
      for (const HistoryRow& r : page.value_or(HistoryPage{}).rows) totals << r.total().value_or(-1);
      return std::pair{page.value_or(HistoryPage{}).games, totals};
    };
    const auto [games, before] = top(2);
    QCOMPARE(games, 60);
    QVERIFY(runSql(
        path, {QStringLiteral(
                  "UPDATE games SET score = 99999999, final_bonus = 0 WHERE id ="
                  " (SELECT id FROM games WHERE score IS NOT NULL ORDER BY score + final_bonus LIMIT 1)")}));
    QCOMPARE(top(2), std::pair(60, QVector<qint64>{99999999, before[0]}));
    QVERIFY(h.add(rowWorth(123456789)));
    QCOMPARE(top(3), std::pair(61, QVector<qint64>{123456789, 99999999, before[0]}));
    QVERIFY(runSql(path, {QStringLiteral("DELETE FROM games WHERE score = 123456789")}));
    QCOMPARE(top(2), std::pair(60, QVector<qint64>{99999999, before[0]}));
  }

  // A value the file holds that the game never writes: a number that is not whole, text or
  // bytes read as unknown, a whole number of 64 bits as it is; a total is known only when both
  // its parts are, and held at the ends of the 32-bit range as the game holds its score, so no
  // figure ever wraps. The CSV leaves an unknown field empty.
  void oddValuesReadAsUnknownOrAsTheyAre_data() {
    QTest::addColumn<QString>("recordValue");  // as SQL
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("finalBonus");
    QTest::addColumn<QVariant>("readValue");  // invalid: unknown
    QTest::addColumn<QVariant>("readScore");
    QTest::addColumn<QVariant>("readBonus");
    QTest::addColumn<QVariant>("total");
    const QVariant unknown;
    QTest::newRow("score a real number") << "12"
                                         << "12.5"
                                         << "300" << QVariant(12) << unknown << QVariant(300) << unknown;
    QTest::newRow("final bonus text") << "12"
                                      << "500"
                                      << "'lots'" << QVariant(12) << QVariant(500) << unknown << unknown;
    QTest::newRow("score bytes") << "12"
                                 << "X'0102'"
                                 << "300" << QVariant(12) << unknown << QVariant(300) << unknown;
    QTest::newRow("record value a real number")
        << "12.5"
        << "500"
        << "300" << unknown << QVariant(500) << QVariant(300) << QVariant(800);
    QTest::newRow("score beyond 32 bits")
        << "12"
        << "9999999999"
        << "300" << QVariant(12) << QVariant(qint64{9999999999}) << QVariant(300) << QVariant(INT_MAX);
    QTest::newRow("score below 32 bits")
        << "12"
        << "-9999999999"
        << "0" << QVariant(12) << QVariant(qint64{-9999999999}) << QVariant(0) << QVariant(INT_MIN);
    QTest::newRow("score and bonus past 63 bits")
        << "12"
        << "9000000000000000000"
        << "9000000000000000000" << QVariant(12) << QVariant(qint64{9000000000000000000})
        << QVariant(qint64{9000000000000000000}) << QVariant(INT_MAX);
    QTest::newRow("record value past 32 bits")
        << "9999999999"
        << "1"
        << "2" << QVariant(qint64{9999999999}) << QVariant(1) << QVariant(2) << QVariant(3);
  }
  void oddValuesReadAsUnknownOrAsTheyAre() {
    QFETCH(QString, recordValue);
    QFETCH(QString, score);
    QFETCH(QString, finalBonus);
    QFETCH(QVariant, readValue);
    QFETCH(QVariant, readScore);
    QFETCH(QVariant, readBonus);
    QFETCH(QVariant, total);
    const auto optional = [](const QVariant& v) {
      return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(History(path).read().has_value());
    // An ordinary game beside it, total 1000.
    QVERIFY(
        runSql(path, {QStringLiteral("INSERT INTO games (ended_at, record_kind, record_value, score,"
                                     " final_bonus, plays, bonus_plays, best_hand)"
                                     " VALUES ('2026-01-01T00:00:00.000Z', 'B', 1000, 700, 300, 11, 10, 5)"),
                      QStringLiteral("INSERT INTO games (ended_at, record_kind, record_value, score,"
                                     " final_bonus, plays, bonus_plays, best_hand)"
                                     " VALUES ('2026-01-01T00:00:01.000Z', 'B', %1, %2, %3, 11, 10, 5)")
                          .arg(recordValue, score, finalBonus)}));
    History h(path);
    const auto rows = h.read();
    QVERIFY2(rows.has_value(), qPrintable(h.problem()));
    QCOMPARE(rows->size(), 2);
    const HistoryRow& odd = (*rows)[1];
    QCOMPARE(odd.recordValue, optional(readValue));
    QCOMPARE(odd.score, optional(readScore));
    QCOMPARE(odd.finalBonus, optional(readBonus));
    QCOMPARE(odd.total(), optional(total));
    QCOMPARE(odd.plays, 11);

    const auto o = h.overview(10, 10);
    QVERIFY2(o.has_value(), qPrintable(h.problem()));
    const HistoryFigures& f = o->figures;
    QCOMPARE(f.games, 2);
    QCOMPARE(f.known, total.isValid() ? 2 : 1);
    QCOMPARE(f.sum, 1000 + optional(total).value_or(0));
    QCOMPARE(f.best, std::max<qint64>(1000, optional(total).value_or(0)));
    QCOMPARE(f.lowest, std::min<qint64>(1000, optional(total).value_or(1000)));
    QVERIFY(f.best > 0);
    const QString difference = differenceOf(f, figuresOf(*rows, 10));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    const QStringList fields = csvOf(*rows).split(QStringLiteral("\r\n"))[2].split(QLatin1Char(','));
    const auto field = [](const QVariant& v) {
      return v.isValid() ? QString::number(v.toLongLong()) : QString();
    };
    QCOMPARE(fields[2], field(readValue));
    QCOMPARE(fields[3], field(readScore));
    QCOMPARE(fields[4], field(readBonus));
    QCOMPARE(fields[5], field(total));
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
    QVERIFY2(h.add(rowWorth(7)), qPrintable(h.problem()));
    QVERIFY(!h.movedAside().isEmpty());
    QVERIFY2(h.problem().contains(h.movedAside()), qPrintable(h.problem()));
    QCOMPARE(contents(h.movedAside()), damaged);  // moved, never changed or deleted
    QCOMPARE(rowsOf(h).size(), 1);
    QCOMPARE(integrity(path), QStringLiteral("ok"));
    // The next start finds the fresh file as it was left.
    History next(path);
    QCOMPARE(rowsOf(next).size(), 1);
    QVERIFY(next.movedAside().isEmpty());
  }

  // A file of this version whose games are not as this game keeps them (another program
  // renamed the table, dropped a column or the recordings) can keep no game: it goes aside whole, and the
  // player reads what SQLite met, not advice about the folder's rights or the disk's room.
  // Where the folder is the cause (a folder at the file's name), the advice is there.
  void whatThePlayerIsToldIsTheCause_data() {
    QTest::addColumn<QString>("change");  // empty: a folder at the file's name
    QTest::addColumn<QString>("sqliteSays");
    QTest::addColumn<bool>("movedAside");
    QTest::newRow("a column dropped") << QStringLiteral("ALTER TABLE games DROP COLUMN luck")
                                      << QStringLiteral("no such column: luck") << true;
    QTest::newRow("the games renamed") << QStringLiteral("ALTER TABLE games RENAME TO games_of_mine")
                                       << QStringLiteral("no such table: games") << true;
    QTest::newRow("the recordings dropped")
        << QStringLiteral("DROP TABLE replays") << QStringLiteral("no such table: replays") << true;
    QTest::newRow("a folder at the file's name") << QString() << QString() << false;
  }
  void whatThePlayerIsToldIsTheCause() {
    QFETCH(QString, change);
    QFETCH(QString, sqliteSays);
    QFETCH(bool, movedAside);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    const QString folderAdvice = QStringLiteral("書き込めるか");
    if (change.isEmpty()) {
      QVERIFY(QDir().mkpath(path));
    } else {
      QVERIFY(History(path).add(rowWorth(1)));
      QVERIFY(runSql(path, {change}));
    }
    const QByteArray before = contents(path);
    History h(path);
    const bool added = h.add(rowWorth(2));
    QCOMPARE(added, movedAside);
    QCOMPARE(!h.movedAside().isEmpty(), movedAside);
    if (!movedAside) {
      QVERIFY2(h.problem().contains(path) && h.problem().contains(folderAdvice), qPrintable(h.problem()));
      QVERIFY(QFileInfo(path).isDir());
      return;
    }
    QVERIFY2(!h.problem().contains(folderAdvice), qPrintable(h.problem()));
    QVERIFY2(h.problem().contains(sqliteSays), qPrintable(h.problem()));
    QVERIFY2(h.problem().contains(h.movedAside()), qPrintable(h.problem()));
    QCOMPARE(contents(h.movedAside()), before);
    QCOMPARE(gamesIn(path), 1);
  }

  // Bytes changed at random, most in the header and the first pages: whatever SQLite makes of
  // it, the history never stays off, and a file it cannot use goes aside whole.
  void randomDamageNeverTurnsTheHistoryOff() {
    const QByteArray model = contents(model_);
    QRandomGenerator random(20261214);
    int movedAside = 0;
    int newer = 0;
    constexpr int kFiles = 60;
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
      const bool added = h.add(rowWorth(n));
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
    QTest::newRow("next") << qint64{kSchemaVersion + 1};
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
    QVERIFY(!h.add(rowWorth(1)));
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
                            QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion + 1)}));
    } else if (history == QLatin1String("folder")) {
      QVERIFY(QDir().mkpath(path));
    } else {
      QVERIFY(QFile::copy(model_, path));
    }
    const QString csv = dir.filePath(QStringLiteral("export/games.csv"));
    QVERIFY(QDir().mkpath(QFileInfo(csv).absolutePath()));
    QByteArray earlier = "ended_at_utc,record_kind\r\n";
    for (int i = 0; i < 2000; ++i) earlier += "2025-01-01T00:00:00.000Z,B\r\n";
    QVERIFY(write(csv, earlier));
    History h(path);
    const bool exported = h.exportCsv(csv);
    if (history.isEmpty()) {
      QVERIFY2(exported, qPrintable(h.problem()));
      const QByteArray written = contents(csv);
      QCOMPARE(written.count('\n'), kModelGames + 1);  // the header and every game
      QCOMPARE(QString::fromUtf8(written), csvOf(rowsOf(h)));
    } else {
      QVERIFY(!exported);
      QVERIFY(!h.problem().isEmpty());
      QCOMPARE(contents(csv), earlier);
    }
    QCOMPARE(everythingIn(QFileInfo(csv).absolutePath()), QStringList{QStringLiteral("games.csv")});
  }

  // Only a regular file is ever replaced by an export: a FIFO (which would stop it), a link to
  // a device, a folder are refused, left as they are, and nothing is made beside them.
  void exportRefusesWhatIsNotAFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("a link to /dev/null") << QStringLiteral("device link");
    QTest::newRow("a folder") << QStringLiteral("folder");
  }
  void exportRefusesWhatIsNotAFile() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(History(path).add(rowWorth(1)));
    const QString folder = dir.filePath(QStringLiteral("export"));
    QVERIFY(QDir().mkpath(folder));
    const QString csv = folder + QStringLiteral("/games.csv");
    const QByteArray name = QFile::encodeName(csv);
    struct stat null {};
    QCOMPARE(::stat("/dev/null", &null), 0);
    if (kind == QLatin1String("fifo")) {
      QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == QLatin1String("device link")) {
      QCOMPARE(::symlink("/dev/null", name.constData()), 0);
    } else {
      QVERIFY(QDir().mkpath(csv));
    }
    struct stat before {};
    QCOMPARE(::lstat(name.constData(), &before), 0);
    History h(path);
    QVERIFY(!h.exportCsv(csv));
    QVERIFY2(h.problem().contains(QStringLiteral("通常のファイル")) && h.problem().contains(csv),
             qPrintable(h.problem()));
    struct stat after {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(everythingIn(folder), QStringList{QStringLiteral("games.csv")});
    if (kind == QLatin1String("device link")) {
      QCOMPARE(QFileInfo(csv).symLinkTarget(), QStringLiteral("/dev/null"));
      struct stat nullAfter {};
      QCOMPARE(::stat("/dev/null", &nullAfter), 0);
      QVERIFY(S_ISCHR(nullAfter.st_mode));
      QCOMPARE(nullAfter.st_rdev, null.st_rdev);
    }
    if (kind == QLatin1String("folder")) QVERIFY(everythingIn(csv).isEmpty());
  }

  // A link to a regular file (the player's sheet kept elsewhere) is written through: the link
  // stays a link, the file it leads to gets the export, and nothing is left beside either.
  void exportWritesThroughALinkToAFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    History h(path);
    QVERIFY(h.add(rowWorth(1)));
    QVERIFY(h.add(rowWorth(2)));
    const QString sheets = dir.filePath(QStringLiteral("sheets"));
    const QString exports = dir.filePath(QStringLiteral("export"));
    QVERIFY(QDir().mkpath(sheets) && QDir().mkpath(exports));
    const QString target = sheets + QStringLiteral("/real.csv");
    QVERIFY(write(target, "an earlier export\r\n"));
    const QString link = exports + QStringLiteral("/games.csv");
    QCOMPARE(::symlink("../sheets/real.csv", QFile::encodeName(link).constData()), 0);
    QVERIFY2(h.exportCsv(link), qPrintable(h.problem()));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFile::symLinkTarget(link), QFileInfo(target).canonicalFilePath());
    QCOMPARE(QString::fromUtf8(contents(target)), csvOf(rowsOf(h)));
    QCOMPARE(everythingIn(exports), QStringList{QStringLiteral("games.csv")});
    QCOMPARE(everythingIn(sheets), QStringList{QStringLiteral("real.csv")});
  }

  // An export cut short (here by a file size limit, as a full disk would) leaves the earlier
  // export byte for byte as it was, and no temporary beside it.
  void shortExportLeavesTheEarlierOne() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(QFile::copy(model_, path));
    const QString folder = dir.filePath(QStringLiteral("export"));
    QVERIFY(QDir().mkpath(folder));
    const QString csv = folder + QStringLiteral("/games.csv");
    constexpr rlim_t kLimit = 4096;
    QByteArray earlier;
    {
      History h(path);
      QVERIFY2(h.exportCsv(csv), qPrintable(h.problem()));
      earlier = contents(csv);
      QVERIFY(earlier.size() > qsizetype{2 * kLimit});
      // One more game: a whole export now would differ from the earlier one.
      QVERIFY(h.add(rowWorth(-1)));
    }
    // Another program keeps the file open, its shared memory at full size: the export's read
    // needs to write nothing, and only the export meets the limit. No connection of this
    // process goes over into the child.
    Holder holder(path);
    QVERIFY(holder.held());
    int said[2];
    QCOMPARE(::pipe(said), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      // The export in a process of its own, for the limit: writes past it fail instead of
      // ending the process.
      ::close(said[0]);
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{kLimit, kLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      History cut(path);
      const QByteArray answer = cut.exportCsv(csv) ? QByteArray("exported") : cut.problem().toUtf8();
      [[maybe_unused]] const ssize_t written = ::write(said[1], answer.constData(), answer.size());
      ::_exit(0);
    }
    ::close(said[1]);
    QByteArray answer;
    char buffer[512];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    ::close(said[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QString problem = QString::fromUtf8(answer);
    QVERIFY2(problem != QLatin1String("exported"), "the export went past the size limit");
    QVERIFY2(problem.contains(csv) && problem.contains(QStringLiteral("書き出せません")),
             qPrintable(problem));
    QCOMPARE(contents(csv), earlier);
    QCOMPARE(everythingIn(folder), QStringList{QStringLiteral("games.csv")});
    // Without the limit it goes through.
    holder.release();
    History h(path);
    QVERIFY2(h.exportCsv(csv), qPrintable(h.problem()));
    QCOMPARE(contents(csv).count('\n'), kModelGames + 2);
  }

  // SIGKILL in the middle of inserts, again and again: the file stays whole, holds every game
  // the writer reported, at most the one it was about to report, and nothing else.
  void killsMidInsertLoseNothingAndAddNothing() {
    QTemporaryDir dir;
    QRandomGenerator random(7);
    // scripts/history-soak.sh asks for more.
    const int kKills = qEnvironmentVariableIntValue("AYABOSHI_KILLS") > 0
                           ? qEnvironmentVariableIntValue("AYABOSHI_KILLS")
                           : 12;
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
      QVERIFY2(after.add(rowWorth(-1)), qPrintable(after.problem()));
      QCOMPARE(rowsOf(after).size(), values.size() + 1);
    }
    qInfo("%d kills mid-insert: nothing lost; %d landed just before the kill, before the writer could say so",
          kKills, extra);
  }

  // Many games writing at once, to a file already there or one none of them has made yet.
  void gamesAtOnceAllLand_data() {
    QTest::addColumn<int>("writers");
    QTest::addColumn<int>("each");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("2 on a fresh file") << 2 << 60 << true;
    QTest::newRow("8 on a fresh file") << 8 << 20 << true;
    QTest::newRow("8 on a file already there") << 8 << 20 << false;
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

  // A finished game goes to disk once, with its record, just before the results file gets the
  // record; how that write went and the game's report go to the history's thread in memory,
  // and once the game has landed its file is gone.
  void aGameIsKeptOnDiskOnceAndLandsWhole() {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString pending = pendingFolderOf(dir);
    const QByteArray results = folder + "/kekka 結果.txt";
    const GameSummary game{finishedGameRecord(4321), 4000, 321, 12, 3, HandRank::PieDay};
    HistoryKeeper keeper(folder);
    QSignalSpy landed(&keeper, &HistoryKeeper::landed);
    QSignalSpy told(&keeper, &HistoryKeeper::problem);
    keeper.recordComing(game.record, results);
    const QStringList files = entriesOf(pending);
    QCOMPARE(files.size(), 1);
    QVERIFY(files[0].endsWith(QLatin1String(PendingFolder::kSuffix)));
    const QString file = pending + '/' + files[0];
    const QByteArray kept = contents(file);
    const QJsonObject entry = pendingGameIn(file);
    QCOMPARE(entry.value(QStringLiteral("record_kind")).toString(), QStringLiteral("B"));
    QCOMPARE(entry.value(QStringLiteral("record_value")).toString(), QStringLiteral("4321"));
    QCOMPARE(entry.value(QStringLiteral("record_text")).toString().toStdString(), game.record.text);
    QCOMPARE(
        QByteArray::fromPercentEncoding(entry.value(QStringLiteral("results_file")).toString().toLatin1()),
        results);
    QVERIFY(entry.value(QStringLiteral("record_written")).isNull());
    struct stat first {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &first), 0);
    keeper.recordWritten(true);
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &now), 0);
    QCOMPARE(now.st_ino, first.st_ino);
    QCOMPARE(contents(file), kept);
    keeper.gameEnded(game, aJudgement());
    QTRY_COMPARE_WITH_TIMEOUT(landed.size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(entriesOf(pending).isEmpty(), 10000);
    QTRY_COMPARE(keeper.waiting(), 0);
    const auto row = landed.at(0).at(0).value<HistoryRow>();
    QVERIFY(row.id != 0);
    QCOMPARE(row.recordValue, 4321);
    QCOMPARE(row.recordWritten, std::optional<bool>(true));
    QCOMPARE(row.total(), 4321);
    QVERIFY(sameJudgement(row.judged, aJudgement()));
    History h(keeper.path());
    const auto rows = rowsOf(h);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].key, row.key);
    QCOMPARE(rows[0].recordWritten, std::optional<bool>(true));
    QCOMPARE(rows[0].plays, 12);
    QCOMPARE(told.size(), 0);
  }

  // Another program holds the file: games handed in wait on disk, in order, their files made
  // whole while they wait, and land once it lets go, whether the file was ready or needed its
  // first write to open.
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
      QVERIFY(makeOldHistory(path, 1, 0));
    } else {
      QVERIFY(History(path).read().has_value());
    }
    Holder holder(path);
    QVERIFY(holder.held());
    HistoryKeeper keeper(QFile::encodeName(dir.path()), {.busyTimeout = 200, .retryInterval = 50});
    QSignalSpy reads(&keeper, &HistoryKeeper::overviewRead);
    QSignalSpy told(&keeper, &HistoryKeeper::problem);
    const QString pending = pendingFolderOf(dir);
    for (int i = 1; i <= 3; ++i) {
      endGame(keeper, i);
      // Each game is on disk before anything else happens to it.
      QCOMPARE(entriesOf(pending).size(), i);
    }
    QCOMPARE(keeper.waiting(), 3);
    keeper.readOverview(10, 10);  // behind the first try to land them, which the lock stops
    QVERIFY(reads.wait(10000));
    const auto read = reads.takeFirst().at(0).value<HistoryRead>();
    QCOMPARE(read.waiting, 3);
    QCOMPARE(gamesIn(path), 0);
    for (const QString& name : entriesOf(pending)) {
      const QJsonObject entry = pendingGameIn(pending + '/' + name);
      QVERIFY2(!entry.value(QStringLiteral("score")).isNull(), qPrintable(name));
      QCOMPARE(entry.value(QStringLiteral("record_written")).toBool(), true);
    }
    holder.release();
    QTRY_COMPARE_WITH_TIMEOUT(keeper.waiting(), 0, 20000);
    QVector<qint64> values;
    QCOMPARE(integrity(path, &values), QStringLiteral("ok"));
    QCOMPARE(values, (QVector<qint64>{1, 2, 3}));
    QVERIFY(entriesOf(pending).isEmpty());
    QCOMPARE(told.size(), 0);  // a lock that passes is nothing to trouble the player with
  }

  // A game handed in just before the program ends lands before it has ended; one the lock
  // kept out stays on disk, whole, and lands at the next start, before the games of that start.
  void gamesLandWhenTheKeeperGoesOrAtTheNextStart() {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    {
      // A game from elsewhere, handed in whole.
      HistoryKeeper keeper(folder);
      HistoryRow first = rowWorth(1);
      first.recordWritten = true;
      keeper.add(first);
    }
    QCOMPARE(gamesIn(path), 1);
    {
      Holder holder(path);
      QVERIFY(holder.held());
      HistoryKeeper keeper(folder, {.busyTimeout = 200, .retryInterval = 50});
      endGame(keeper, 2);
      endGame(keeper, 3, aJudgement());  // its judgement waits on disk with it
    }
    QCOMPARE(gamesIn(path), 1);
    QCOMPARE(entriesOf(pendingFolderOf(dir)).size(), 2);
    HistoryKeeper next(folder);
    endGame(next, 4);
    QSignalSpy reads(&next, &HistoryKeeper::overviewRead);
    next.readOverview(10, 10);
    QVERIFY(reads.wait(10000));
    const auto read = reads.takeFirst().at(0).value<HistoryRead>();
    QVERIFY2(read.overview.has_value(), qPrintable(read.problem));
    QVector<HistoryRow> rows = read.overview->newest;
    std::reverse(rows.begin(), rows.end());
    QVector<qint64> values;
    for (const HistoryRow& r : rows) values << r.recordValue.value_or(-1);
    QCOMPARE(values, (QVector<qint64>{1, 2, 3, 4}));
    for (const HistoryRow& r : rows) {
      QCOMPARE(r.score, r.recordValue);
      QCOMPARE(r.recordWritten, std::optional<bool>(true));
    }
    QVERIFY(!rows[1].judged.has_value());
    QVERIFY(sameJudgement(rows[2].judged, aJudgement()));
    QCOMPARE(read.overview->figures.games, 4);
    QVERIFY(entriesOf(pendingFolderOf(dir)).isEmpty());
  }

  // What a write killed half way left in the pending folder goes at the next start: only
  // a temporary of a game's file, a regular file, old enough and held by no writer.
  void leftTemporariesGoAtTheNextStart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("age");  // seconds
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    const QString temporary = QStringLiteral(".123-abc.game.AbC123");
    QTest::newRow("a killed write's") << temporary << 3600 << QStringLiteral("file") << true;
    QTest::newRow("a write of a moment ago") << temporary << 0 << QStringLiteral("file") << false;
    QTest::newRow("held by its writer") << temporary << 3600 << QStringLiteral("locked") << false;
    QTest::newRow("a folder by that name") << temporary << 3600 << QStringLiteral("folder") << false;
    QTest::newRow("not a game's") << QStringLiteral(".notes.txt.AbC123") << 3600 << QStringLiteral("file")
                                  << false;
    QTest::newRow("another dotfile") << QStringLiteral(".hidden") << 3600 << QStringLiteral("file") << false;
    QTest::newRow("no temporary's letters")
        << QStringLiteral(".123-abc.game.AbC-23") << 3600 << QStringLiteral("file") << false;
  }
  void leftTemporariesGoAtTheNextStart() {
    QFETCH(QString, name);
    QFETCH(int, age);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString pending = pendingFolderOf(dir);
    QVERIFY(QDir().mkpath(pending));
    const QString file = pending + '/' + name;
    if (kind == QLatin1String("folder")) {
      QVERIFY(QDir().mkpath(file));
    } else {
      QVERIFY(write(file, "{\"key\":"));
    }
    const timespec then{::time(nullptr) - age, 0};
    const timespec times[2] = {then, then};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    int held = -1;
    if (kind == QLatin1String("locked")) {
      held = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
      QVERIFY(held >= 0);
      QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    }
    {
      HistoryKeeper keeper(QFile::encodeName(dir.path()));
      QSignalSpy reads(&keeper, &HistoryKeeper::overviewRead);
      keeper.readOverview(10, 10);
      QVERIFY(reads.wait(10000));
    }
    if (held >= 0) ::close(held);
    QCOMPARE(!QFileInfo::exists(file), removed);
  }

  // A game whose program ended between its record and hearing how the results file took it
  // is settled at the next start from that file: holding exactly the game's record, it got it;
  // anything else leaves it unknown, and a write known to have failed stays so.
  void orphanRecordIsSettledFromTheResultsFile_data() {
    QTest::addColumn<QByteArray>("resultsFile");  // null: none
    QTest::addColumn<QString>("written");         // as the pending file says it; empty: not at all
    QTest::addColumn<int>("settled");             // 1 written, 0 not, -1 unknown
    const QByteArray own = QByteArray::fromStdString(finishedGameRecord(4321).text);
    QTest::newRow("its record there") << own << QString() << 1;
    QTest::newRow("a later game's record there")
        << QByteArray::fromStdString(finishedGameRecord(999).text) << QString() << -1;
    QTest::newRow("its record and more") << own + "x" << QString() << -1;
    QTest::newRow("half its record") << own.left(own.size() / 2) << QString() << -1;
    QTest::newRow("no results file") << QByteArray() << QString() << -1;
    QTest::newRow("the write failed") << own << QStringLiteral("false") << 0;
  }
  void orphanRecordIsSettledFromTheResultsFile() {
    QFETCH(QByteArray, resultsFile);
    QFETCH(QString, written);
    QFETCH(int, settled);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray kekka = folder + "/work/kekka.txt";
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("work"))));
    if (!resultsFile.isNull()) QVERIFY(write(QFile::decodeName(kekka), resultsFile));
    const GameRecord record = finishedGameRecord(4321);
    QJsonObject entry{{QStringLiteral("key"), QStringLiteral("orphan-game")},
                      {QStringLiteral("ended_at"), QStringLiteral("2026-05-01T10:00:00.000Z")},
                      {QStringLiteral("record_kind"), QStringLiteral("B")},
                      {QStringLiteral("record_value"), QStringLiteral("4321")},
                      {QStringLiteral("record_text"), QString::fromStdString(record.text)},
                      {QStringLiteral("results_file"), QString::fromLatin1(kekka.toPercentEncoding("/"))},
                      {QStringLiteral("score"), QStringLiteral("4000")},
                      {QStringLiteral("final_bonus"), QStringLiteral("321")},
                      {QStringLiteral("plays"), QStringLiteral("12")},
                      {QStringLiteral("bonus_plays"), QStringLiteral("3")},
                      {QStringLiteral("best_hand"), rankNumber(HandRank::PieDay)}};
    if (!written.isEmpty()) entry[QStringLiteral("record_written")] = written == QLatin1String("true");
    const QString pending = pendingFolderOf(dir);
    QVERIFY(QDir().mkpath(pending));
    QVERIFY(write(pending + QStringLiteral("/001777629600000-orphan-game.game"),
                  QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n'));
    HistoryKeeper keeper(folder);
    QSignalSpy reads(&keeper, &HistoryKeeper::overviewRead);
    keeper.readOverview(10, 10);
    QVERIFY(reads.wait(10000));
    const auto read = reads.takeFirst().at(0).value<HistoryRead>();
    QVERIFY2(read.overview.has_value(), qPrintable(read.problem));
    QCOMPARE(read.overview->newest.size(), 1);
    const HistoryRow& row = read.overview->newest[0];
    QCOMPARE(row.key, QStringLiteral("orphan-game"));
    QCOMPARE(row.total(), 4321);
    QCOMPARE(row.recordWritten, settled < 0 ? std::nullopt : std::optional<bool>(settled == 1));
    QVERIFY(entriesOf(pending).isEmpty());
    if (!resultsFile.isNull()) QCOMPARE(contents(QFile::decodeName(kekka)), resultsFile);  // only read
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
    {
      History h(root + '/' + expected);
      QCOMPARE(rowsOf(h).size(), 1);
    }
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
    // Parts past 32 bits make a total held at the top, as the game holds its score: a tie.
    QTest::newRow("held at the top") << QVector<qint64>{4000000000} << qint64{INT_MAX} << 2 << 1 << false;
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
    const auto worth = [&](qint64 value) {
      HistoryRow row = rowWorth(value, at);
      row.score = value / 2;
      row.finalBonus = value - value / 2;
      return row;
    };
    for (const qint64 v : kept) QVERIFY(h.add(worth(v)));
    QVERIFY(h.add(recordOnly('B', 1000000, at)));  // its score never came: it has no place
    QVERIFY(h.add(worth(total)));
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
