#include "history.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>
#include <atomic>

namespace ayaboshi {

namespace {

// Each schema step, from version i to i + 1. A later version appends a step; files made by
// an older game are brought forward when they are opened.
const char* const kMigrations[] = {
    "CREATE TABLE games ("
    " id INTEGER PRIMARY KEY,"
    " ended_at TEXT NOT NULL,"  // ISO 8601, UTC
    " record_kind TEXT NOT NULL CHECK (record_kind IN ('A', 'B')),"
    " record_value INTEGER NOT NULL,"  // the results file's first line
    " score INTEGER NOT NULL,"         // before the final bonus
    " final_bonus INTEGER NOT NULL,"
    " plays INTEGER NOT NULL,"
    " bonus_plays INTEGER NOT NULL,"
    " best_hand INTEGER NOT NULL)",
};
static_assert(std::size(kMigrations) == History::kSchemaVersion);

// A wait for another game writing at the same moment, in ms.
constexpr int kBusyTimeout = 5000;
// SQLite's result code for a file another connection holds.
constexpr char kSqliteBusy[] = "5";

QString connectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("ayaboshi-history-%1").arg(next++);
}

}  // namespace

QString History::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/history.sqlite");
}

History::History(QString path) : path_(std::move(path)), connection_(connectionName()) {}

History::~History() { close(); }

void History::close() {
  if (QSqlDatabase::contains(connection_)) {
    {
      QSqlDatabase db = QSqlDatabase::database(connection_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
  }
  open_ = false;
}

bool History::open() {
  if (open_ || tried_) return open_;
  tried_ = true;
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
    problem_ = QStringLiteral("SQLite のドライバー (libqt6sql6-sqlite) がありません。");
    return false;
  }
  const QFileInfo info(path_);
  if (!QDir().mkpath(info.absolutePath())) {
    problem_ = QStringLiteral("フォルダー %1 を作れません。").arg(info.absolutePath());
    return false;
  }
  if (openFile()) return true;
  if (!movedAside_.isEmpty()) {
    // A damaged file went aside: start afresh.
    const QString why = problem_;
    if (openFile()) {
      problem_ = why;
      return true;
    }
  }
  return false;
}

bool History::openFile() {
  close();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db.setDatabaseName(path_);
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeout));
  if (!db.open()) {
    problem_ = QStringLiteral("%1 を開けません（%2）。").arg(path_, db.lastError().text());
    db = QSqlDatabase();  // the connection can only go once no handle holds it
    close();
    return false;
  }
  open_ = true;
  damaged_ = false;
  if (!prepare()) {
    db = QSqlDatabase();
    close();
    if (damaged_) moveAside();
    return false;
  }
  return true;
}

bool History::prepare() {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  QSqlQuery q(db);
  // Only reads first: a file this game cannot use is left exactly as it was.
  if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
    const QString reason = q.lastError().text();
    if (QFileInfo(path_).isFile() && q.lastError().nativeErrorCode() == QLatin1String("26")) {
      problem_ = QStringLiteral("%1 は成績のデータベースではありません（%2）。").arg(path_, reason);
      damaged_ = true;
    } else {
      problem_ = QStringLiteral("%1 を読めません（%2）。").arg(path_, reason);
    }
    return false;
  }
  const int version = q.value(0).toInt();
  q.finish();
  if (version > kSchemaVersion) {
    problem_ = QStringLiteral(
                   "%1 は新しい版のゲームが作った成績です（形式 %2、この版は %3 まで）。"
                   "ファイルはそのまま残し、今回は成績を記録しません。")
                   .arg(path_)
                   .arg(version)
                   .arg(kSchemaVersion);
    return false;
  }
  if (version > 0) {
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
        q.value(0).toString() != QLatin1String("ok")) {
      problem_ = QStringLiteral("%1 が壊れています（%2）。").arg(path_, q.lastError().text());
      q.finish();
      damaged_ = true;
      return false;
    }
    q.finish();
  }
  // Write-ahead log: a crash at any moment leaves the file with or without the last game.
  if (!useWriteAheadLog(q) || !q.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
    problem_ = QStringLiteral("%1 に書き込めません（%2）。").arg(path_, q.lastError().text());
    return false;
  }
  return migrate();
}

bool History::useWriteAheadLog(QSqlQuery& q) {
  // Turning a new file over to the log takes it whole for a moment. Of two games doing so at
  // once, SQLite turns one away at once, without the busy wait (both waiting would deadlock):
  // that one waits here, then finds the file already turned over.
  const QDeadlineTimer deadline(kBusyTimeout);
  for (;;) {
    if (q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) return true;
    if (q.lastError().nativeErrorCode() != QLatin1String(kSqliteBusy) || deadline.hasExpired()) return false;
    QThread::msleep(10);
  }
}

bool History::migrate() {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  for (;;) {
    QSqlQuery q(db);
    // BEGIN IMMEDIATE: of two games opening a new file at once, one makes the table and the
    // other, after it, finds the version already there.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")) || !q.exec(QStringLiteral("PRAGMA user_version")) ||
        !q.next()) {
      problem_ = QStringLiteral("%1 に書き込めません（%2）。").arg(path_, q.lastError().text());
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      return false;
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (version >= kSchemaVersion) return q.exec(QStringLiteral("COMMIT"));
    const bool ok = q.exec(QString::fromLatin1(kMigrations[version])) &&
                    q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1)) &&
                    q.exec(QStringLiteral("COMMIT"));
    if (!ok) {
      problem_ = QStringLiteral("%1 の形式を更新できません（%2）。").arg(path_, q.lastError().text());
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      return false;
    }
  }
}

void History::moveAside() {
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = path_ + QStringLiteral(".damaged-") + stamp;
  for (int n = 2; QFileInfo::exists(aside); ++n)
    aside = path_ + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
  if (!QFile::rename(path_, aside)) return;
  // The log files belong to the damaged file: they go with it.
  for (const char* suffix : {"-wal", "-shm"}) {
    const QString extra = path_ + QLatin1String(suffix);
    if (QFileInfo::exists(extra)) QFile::rename(extra, aside + QLatin1String(suffix));
  }
  movedAside_ = aside;
  problem_ += QStringLiteral("\n壊れたファイルは %1 に移し、新しい成績を始めます。").arg(aside);
}

bool History::add(const HistoryRow& row) {
  if (!open()) return false;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
    problem_ = QStringLiteral("%1 に書き込めません（%2）。").arg(path_, q.lastError().text());
    return false;
  }
  q.prepare(
      QStringLiteral("INSERT INTO games (ended_at, record_kind, record_value, score, final_bonus, plays, "
                     "bonus_plays, best_hand)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
  q.addBindValue(row.endedAt.toUTC().toString(Qt::ISODateWithMs));
  q.addBindValue(QString(QChar::fromLatin1(row.game.recordKind)));
  q.addBindValue(static_cast<qlonglong>(row.game.recordValue));
  q.addBindValue(row.game.score);
  q.addBindValue(row.game.finalBonus);
  q.addBindValue(row.game.plays);
  q.addBindValue(row.game.bonusPlays);
  q.addBindValue(rankNumber(row.game.bestHand));
  if (!q.exec()) {
    problem_ = QStringLiteral("%1 に記録できません（%2）。").arg(path_, q.lastError().text());
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return false;
  }
  QSqlQuery commit(db);
  if (!commit.exec(QStringLiteral("COMMIT"))) {
    problem_ = QStringLiteral("%1 に記録できません（%2）。").arg(path_, commit.lastError().text());
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return false;
  }
  return true;
}

QVector<HistoryRow> History::rows() {
  QVector<HistoryRow> out;
  if (!open()) return out;
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  q.setForwardOnly(true);
  if (!q.exec(
          QStringLiteral("SELECT ended_at, record_kind, record_value, score, final_bonus, plays, bonus_plays,"
                         " best_hand FROM games ORDER BY id"))) {
    return out;
  }
  while (q.next()) {
    HistoryRow row;
    row.endedAt = QDateTime::fromString(q.value(0).toString(), Qt::ISODateWithMs).toUTC();
    const QString kind = q.value(1).toString();
    row.game.recordKind = kind.isEmpty() ? 'B' : kind.at(0).toLatin1();
    row.game.recordValue = q.value(2).toLongLong();
    row.game.score = q.value(3).toInt();
    row.game.finalBonus = q.value(4).toInt();
    row.game.plays = q.value(5).toInt();
    row.game.bonusPlays = q.value(6).toInt();
    row.game.bestHand = static_cast<HandRank>(q.value(7).toInt());
    out.push_back(row);
  }
  return out;
}

QString csvOf(const QVector<HistoryRow>& rows) {
  QString csv = QStringLiteral(
      "ended_at_utc,record_kind,record_value,score,final_bonus,total,plays,bonus_plays,best_hand\r\n");
  for (const HistoryRow& r : rows) {
    csv += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9\r\n")
               .arg(r.endedAt.toUTC().toString(Qt::ISODateWithMs))
               .arg(QChar::fromLatin1(r.game.recordKind))
               .arg(r.game.recordValue)
               .arg(r.game.score)
               .arg(r.game.finalBonus)
               .arg(r.total())
               .arg(r.game.plays)
               .arg(r.game.bonusPlays)
               .arg(rankNumber(r.game.bestHand));
  }
  return csv;
}

bool History::exportCsv(const QString& file) {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(csvOf(rows()).toUtf8());
  return out.commit();
}

}  // namespace ayaboshi
