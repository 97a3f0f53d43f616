#include "history.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <span>

#include "held_file.h"
#include "user_files.h"

namespace ayaboshi {

namespace {

// Each schema step, from version i to i + 1, as its statements. A later version appends a
// step; files made by an older game are brought forward when they are opened.
const char* const kCreateGames[] = {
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
// Keys, whether the record reached the results file, and games known only by their record.
const char* const kKeysAndKnownRecords[] = {
    "CREATE TABLE games_v2 ("
    " id INTEGER PRIMARY KEY,"
    " game_key TEXT UNIQUE,"  // NULL for the games kept before keys
    " ended_at TEXT NOT NULL,"
    " record_kind TEXT NOT NULL CHECK (record_kind IN ('A', 'B')),"
    " record_value INTEGER NOT NULL,"
    " record_written INTEGER CHECK (record_written IN (0, 1)),"  // NULL: not known
    // NULL: the program ended before the game reported them.
    " score INTEGER,"
    " final_bonus INTEGER,"
    " plays INTEGER,"
    " bonus_plays INTEGER,"
    " best_hand INTEGER)",
    "INSERT INTO games_v2 (id, ended_at, record_kind, record_value, score, final_bonus, plays, bonus_plays,"
    " best_hand) SELECT id, ended_at, record_kind, record_value, score, final_bonus, plays, bonus_plays,"
    " best_hand FROM games",
    "DROP TABLE games",
    "ALTER TABLE games_v2 RENAME TO games",
    "CREATE INDEX games_in_order ON games (ended_at, id)",
};
const std::span<const char* const> kMigrations[] = {kCreateGames, kKeysAndKnownRecords};
static_assert(std::size(kMigrations) == History::kSchemaVersion);

// SQLite's primary result codes that matter here.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
constexpr char kSqliteReadOnly[] = "8";

int sqliteCode(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok ? code & 0xff : -1;  // an extended code carries the primary one in its low byte
}

QString connectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("ayaboshi-history-%1").arg(next++);
}

// SQLite takes the name as a URI, every byte outside the plain ones escaped: the file is
// reached by the bytes of its name, whatever they are.
QString uriOf(const QByteArray& path) {
  return QStringLiteral("file:") + QString::fromLatin1(path.toPercentEncoding("/"));
}

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QVariant nullable(bool known, const QVariant& value) { return known ? value : QVariant(); }

}  // namespace

QByteArray History::defaultFolder() {
  QByteArray folder = QByteArray::fromStdString(storage::dataHome());
  for (const QString& part : {QCoreApplication::organizationName(), QCoreApplication::applicationName()}) {
    if (!part.isEmpty()) folder += '/' + QFile::encodeName(part);
  }
  return folder;
}

QString History::defaultPath() { return QFile::decodeName(defaultFolder() + '/' + QByteArray(kFileName)); }

History::History(QByteArray path, int busyTimeout)
    : path_(std::move(path)), busyTimeout_(busyTimeout), connection_(connectionName()) {}

History::History(const QString& path, int busyTimeout) : History(QFile::encodeName(path), busyTimeout) {}

History::~History() { close(); }

QString History::path() const { return QFile::decodeName(path_); }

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

void History::failed(const QString& what, const QSqlError& error) {
  problem_ = QStringLiteral("%1（%2）").arg(what, error.text());
  const int code = sqliteCode(error);
  if (code == kSqliteCorrupt || code == kSqliteNotADatabase) damaged_ = true;
  // Plain read-only (no extended reason) on a file we may write: its header claims a format no
  // SQLite has written, which is damage, not the file of some later program.
  if (error.nativeErrorCode() == QLatin1String(kSqliteReadOnly) && storage::mayWrite(path_.toStdString()))
    damaged_ = true;
  if (code == kSqliteBusy || code == kSqliteLocked) busy_ = true;
}

bool History::open() {
  if (open_) return true;
  busy_ = false;
  damaged_ = false;
  newer_ = false;
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
    problem_ = QStringLiteral("SQLite のドライバー (libqt6sql6-sqlite) がありません。");
    return false;
  }
  const QByteArray folder = folderOf(path_);
  if (const int error = storage::makeFolders(folder.toStdString()); error != 0) {
    problem_ = QStringLiteral("フォルダー %1 を作れません（%2）。")
                   .arg(QFile::decodeName(folder), QString::fromLocal8Bit(std::strerror(error)));
    return false;
  }
  if (openFile()) return true;
  return damaged_ && startAfresh();
}

bool History::openFile() {
  close();
  damaged_ = false;
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db.setDatabaseName(uriOf(path_));
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(busyTimeout_));
  if (!db.open()) {
    failed(QStringLiteral("%1 を開けません").arg(path()), db.lastError());
    db = QSqlDatabase();  // the connection can only go once no handle holds it
    close();
    return false;
  }
  open_ = true;
  if (!prepare()) {
    db = QSqlDatabase();
    close();
    return false;
  }
  return true;
}

bool History::prepare() {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  QSqlQuery q(db);
  // Only reads first: a file this game cannot use is left exactly as it was.
  if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
    failed(QStringLiteral("%1 を読めません").arg(path()), q.lastError());
    return false;
  }
  const int version = q.value(0).toInt();
  q.finish();
  if (version < 0) {
    // No game writes a negative version: the file's header is damaged.
    problem_ = QStringLiteral("%1 が壊れています（形式の番号 %2）。").arg(path()).arg(version);
    damaged_ = true;
    return false;
  }
  if (version > kSchemaVersion) {
    problem_ = QStringLiteral(
                   "%1 は新しい版のゲームが作った成績です（形式 %2、この版は %3 まで）。"
                   "ファイルはそのまま残し、成績を記録しません。")
                   .arg(path())
                   .arg(version)
                   .arg(kSchemaVersion);
    newer_ = true;
    return false;
  }
  if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
    failed(QStringLiteral("%1 を確かめられません").arg(path()), q.lastError());
    return false;
  }
  if (q.value(0).toString() != QLatin1String("ok")) {
    problem_ = QStringLiteral("%1 が壊れています（%2）。").arg(path(), q.value(0).toString());
    damaged_ = true;
    return false;
  }
  q.finish();
  // Write-ahead log: a crash at any moment leaves the file with or without the last game.
  if (!useWriteAheadLog(q) || !q.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
    failed(QStringLiteral("%1 に書き込めません").arg(path()), q.lastError());
    return false;
  }
  // A file already in this form is read and written as it is: no write lock needed to open it.
  return version == kSchemaVersion || migrate();
}

bool History::useWriteAheadLog(QSqlQuery& q) {
  // Turning a new file over to the log takes it whole for a moment. Of two games doing so at
  // once, SQLite turns one away at once, without the busy wait (both waiting would deadlock):
  // that one waits here, then finds the file already turned over.
  const QDeadlineTimer deadline(busyTimeout_);
  for (;;) {
    if (q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) return true;
    if (sqliteCode(q.lastError()) != kSqliteBusy || deadline.hasExpired()) return false;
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
      failed(QStringLiteral("%1 に書き込めません").arg(path()), q.lastError());
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      return false;
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (version == kSchemaVersion) return q.exec(QStringLiteral("COMMIT"));
    if (version < 0 || version > kSchemaVersion) {
      // Changed under us by another program since prepare() looked: look again next time.
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      problem_ = QStringLiteral("%1 の形式 %2 が変わりました。").arg(path()).arg(version);
      return false;
    }
    bool ok = true;
    for (const char* statement : kMigrations[version]) ok = ok && q.exec(QString::fromLatin1(statement));
    ok = ok && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1)) &&
         q.exec(QStringLiteral("COMMIT"));
    if (!ok) {
      failed(QStringLiteral("%1 の形式を更新できません").arg(path()), q.lastError());
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      return false;
    }
  }
}

bool History::startAfresh() {
  close();
  const QString before = movedAside_;
  moveAside();
  if (movedAside_ == before) return false;  // not moved: left for the player, with the reason
  const QString moved = problem_;
  if (!openFile()) return false;
  problem_ = moved;
  return true;
}

void History::moveAside() {
  // Only a file: whatever else stands at the name is the player's to look at.
  if (!storage::isRegularFile(path_.toStdString())) return;
  const QByteArray stamp =
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
  QByteArray aside = path_ + ".damaged-" + stamp;
  for (int n = 2; storage::exists(aside.toStdString()); ++n)
    aside = path_ + ".damaged-" + stamp + '-' + QByteArray::number(n);
  if (std::rename(path_.constData(), aside.constData()) != 0) return;
  // The log files belong to the damaged file: they go with it.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (storage::exists((path_ + suffix).toStdString()))
      std::rename((path_ + suffix).constData(), (aside + suffix).constData());
  }
  movedAside_ = QFile::decodeName(aside);
  ++movesAside_;
  problem_ += QStringLiteral("\n壊れたファイルは %1 に移し、新しい成績を始めます。").arg(movedAside_);
}

bool History::add(const HistoryRow& row) {
  busy_ = false;
  if (!open()) return false;
  const auto insert = [&] {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
      failed(QStringLiteral("%1 に書き込めません").arg(path()), q.lastError());
      return false;
    }
    q.prepare(
        QStringLiteral("INSERT INTO games (game_key, ended_at, record_kind, record_value, record_written,"
                       " score, final_bonus, plays, bonus_plays, best_hand)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (game_key) DO NOTHING"));
    const bool known = row.summaryKnown;
    q.addBindValue(row.key.isEmpty() ? QVariant() : QVariant(row.key));
    q.addBindValue(row.endedAt.toUTC().toString(Qt::ISODateWithMs));
    q.addBindValue(QString(QChar::fromLatin1(row.game.recordKind)));
    q.addBindValue(static_cast<qlonglong>(row.game.recordValue));
    q.addBindValue(row.recordWritten ? QVariant(*row.recordWritten ? 1 : 0) : QVariant());
    q.addBindValue(nullable(known, row.game.score));
    q.addBindValue(nullable(known, row.game.finalBonus));
    q.addBindValue(nullable(known, row.game.plays));
    q.addBindValue(nullable(known, row.game.bonusPlays));
    q.addBindValue(nullable(known, rankNumber(row.game.bestHand)));
    if (!q.exec()) {
      failed(QStringLiteral("%1 に記録できません").arg(path()), q.lastError());
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      return false;
    }
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
      failed(QStringLiteral("%1 に記録できません").arg(path()), commit.lastError());
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      return false;
    }
    return true;
  };
  if (insert()) return true;
  // Damage found only now: the game goes to a fresh file, the damaged one aside.
  return damaged_ && startAfresh() && insert();
}

std::optional<QVector<HistoryRow>> History::read() {
  busy_ = false;
  if (!open()) return std::nullopt;
  const auto select = [&]() -> std::optional<QVector<HistoryRow>> {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT game_key, ended_at, record_kind, record_value, record_written, score, final_bonus, plays,"
            " bonus_plays, best_hand FROM games ORDER BY ended_at, id"))) {
      failed(QStringLiteral("%1 を読めません").arg(path()), q.lastError());
      return std::nullopt;
    }
    QVector<HistoryRow> out;
    while (q.next()) {
      HistoryRow row;
      row.key = q.value(0).toString();
      row.endedAt = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs).toUTC();
      const QString kind = q.value(2).toString();
      row.game.recordKind = kind.isEmpty() ? 'B' : kind.at(0).toLatin1();
      row.game.recordValue = q.value(3).toLongLong();
      if (!q.value(4).isNull()) row.recordWritten = q.value(4).toInt() != 0;
      row.summaryKnown = !q.value(5).isNull();
      row.game.score = q.value(5).toInt();
      row.game.finalBonus = q.value(6).toInt();
      row.game.plays = q.value(7).toInt();
      row.game.bonusPlays = q.value(8).toInt();
      row.game.bestHand = row.summaryKnown ? static_cast<HandRank>(q.value(9).toInt()) : HandRank::NoHand;
      out.push_back(row);
    }
    // A step that fails half way (a page found damaged) is a failed read, not fewer games.
    if (q.lastError().isValid()) {
      failed(QStringLiteral("%1 を読めません").arg(path()), q.lastError());
      return std::nullopt;
    }
    return out;
  };
  if (auto rows = select()) return rows;
  if (damaged_ && startAfresh()) return select();
  return std::nullopt;
}

QVector<HistoryRow> History::rows() { return read().value_or(QVector<HistoryRow>{}); }

QString csvOf(const QVector<HistoryRow>& rows) {
  QString csv = QStringLiteral(
      "ended_at_utc,record_kind,record_value,score,final_bonus,total,plays,bonus_plays,best_hand,"
      "record_written\r\n");
  for (const HistoryRow& r : rows) {
    // A part not known stays empty, never a made-up 0.
    const auto known = [&](qint64 value) { return r.summaryKnown ? QString::number(value) : QString(); };
    csv += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10\r\n")
               .arg(r.endedAt.toUTC().toString(Qt::ISODateWithMs))
               .arg(QChar::fromLatin1(r.game.recordKind))
               .arg(r.game.recordValue)
               .arg(known(r.game.score), known(r.game.finalBonus), known(r.total()), known(r.game.plays),
                    known(r.game.bonusPlays), known(rankNumber(r.game.bestHand)))
               .arg(r.recordWritten ? QString::number(*r.recordWritten ? 1 : 0) : QString());
  }
  return csv;
}

bool History::exportCsv(const QString& file) {
  const auto rows = read();
  if (!rows) return false;
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) {
    problem_ = QStringLiteral("%1 に書き出せません（%2）。").arg(file, out.errorString());
    return false;
  }
  out.write(csvOf(*rows).toUtf8());
  if (!out.commit()) {
    problem_ = QStringLiteral("%1 に書き出せません（%2）。").arg(file, out.errorString());
    return false;
  }
  return true;
}

std::optional<HistoryPlace> History::place(qint64 total) {
  busy_ = false;
  if (!open()) return std::nullopt;
  const auto count = [&]() -> std::optional<HistoryPlace> {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(score + final_bonus > :total), 0),"
                       " COALESCE(SUM(score + final_bonus = :total), 0) FROM games WHERE score IS NOT NULL"));
    q.bindValue(QStringLiteral(":total"), total);
    if (!q.exec() || !q.next()) {
      failed(QStringLiteral("%1 を読めません").arg(path()), q.lastError());
      return std::nullopt;
    }
    return HistoryPlace{q.value(0).toInt(), q.value(1).toInt() + 1, q.value(2).toInt()};
  };
  if (auto place = count()) return place;
  if (damaged_ && startAfresh()) return count();
  return std::nullopt;
}

}  // namespace ayaboshi
