#include "history.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

#include "hand_table.h"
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
// Each game's judgement: NULL for the games kept before, and for games no judge watched. Added
// columns: the games already there are not rewritten.
const char* const kJudgements[] = {
    "ALTER TABLE games ADD COLUMN judged_plays INTEGER",
    "ALTER TABLE games ADD COLUMN best_holds INTEGER",
    "ALTER TABLE games ADD COLUMN judged_points INTEGER",
    "ALTER TABLE games ADD COLUMN best_expectation REAL",
    "ALTER TABLE games ADD COLUMN skill REAL",
    "ALTER TABLE games ADD COLUMN luck REAL",
    // 成績's median and best walk the known scores in order instead of sorting every game.
    "CREATE INDEX games_by_total ON games (score + final_bonus) WHERE score IS NOT NULL",
    // And its counts and sum are kept as the games come, so that it never adds them all up.
    // The history only ever adds games: an insert is all there is to count.
    // Whether some game came after a game that ended later (one that waited while another
    // program held the file): until then a game's place in the order they ended is its id's.
    // No constraints: a figure damaged on disk must never stop a game from being kept.
    "CREATE TABLE games_totals (games INTEGER, a_records INTEGER, known INTEGER, total_sum INTEGER,"
    " out_of_order INTEGER)",
    "INSERT INTO games_totals SELECT COUNT(*), IFNULL(SUM(record_kind = 'A'), 0), COUNT(score),"
    " IFNULL(SUM(score + final_bonus), 0), (SELECT COUNT(*) > 0 FROM (SELECT id, LAG(id) OVER"
    " (ORDER BY ended_at, id) AS before FROM games) WHERE before > id) FROM games",
    "CREATE TRIGGER games_counted AFTER INSERT ON games BEGIN UPDATE games_totals SET games = games + 1,"
    " a_records = a_records + (NEW.record_kind = 'A'), known = known + (NEW.score IS NOT NULL),"
    " total_sum = total_sum + IFNULL(NEW.score + NEW.final_bonus, 0),"
    " out_of_order = out_of_order OR NEW.id < (SELECT MAX(id) FROM games)"
    " OR NEW.ended_at < IFNULL((SELECT ended_at FROM games WHERE id <> NEW.id ORDER BY ended_at DESC, id DESC"
    " LIMIT 1), ''); END",
};
const std::span<const char* const> kMigrations[] = {kCreateGames, kKeysAndKnownRecords, kJudgements};

// What the pictures show of a column of games, in HistoryColumn's order.
constexpr char kColumnFigures[] =
    "COUNT(score), MIN(score + final_bonus), MAX(score + final_bonus), COUNT(luck), MIN(luck), MAX(luck),"
    " TOTAL(judged_plays), TOTAL(best_holds)";

// The pictures' ranges: for each level, the games in the order they ended in bins of 2^level
// games, the figures of a column kept for each bin, so that a picture reads a few bins per
// column whatever the games kept. The finest bins are of eight games; the few games at a
// column's ends are read themselves.
constexpr int kFinestRange = 3;
constexpr int kWidestRange = 12;

// The known scores counted by value, for the bands: for each level, in buckets of 2^level
// consecutive totals, the finest of 256, each level's buckets sixteen of the next finer's.
constexpr int kFinestScores = 8;
constexpr int kWidestScores = 32;
constexpr int kScoresStep = 4;

// Levels as a table of one column, `column1`.
QString levelsTable(int from, int to, int step = 1) {
  QStringList levels;
  for (int level = from; level <= to; level += step) levels << QStringLiteral("(%1)").arg(level);
  return QStringLiteral("(VALUES %1)").arg(levels.join(QLatin1Char(',')));
}
QString rangeLevels(int from) { return levelsTable(from, kWidestRange); }
QString scoreLevels() { return levelsTable(kFinestScores, kWidestScores, kScoresStep); }

// The bins from place `from` on (a multiple of the widest bin's games) made anew from the games
// there, those `where` says: the finest from the games, the others from the finest.
QStringList rangesFrom(const QString& from, const QString& where) {
  const int finest = (1 << kFinestRange) - 1;
  return {
      QStringLiteral(
          "INSERT OR REPLACE INTO games_ranges SELECT %1, ((%2) + place) >> %1, COUNT(*),"
          " MAX(CASE WHEN place & %3 = 0 THEN id END), %4 FROM (SELECT row_number() OVER"
          " (ORDER BY ended_at, id) - 1 AS place, id, score, final_bonus, luck, judged_plays, best_holds"
          " FROM games WHERE %5) GROUP BY 2")
          .arg(kFinestRange)
          .arg(from)
          .arg(finest)
          .arg(QLatin1String(kColumnFigures), where),
      QStringLiteral("INSERT OR REPLACE INTO games_ranges SELECT lv.column1, bin >> (lv.column1 - %1),"
                     " SUM(games), MAX(CASE WHEN bin & ((1 << (lv.column1 - %1)) - 1) = 0 THEN first_id END),"
                     " SUM(known), MIN(lowest), MAX(highest), SUM(judged), MIN(luck_lowest),"
                     " MAX(luck_highest), TOTAL(plays), TOTAL(best_holds) FROM games_ranges, %2 AS lv"
                     " WHERE level = %1 AND bin >= (%3) >> %1 GROUP BY 1, 2")
          .arg(kFinestRange)
          .arg(rangeLevels(kFinestRange + 1), from)};
}

// The pictures' ranges, made from the games there and kept as games come.
QStringList pictureRanges() {
  const QString after = QStringLiteral("FROM games WHERE (ended_at, id) > (NEW.ended_at, NEW.id)");
  // A game that ended after every other is the last of the bin it falls in at each level.
  const QString last =
      QStringLiteral("(SELECT IFNULL(SUM(games), 0) FROM games_ranges WHERE level = %1)").arg(kWidestRange);
  // A game that came late (it waited while another program held the file) moves every later
  // game one place on: their bins are made anew, from the widest bin it falls in.
  const QString place =
      QStringLiteral("((SELECT COUNT(*) FROM games) - 1 - (SELECT COUNT(*) %1))").arg(after);
  const QString from = QStringLiteral("((%1 >> %2) << %2)").arg(place).arg(kWidestRange);
  const QString fromGame =
      QStringLiteral(
          "(ended_at, id) >= (SELECT ended_at, id FROM games WHERE id IN (NEW.id, (SELECT first_id FROM"
          " games_ranges WHERE level = %1 AND bin = %2 >> %1)) ORDER BY ended_at, id LIMIT 1)")
          .arg(kWidestRange)
          .arg(place);
  // No constraints but the bins' places: a figure damaged on disk must never stop a game from
  // being kept.
  return QStringList{QStringLiteral("CREATE TABLE games_ranges (level INTEGER, bin INTEGER, games INTEGER,"
                                    " first_id INTEGER, known INTEGER, lowest INTEGER, highest INTEGER,"
                                    " judged INTEGER, luck_lowest REAL, luck_highest REAL, plays INTEGER,"
                                    " best_holds INTEGER, PRIMARY KEY (level, bin)) WITHOUT ROWID")}
         << rangesFrom(QStringLiteral("0"), QStringLiteral("true"))
         << QStringLiteral(
                "CREATE TRIGGER games_ranged AFTER INSERT ON games WHEN NOT EXISTS (SELECT 1 %1) BEGIN"
                " INSERT INTO games_ranges SELECT column1, %2 >> column1, 1, NEW.id, NEW.score IS NOT NULL,"
                " NEW.score + NEW.final_bonus, NEW.score + NEW.final_bonus, NEW.luck IS NOT NULL, NEW.luck,"
                " NEW.luck, IFNULL(NEW.judged_plays, 0), IFNULL(NEW.best_holds, 0) FROM %3 WHERE true"
                " ON CONFLICT (level, bin) DO UPDATE SET games = games + 1, known = known + excluded.known,"
                " lowest = COALESCE(MIN(lowest, excluded.lowest), lowest, excluded.lowest),"
                " highest = COALESCE(MAX(highest, excluded.highest), highest, excluded.highest),"
                " judged = judged + excluded.judged,"
                " luck_lowest = COALESCE(MIN(luck_lowest, excluded.luck_lowest), luck_lowest, "
                "excluded.luck_lowest),"
                " luck_highest = COALESCE(MAX(luck_highest, excluded.luck_highest), luck_highest,"
                " excluded.luck_highest), plays = plays + excluded.plays,"
                " best_holds = best_holds + excluded.best_holds; END")
                .arg(after, last, rangeLevels(kFinestRange))
         << QStringLiteral(
                "CREATE TRIGGER games_ranged_late AFTER INSERT ON games WHEN EXISTS (SELECT 1 %1)"
                " BEGIN %2; END")
                .arg(after, rangesFrom(from, fromGame).join(QStringLiteral("; ")))
         << QStringLiteral(
                "CREATE TABLE games_scores (level INTEGER, bucket INTEGER, games INTEGER,"
                " PRIMARY KEY (level, bucket)) WITHOUT ROWID")
         << QStringLiteral(
                "INSERT INTO games_scores SELECT %1, (score + final_bonus) >> %1, COUNT(*) FROM games"
                " WHERE score IS NOT NULL GROUP BY 2")
                .arg(kFinestScores)
         // The wider buckets from the finest: far quicker than from the games at each level.
         << QStringLiteral(
                "INSERT INTO games_scores SELECT lv.column1, bucket >> (lv.column1 - %1), SUM(games) FROM"
                " games_scores, %2 AS lv WHERE level = %1 GROUP BY 1, 2")
                .arg(kFinestScores)
                .arg(levelsTable(kFinestScores + kScoresStep, kWidestScores, kScoresStep))
         << QStringLiteral(
                "CREATE TRIGGER games_scored AFTER INSERT ON games WHEN NEW.score IS NOT NULL BEGIN"
                " INSERT INTO games_scores SELECT column1, (NEW.score + NEW.final_bonus) >> column1, 1"
                " FROM %1 WHERE true ON CONFLICT (level, bucket) DO UPDATE SET games = games + 1; END")
                .arg(scoreLevels());
}

// How many known totals lie below `x`, from the buckets by value: the whole buckets below it at
// each level within the next wider one, and the few games of the finest bucket it falls in.
QString scoresBelow(double x) {
  const qint64 below = static_cast<qint64>(std::ceil(x));  // the totals are whole numbers
  QStringList parts{QStringLiteral("(SELECT TOTAL(games) FROM games_scores WHERE level = %1 AND bucket < %2)")
                        .arg(kWidestScores)
                        .arg(below >> kWidestScores)};
  for (int level = kFinestScores; level < kWidestScores; level += kScoresStep) {
    parts << QStringLiteral(
                 "(SELECT TOTAL(games) FROM games_scores WHERE level = %1 AND bucket >= %2 AND bucket < %3)")
                 .arg(level)
                 .arg((below >> (level + kScoresStep)) << kScoresStep)
                 .arg(below >> level);
  }
  parts << QStringLiteral(
               "(SELECT COUNT(*) FROM games WHERE score IS NOT NULL AND score + final_bonus >= %1 AND"
               " score + final_bonus < %2)")
               .arg((below >> kFinestScores) << kFinestScores)
               .arg(below);
  return QStringLiteral("SELECT CAST(%1 AS INTEGER)").arg(parts.join(QStringLiteral(" + ")));
}

// The statements of the step from `version` to the next.
QStringList migrationFrom(int version) {
  if (version == std::ssize(kMigrations)) return pictureRanges();
  QStringList out;
  for (const char* statement : kMigrations[version]) out << QString::fromLatin1(statement);
  return out;
}
static_assert(std::size(kMigrations) + 1 == History::kSchemaVersion);

// SQLite's primary result codes that matter here.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
constexpr char kSqliteReadOnly[] = "8";

// Why SQLite failed, in the player's words, from its primary result code.
QString reasonOf(int code) {
  switch (code) {
    case 3:                                                            // PERM
    case 23: return QStringLiteral("読み書きする権限がありません。");  // AUTH
    case 8: return QStringLiteral("読み取り専用で、書き込めません。");
    case 10: return QStringLiteral("ディスクの読み書きに失敗しました。");
    case 13: return QStringLiteral("ディスクの空き容量が足りません。");
    case 14:
      return QStringLiteral(
          "ファイルを開けません（フォルダーに書き込めないか、同じ名前のフォルダーがあります）。");
    case kSqliteBusy:
    case kSqliteLocked: return QStringLiteral("他のプログラムが使っています。空きしだい記録します。");
    case kSqliteCorrupt:
    case kSqliteNotADatabase: return QStringLiteral("ファイルが壊れています。");
    default: return QStringLiteral("SQLite のエラー（番号 %1）です。").arg(code);
  }
}

// Why a folder could not be made, in the player's words.
QString folderReasonOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("書き込む権限がありません。");
    case ENOSPC: return QStringLiteral("ディスクの空き容量が足りません。");
    case EROFS: return QStringLiteral("読み取り専用のディスクです。");
    case ENOTDIR:
    case EEXIST: return QStringLiteral("同じ名前のファイルがあります。");
    default: return QString::fromLocal8Bit(std::strerror(error));
  }
}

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

// A game as rowAt() reads it.
constexpr char kRowColumns[] =
    "id, game_key, ended_at, record_kind, record_value, record_written, score, final_bonus, plays, "
    "bonus_plays,"
    " best_hand, judged_plays, best_holds, judged_points, best_expectation, skill, luck";

HistoryRow rowAt(const QSqlQuery& q) {
  HistoryRow row;
  row.id = q.value(0).toLongLong();
  row.key = q.value(1).toString();
  row.endedAt = QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs).toUTC();
  const QString kind = q.value(3).toString();
  row.game.recordKind = kind.isEmpty() ? 'B' : kind.at(0).toLatin1();
  row.game.recordValue = q.value(4).toLongLong();
  if (!q.value(5).isNull()) row.recordWritten = q.value(5).toInt() != 0;
  row.summaryKnown = !q.value(6).isNull();
  row.game.score = q.value(6).toInt();
  row.game.finalBonus = q.value(7).toInt();
  row.game.plays = q.value(8).toInt();
  row.game.bonusPlays = q.value(9).toInt();
  row.game.bestHand = row.summaryKnown ? static_cast<HandRank>(q.value(10).toInt()) : HandRank::NoHand;
  if (!q.value(11).isNull()) {
    GameJudgement& j = row.judged.emplace();
    j.plays = q.value(11).toInt();
    j.bestHolds = q.value(12).toInt();
    j.points = q.value(13).toLongLong();
    j.bestExpectation = q.value(14).toDouble();
    j.skill = q.value(15).toDouble();
    j.luck = q.value(16).toDouble();
  }
  return row;
}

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
  const int code = sqliteCode(error);
  problem_ = QStringLiteral("成績のファイル %1。\n理由：%2").arg(what, reasonOf(code));
  if (code != kSqliteBusy && code != kSqliteLocked && code != kSqliteCorrupt && code != kSqliteNotADatabase) {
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
                   .arg(QFile::decodeName(folder), folderReasonOf(error));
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
  // Write-ahead log: a crash at any moment leaves the file with or without the last game.
  if (!useWriteAheadLog(q) || !q.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
    failed(QStringLiteral("%1 に書き込めません").arg(path()), q.lastError());
    return false;
  }
  // A file already in this form is read and written as it is: no write lock needed to open it.
  return version == kSchemaVersion || migrate();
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
    for (const QString& statement : migrationFrom(version)) ok = ok && q.exec(statement);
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

bool History::add(const HistoryRow& row, qint64* id) {
  busy_ = false;
  if (!check()) return false;
  const auto insert = [&] {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
      failed(QStringLiteral("%1 に書き込めません").arg(path()), q.lastError());
      return false;
    }
    // A schema SQLite cannot read (its text damaged) fails here, with its reason.
    const bool prepared = q.prepare(
        QStringLiteral("INSERT INTO games (game_key, ended_at, record_kind, record_value, record_written,"
                       " score, final_bonus, plays, bonus_plays, best_hand, judged_plays, best_holds,"
                       " judged_points, best_expectation, skill, luck)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT (game_key) DO NOTHING"));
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
    const GameJudgement judged = row.judged.value_or(GameJudgement{});
    q.addBindValue(nullable(row.judged.has_value(), judged.plays));
    q.addBindValue(nullable(row.judged.has_value(), judged.bestHolds));
    q.addBindValue(nullable(row.judged.has_value(), static_cast<qlonglong>(judged.points)));
    q.addBindValue(nullable(row.judged.has_value(), judged.bestExpectation));
    q.addBindValue(nullable(row.judged.has_value(), judged.skill));
    q.addBindValue(nullable(row.judged.has_value(), judged.luck));
    if (!prepared) {
      failed(QStringLiteral("%1 に記録できません").arg(path()), q.lastError());
      // The game's own statement fails on a schema of this version only where its text is
      // damaged (a changed name reads as another table or column).
      if (!busy_) damaged_ = true;
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      return false;
    }
    if (!q.exec()) {
      failed(QStringLiteral("%1 に記録できません").arg(path()), q.lastError());
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      return false;
    }
    if (id != nullptr) *id = q.numRowsAffected() == 1 ? q.lastInsertId().toLongLong() : 0;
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

template <typename Work>
auto History::withFile(Work work) -> decltype(work()) {
  busy_ = false;
  if (!open()) return std::nullopt;
  if (auto result = work()) return result;
  // Damage found only now: what is asked comes from a fresh file, the damaged one aside.
  if (damaged_ && startAfresh()) return work();
  return std::nullopt;
}

namespace {

// Runs a query that only reads; false when it failed, also half way through its rows (a page
// found damaged), which is then a failed read, not fewer games.
bool select(QSqlQuery& q, const QString& sql, const QVariantList& values = {}) {
  q.setForwardOnly(true);
  if (!q.prepare(sql)) return false;
  for (const QVariant& v : values) q.addBindValue(v);
  return q.exec();
}

}  // namespace

std::optional<QVector<HistoryRow>> History::read() {
  return withFile([&]() -> std::optional<QVector<HistoryRow>> {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    QVector<HistoryRow> out;
    if (select(
            q,
            QStringLiteral("SELECT %1 FROM games ORDER BY ended_at, id").arg(QLatin1String(kRowColumns)))) {
      while (q.next()) out.push_back(rowAt(q));
    }
    if (q.lastError().isValid()) {
      failed(QStringLiteral("%1 を読めません").arg(path()), q.lastError());
      return std::nullopt;
    }
    return out;
  });
}

bool History::totalsInto(QSqlQuery& q, HistoryTotals& totals) {
  // The counts as kept; the ends from the scores' index.
  if (!select(q, QStringLiteral("SELECT games, a_records, known, total_sum,"
                                " (SELECT MAX(score + final_bonus) FROM games WHERE score IS NOT NULL),"
                                " (SELECT MIN(score + final_bonus) FROM games WHERE score IS NOT NULL)"
                                " FROM games_totals")) ||
      !q.next())
    return false;
  totals.games = q.value(0).toInt();
  totals.aRecords = q.value(1).toInt();
  totals.bRecords = totals.games - totals.aRecords;
  totals.known = q.value(2).toInt();
  totals.sum = q.value(3).toLongLong();
  totals.best = q.value(4).toLongLong();
  totals.lowest = q.value(5).toLongLong();
  q.finish();
  return true;
}

bool History::medianInto(QSqlQuery& q, HistoryTotals& totals) {
  totals.median = 0.0;
  if (totals.known == 0) return true;
  // The middle one, or the two middle ones, of the known scores in order.
  if (!select(q,
              QStringLiteral("SELECT score + final_bonus FROM games WHERE score IS NOT NULL"
                             " ORDER BY score + final_bonus LIMIT ? OFFSET ?"),
              {2 - totals.known % 2, (totals.known - 1) / 2}))
    return false;
  double sum = 0.0;
  int n = 0;
  for (; q.next(); ++n) sum += q.value(0).toDouble();
  if (q.lastError().isValid()) return false;
  totals.median = n == 0 ? 0.0 : sum / n;
  q.finish();
  return true;
}

bool History::pageInto(QSqlQuery& q, const HistoryCursor& after, int count, HistoryPage& page) {
  const QString columns = QLatin1String(kRowColumns);
  // One more than asked: whether an older game is left comes with the page.
  const bool ok =
      after.endedAt.isEmpty()
          ? select(
                q,
                QStringLiteral("SELECT %1 FROM games ORDER BY ended_at DESC, id DESC LIMIT ?").arg(columns),
                {count + 1})
          : select(q,
                   QStringLiteral("SELECT %1 FROM games WHERE (ended_at, id) < (?, ?)"
                                  " ORDER BY ended_at DESC, id DESC LIMIT ?")
                       .arg(columns),
                   {after.endedAt, after.id, count + 1});
  if (!ok) return false;
  page = HistoryPage{};
  page.next = after;
  while (q.next()) {
    if (page.rows.size() == count) break;
    page.rows.push_back(rowAt(q));
    page.next = {q.value(2).toString(), page.rows.back().id};
  }
  page.end = page.rows.size() < count || !q.isValid();
  if (q.lastError().isValid()) return false;
  q.finish();
  return true;
}

template <typename T, typename Read>
std::optional<T> History::inOneRead(Read read) {
  return withFile([&]() -> std::optional<T> {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // One read transaction: every figure is of the same games, whatever lands meanwhile.
    T out{};
    const bool ok = q.exec(QStringLiteral("BEGIN")) && read(q, out);
    const QSqlError error = q.lastError();
    q.finish();
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    if (!ok) {
      failed(QStringLiteral("%1 を読めません").arg(path()), error);
      return std::nullopt;
    }
    return out;
  });
}

std::optional<HistoryOverview> History::overview(int pageSize) {
  return inOneRead<HistoryOverview>([&](QSqlQuery& q, HistoryOverview& o) {
    return totalsInto(q, o.totals) && medianInto(q, o.totals) && pageInto(q, {}, pageSize, o.newest);
  });
}

int bandOf(qint64 total, qint64 low, double width) {
  int band = 0;
  while (band < 9 && static_cast<double>(total) >= static_cast<double>(low) + (band + 1) * width) ++band;
  return band;
}

std::optional<HistoryCharts> History::charts(int columns) { return chartsOf(columns, true); }

std::optional<HistoryCharts> History::chartsOfEveryGame(int columns) { return chartsOf(columns, false); }

namespace {

// The column's place k of w over n games: it holds the places from ⌈k·n/w⌉ up to ⌈(k+1)·n/w⌉.
qint64 columnStart(qint64 k, qint64 n, qint64 w) { return (k * n + w - 1) / w; }

HistoryColumn columnAt(const QSqlQuery& q, int at) {
  return {q.value(at).toInt(),          q.value(at + 1).toLongLong(), q.value(at + 2).toLongLong(),
          q.value(at + 3).toInt(),      q.value(at + 4).toDouble(),   q.value(at + 5).toDouble(),
          q.value(at + 6).toLongLong(), q.value(at + 7).toLongLong()};
}

QString numbers(const QList<qint64>& values) {
  QStringList out;
  for (const qint64 v : values) out << QString::number(v);
  return out.join(QLatin1Char(','));
}

}  // namespace

bool History::columnsFromRanges(QSqlQuery& q, HistoryCharts& c, int w) {
  const qint64 n = c.games;
  // The bins each column takes whole, and the finest bins a column end cuts, with the part of
  // their games (from, to) each column takes.
  struct Part {
    int column;
    int from;
    int to;
  };
  std::array<QHash<qint64, int>, kWidestRange + 1> whole;
  QMap<qint64, QVector<Part>> cut;
  constexpr qint64 kFinest = qint64{1} << kFinestRange;
  for (int k = 0; k < w; ++k) {
    qint64 s = columnStart(k, n, w);
    const qint64 e = columnStart(k + 1, n, w);
    const qint64 a = (s + kFinest - 1) / kFinest * kFinest;
    const qint64 b = e / kFinest * kFinest;
    if (a > b) {
      cut[s / kFinest].push_back({k, static_cast<int>(s % kFinest), static_cast<int>(e - b)});
      continue;
    }
    if (s < a) cut[s / kFinest].push_back({k, static_cast<int>(s % kFinest), static_cast<int>(kFinest)});
    if (b < e) cut[b / kFinest].push_back({k, 0, static_cast<int>(e - b)});
    for (s = a; s < b;) {
      int level = kWidestRange;
      while (level > kFinestRange && (s % (qint64{1} << level) != 0 || s + (qint64{1} << level) > b)) --level;
      whole[static_cast<std::size_t>(level)].insert(s >> level, k);
      s += qint64{1} << level;
    }
  }
  c.columns = QVector<HistoryColumn>(w);
  for (int level = kFinestRange; level <= kWidestRange; ++level) {
    const QHash<qint64, int>& bins = whole[static_cast<std::size_t>(level)];
    if (bins.isEmpty()) continue;
    if (!select(q,
                QStringLiteral("SELECT bin, known, lowest, highest, judged, luck_lowest, luck_highest, plays,"
                               " best_holds FROM games_ranges WHERE level = %1 AND bin IN (%2)")
                    .arg(level)
                    .arg(numbers(bins.keys()))))
      return false;
    int found = 0;
    for (; q.next(); ++found) c.columns[bins.value(q.value(0).toLongLong())].add(columnAt(q, 1));
    if (q.lastError().isValid() || found != bins.size()) return false;
    q.finish();
  }
  if (cut.isEmpty()) return true;
  // The games of each cut bin, read from its first in the order they ended.
  QHash<qint64, qint64> firsts;
  if (!select(q, QStringLiteral("SELECT bin, first_id FROM games_ranges WHERE level = %1 AND bin IN (%2)")
                     .arg(kFinestRange)
                     .arg(numbers(cut.keys()))))
    return false;
  while (q.next()) firsts.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
  if (q.lastError().isValid() || firsts.size() != cut.size()) return false;
  q.finish();
  if (!q.prepare(
          QStringLiteral("SELECT score IS NOT NULL, score + final_bonus, score + final_bonus, luck IS NOT"
                         " NULL, luck, luck, IFNULL(judged_plays, 0), IFNULL(best_holds, 0) FROM games"
                         " WHERE (ended_at, id) >= (SELECT ended_at, id FROM games WHERE id = ?)"
                         " ORDER BY ended_at, id LIMIT %1")
              .arg(kFinest)))
    return false;
  for (auto bin = cut.cbegin(); bin != cut.cend(); ++bin) {
    q.bindValue(0, firsts.value(bin.key()));
    if (!q.exec()) return false;
    for (int at = 0; q.next(); ++at) {
      const HistoryColumn game = columnAt(q, 0);
      for (const Part& part : bin.value())
        if (at >= part.from && at < part.to) c.columns[part.column].add(game);
    }
    if (q.lastError().isValid()) return false;
  }
  q.finish();
  return true;
}

std::optional<HistoryCharts> History::chartsOf(int columns, bool fromRanges) {
  return inOneRead<HistoryCharts>([&](QSqlQuery& q, HistoryCharts& c) {
    bool ok = true;
    // Counts and ends from the indexes alone.
    const auto one = [&](const QString& sql) {
      ok = ok && select(q, sql) && q.next();
      const QVariant v = ok ? q.value(0) : QVariant();
      q.finish();
      return v;
    };
    // The ranges count the games as kept; where they do not agree with the counts kept beside
    // them (a file changed by another program), every game is read.
    if (fromRanges) {
      fromRanges =
          one(QStringLiteral("SELECT (SELECT SUM(games) FROM games_ranges WHERE level = %1) IS games AND"
                             " (SELECT IFNULL(SUM(games), 0) FROM games_scores WHERE level = %2) IS known"
                             " FROM games_totals")
                  .arg(kWidestRange)
                  .arg(kWidestScores))
              .toBool();
      if (!ok) return false;
    }
    c.games = one(fromRanges ? QStringLiteral("SELECT games FROM games_totals")
                             : QStringLiteral("SELECT COUNT(*) FROM games"))
                  .toInt();
    c.known = one(fromRanges ? QStringLiteral("SELECT known FROM games_totals")
                             : QStringLiteral("SELECT COUNT(*) FROM games WHERE score IS NOT NULL"))
                  .toInt();
    c.lowest = one(QStringLiteral("SELECT MIN(score + final_bonus) FROM games WHERE score IS NOT NULL"))
                   .toLongLong();
    c.best = one(QStringLiteral("SELECT MAX(score + final_bonus) FROM games WHERE score IS NOT NULL"))
                 .toLongLong();
    const qint64 n = c.games;
    const qint64 w = std::min(columns, c.games);
    if (ok && c.games > 0 && fromRanges) {
      // A bin missing (a file changed by another program): every game is read instead.
      fromRanges = columnsFromRanges(q, c, static_cast<int>(w));
      ok = fromRanges || !q.lastError().isValid();
      q.finish();
    }
    if (ok && c.games > 0 && !fromRanges) {
      c.columns.clear();
      // Each game's place in the order they ended, scaled to the columns: every column holds a
      // game, and a column of many games is their lowest and highest. Where the games came in
      // the order they ended, one after another, that place is the id's, and each column is a
      // range of ids read in the file's own order; else the games are numbered first.
      const bool inOrder =
          one(QStringLiteral("SELECT NOT out_of_order AND (SELECT MAX(id) - MIN(id) + 1 FROM games) = games"
                             " FROM games_totals"))
              .toBool();
      const qint64 first = one(QStringLiteral("SELECT MIN(id) FROM games")).toLongLong();
      const QString figures = QLatin1String(kColumnFigures);
      if (inOrder) {
        ok = ok && q.prepare(QStringLiteral("SELECT %1 FROM games WHERE id >= ? AND id < ?").arg(figures));
        for (qint64 k = 0; ok && k < w; ++k) {
          q.bindValue(0, first + columnStart(k, n, w));
          q.bindValue(1, first + columnStart(k + 1, n, w));
          ok = q.exec() && q.next();
          if (ok) c.columns.push_back(columnAt(q, 0));
        }
      } else {
        ok = ok && select(q,
                          QStringLiteral(
                              "SELECT rn * ? / ? AS col, %1 FROM (SELECT row_number() OVER"
                              " (ORDER BY ended_at, id) - 1 AS rn, * FROM games) GROUP BY col ORDER BY col")
                              .arg(figures),
                          {w, n});
        while (ok && q.next()) c.columns.push_back(columnAt(q, 1));
      }
      ok = ok && !q.lastError().isValid();
      q.finish();
    }
    // The bands by their boundaries: a count of the scores below each, from the buckets by
    // value, or from the index of the scores alone.
    int below = 0;
    for (std::size_t k = 1; ok && c.known > 0 && k <= c.bands.size(); ++k) {
      const double boundary = static_cast<double>(c.bandLow()) + static_cast<double>(k) * c.bandWidth();
      const int upTo = k == c.bands.size() ? c.known
                       : fromRanges
                           ? one(scoresBelow(boundary)).toInt()
                           : one(QStringLiteral("SELECT COUNT(*) FROM games WHERE score IS NOT NULL AND"
                                                " score + final_bonus < %1")
                                     .arg(boundary, 0, 'g', 17))
                                 .toInt();
      c.bands[k - 1] = upTo - below;
      below = upTo;
    }
    return ok;
  });
}

std::optional<HistoryPage> History::page(const HistoryCursor& after, int count) {
  return withFile([&]() -> std::optional<HistoryPage> {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    HistoryPage page;
    if (pageInto(q, after, count, page)) return page;
    failed(QStringLiteral("%1 を読めません").arg(path()), q.lastError());
    return std::nullopt;
  });
}

std::optional<double> History::median() {
  // The count and the middle from one moment: a game landing between them would move it.
  const auto totals = inOneRead<HistoryTotals>(
      [&](QSqlQuery& q, HistoryTotals& t) { return totalsInto(q, t) && medianInto(q, t); });
  if (!totals) return std::nullopt;
  return totals->median;
}

QVector<HistoryRow> History::rows() { return read().value_or(QVector<HistoryRow>{}); }

QString handName(HandRank rank) {
  if (rank >= HandRank::NoHand) return QStringLiteral("役なし");
  const std::string_view text = handRow(rank).text;
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString localTimeWithOffset(const QDateTime& at) {
  const QDateTime local = at.toLocalTime();
  return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

// The first ten columns are those of the first exports, in their order, for the readers that
// rely on them; what came later follows them.
QString csvHeader() {
  return QStringLiteral(
      "ended_at_utc,record_kind,record_value,score,final_bonus,total,plays,bonus_plays,best_hand,"
      "record_written,ended_at,best_hand_name,skill,luck,accuracy\r\n");
}

QString csvLine(const HistoryRow& r) {
  // A part not known stays empty, never a made-up 0.
  const auto known = [&](qint64 value) { return r.summaryKnown ? QString::number(value) : QString(); };
  const auto judged = [&](double value, int decimals) {
    return r.judged ? QString::number(value, 'f', decimals) : QString();
  };
  const GameJudgement j = r.judged.value_or(GameJudgement{});
  // A hand name never holds a comma or a quote: no field needs quoting.
  return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,")
             .arg(r.endedAt.toUTC().toString(Qt::ISODateWithMs))
             .arg(QChar::fromLatin1(r.game.recordKind))
             .arg(r.game.recordValue)
             .arg(known(r.game.score), known(r.game.finalBonus), known(r.total()), known(r.game.plays),
                  known(r.game.bonusPlays), known(rankNumber(r.game.bestHand)))
             .arg(r.recordWritten ? QString::number(*r.recordWritten ? 1 : 0) : QString()) +
         QStringLiteral("%1,%2,%3,%4,%5\r\n")
             .arg(localTimeWithOffset(r.endedAt), r.summaryKnown ? handName(r.game.bestHand) : QString(),
                  judged(j.skill, 2), judged(j.luck, 2), judged(j.accuracy(), 4));
}

QString csvOf(const QVector<HistoryRow>& rows) {
  QString csv = csvHeader();
  for (const HistoryRow& r : rows) csv += csvLine(r);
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
