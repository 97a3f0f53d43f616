#include "history.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "held_file.h"
#include "schema.h"
#include "texts.h"
#include "user_files.h"

namespace ayaboshi {

namespace {

// SQLite's primary result codes that matter here.
constexpr int kSqliteError = 1;
constexpr int kSqlitePerm = 3;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnlyCode = 8;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteAuth = 23;
constexpr int kSqliteNotADatabase = 26;
constexpr char kSqliteReadOnly[] = "8";

int sqliteCode(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok ? code & 0xff : -1;  // an extended code carries the primary one in its low byte
}

// Why SQLite failed, in the player's words, and whether the folder's rights or the disk's
// room are the thing to look at.
struct Reason {
  QString text;
  bool folderOrDisk = false;
};

Reason reasonOf(const QSqlError& error) {
  switch (sqliteCode(error)) {
    case kSqlitePerm:
    case kSqliteAuth: return {QStringLiteral("読み書きする権限がありません。"), true};
    case kSqliteReadOnlyCode: return {QStringLiteral("読み取り専用で、書き込めません。"), true};
    case kSqliteIoError: return {QStringLiteral("ディスクの読み書きに失敗しました。"), true};
    case kSqliteFull: return {QStringLiteral("ディスクの空き容量が足りません。"), true};
    case kSqliteCantOpen:
      return {QStringLiteral(
                  "ファイルを開けません（フォルダーに書き込めないか、同じ名前のフォルダーがあります）。"),
              true};
    case kSqliteBusy:
    case kSqliteLocked: return {QStringLiteral("他のプログラムが使っています。空きしだい記録します。")};
    case kSqliteCorrupt:
    case kSqliteNotADatabase: return {QStringLiteral("ファイルが壊れています。")};
    default:
      // SQLite's own words say what it met (a table or column that is not there, a value it
      // cannot take): the player or a helper can act on them.
      return {
          QStringLiteral("SQLite のエラー（番号 %1）：%2").arg(sqliteCode(error)).arg(error.databaseText())};
  }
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

QVariant nullable(const auto& value) { return value ? QVariant(static_cast<qlonglong>(*value)) : QVariant(); }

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
  order_.reset();
}

void History::failed(const QString& what, const QSqlError& error) {
  const int code = sqliteCode(error);
  const Reason reason = reasonOf(error);
  problem_ = QStringLiteral("成績のファイル %1。\n理由：%2").arg(what, reason.text);
  if (reason.folderOrDisk) {
    problem_ += QStringLiteral("\nフォルダー %1 に書き込めるか、ディスクに空きがあるかを確かめてください。")
                    .arg(QFile::decodeName(folderOf(path_)));
  }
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
    problem_ = QStringLiteral(
        "SQLite のドライバー (libqt6sql6-sqlite) がないため、成績を記録できません。"
        "このパッケージを入れると記録します。");
    return false;
  }
  const QByteArray folder = folderOf(path_);
  if (const int error = storage::makeFolders(folder.toStdString()); error != 0) {
    problem_ = QStringLiteral(
                   "成績のフォルダー %1 を作れません。\n理由：%2\nその場所に書き込めるかを確かめてください。")
                   .arg(QFile::decodeName(folder), folderFailureText(error));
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
  checked_ = false;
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
  // A game's recording goes with its game (ON DELETE CASCADE): SQLite checks that only when asked.
  if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
      !q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
    failed(QStringLiteral("%1 に書き込めません").arg(path()), q.lastError());
    return false;
  }
  // A file already in this form is read and written as it is: no write lock needed to open it.
  if (version < kSchemaVersion && !migrate()) return false;
  // Write-ahead log: a crash at any moment leaves the file with or without the last game.
  // Only once the file is of this version: a step that fails leaves every byte as it was.
  if (!useWriteAheadLog(q)) {
    failed(QStringLiteral("%1 に書き込めません").arg(path()), q.lastError());
    return false;
  }
  // Every read names the games' columns, and every game lands with its recording: a file of this
  // version without them (changed by another program) can keep no game, and is damaged for this
  // game's purpose.
  if (!q.exec(QStringLiteral("SELECT %1 FROM games LIMIT 0").arg(QLatin1String(kGameColumns))) ||
      !q.exec(QStringLiteral("SELECT game, session, seq, data FROM replays LIMIT 0"))) {
    failed(QStringLiteral("%1 の表が読めません").arg(path()), q.lastError());
    if (sqliteCode(q.lastError()) == kSqliteError) damaged_ = true;
    return false;
  }
  q.finish();
  return true;
}

bool History::migrate() {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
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
  if (version < 0 || version > kSchemaVersion) {
    // Changed under us by another program since prepare() looked: look again next time.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    problem_ = QStringLiteral("%1 の形式 %2 が変わりました。").arg(path()).arg(version);
    return false;
  }
  // Every step in one transaction: a step that fails leaves the file exactly as it was.
  bool ok = true;
  for (const QString& statement : schemaStepsFrom(version)) ok = ok && q.exec(statement);
  ok = ok && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)) &&
       q.exec(QStringLiteral("COMMIT"));
  if (!ok) {
    failed(QStringLiteral("%1 を形式 %2 から %3 に更新できません。ファイルはそのまま残します")
               .arg(path())
               .arg(version)
               .arg(kSchemaVersion),
           q.lastError());
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    problem_ += QStringLiteral("\n終わったゲームは保存待ちのまま残り、ファイルを開けたときに記録します。");
    return false;
  }
  return true;
}

bool History::check() {
  if (!open()) return false;
  if (checked_) return true;
  // The whole file is read: at a hundred thousand games this takes a tenth of a second or
  // more, so it runs once per open, before the first game is written into the file (a game
  // never goes into a damaged file, to be moved aside with it) and otherwise when the
  // history's thread is idle, never before a read that 成績 waits for.
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  const bool ran = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next();
  const QString verdict = ran ? q.value(0).toString() : QString();
  const QSqlError error = q.lastError();
  q.finish();
  if (!ran) {
    failed(QStringLiteral("%1 を確かめられません").arg(path()), error);
    return damaged_ && startAfresh();
  }
  if (verdict != QLatin1String("ok")) {
    problem_ = QStringLiteral("成績のファイル %1 が壊れています（%2）。").arg(path(), verdict);
    damaged_ = true;
    return startAfresh();
  }
  checked_ = true;
  return true;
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

bool History::add(const HistoryRow& row, qint64* id, const std::optional<SessionGame>& kept) {
  busy_ = false;
  order_.reset();  // data_version does not move with this connection's own writes
  if (!check()) return false;
  const auto insert = [&] {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
      failed(QStringLiteral("%1 に書き込めません").arg(path()), q.lastError());
      return false;
    }
    const bool prepared = q.prepare(
        QStringLiteral("INSERT INTO games (game_key, ended_at, record_kind, record_value, record_written,"
                       " score, final_bonus, plays, bonus_plays, best_hand, judged_plays, best_holds,"
                       " judged_points, best_expectation, skill, luck, practice)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT (game_key) DO NOTHING"));
    q.addBindValue(row.key.isEmpty() ? QVariant() : QVariant(row.key));
    q.addBindValue(row.endedAt.toUTC().toString(Qt::ISODateWithMs));
    q.addBindValue(QString(QChar::fromLatin1(row.recordKind)));
    q.addBindValue(nullable(row.recordValue));
    q.addBindValue(row.recordWritten ? QVariant(*row.recordWritten ? 1 : 0) : QVariant());
    for (const auto& value : {row.score, row.finalBonus, row.plays, row.bonusPlays})
      q.addBindValue(nullable(value));
    q.addBindValue(row.bestHand ? QVariant(rankNumber(*row.bestHand)) : QVariant());
    const auto& j = row.judged;
    q.addBindValue(j ? QVariant(j->plays) : QVariant());
    q.addBindValue(j ? QVariant(j->bestHolds) : QVariant());
    q.addBindValue(j ? QVariant(static_cast<qlonglong>(j->points)) : QVariant());
    q.addBindValue(j ? QVariant(j->bestExpectation) : QVariant());
    q.addBindValue(j ? QVariant(j->skill) : QVariant());
    q.addBindValue(j ? QVariant(j->luck) : QVariant());
    q.addBindValue(row.practice ? QVariant(*row.practice ? 1 : 0) : QVariant());
    if (!prepared || !q.exec()) {
      failed(QStringLiteral("%1 に記録できません").arg(path()), q.lastError());
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      return false;
    }
    const qint64 added = q.numRowsAffected() == 1 ? q.lastInsertId().toLongLong() : 0;
    if (id != nullptr) *id = added;
    // A game that was there already keeps what it landed with.
    if (kept && added != 0) {
      const std::string data = encodeRecording(kept->recording);
      QSqlQuery replay(db);
      const bool ready = replay.prepare(
          QStringLiteral("INSERT INTO replays (game, session, seq, data) VALUES (?, ?, ?, ?)"));
      replay.addBindValue(added);
      replay.addBindValue(static_cast<qlonglong>(kept->session));  // its 64 bits as they are
      replay.addBindValue(kept->index);
      replay.addBindValue(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
      if (!ready || !replay.exec()) {
        failed(QStringLiteral("%1 に記録できません").arg(path()), replay.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
      }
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

}  // namespace ayaboshi
