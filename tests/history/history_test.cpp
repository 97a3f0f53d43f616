// The history on a real SQLite file: a game lands whole or not at all, a file this game cannot
// use is never destroyed, and two games at once both land.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "history.h"

using namespace ayaboshi;

namespace {

QByteArray digest(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Opens the file apart from History, as another program would.
QString integrity(const QString& path, int* games = nullptr) {
  QString result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(path);
    if (!db.open()) return QStringLiteral("cannot open");
    QSqlQuery q(db);
    result = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString()
                                                                          : q.lastError().text();
    if (games != nullptr && q.exec(QStringLiteral("SELECT count(*) FROM games")) && q.next())
      *games = q.value(0).toInt();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("check"));
  return result;
}

QString writer() { return QCoreApplication::applicationDirPath() + QStringLiteral("/history_writer"); }

}  // namespace

class HistoryTest : public QObject {
  Q_OBJECT

 private slots:
  void gameLandsWithItsRecord() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/history.sqlite"));
    GameSummary game{'A', 17, 1600000000, 12300, 9, 8, HandRank::PieDay};
    {
      History h(path);
      QVERIFY2(h.add({QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), game}), qPrintable(h.problem()));
    }
    History again(path);
    const auto rows = again.rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].game.recordKind, 'A');
    QCOMPARE(rows[0].game.recordValue, 17);
    QCOMPARE(rows[0].game.score, 1600000000);
    QCOMPARE(rows[0].total(), 1600012300);
    QCOMPARE(rows[0].game.bestHand, HandRank::PieDay);
    QCOMPARE(rows[0].endedAt.toString(Qt::ISODate), QStringLiteral("2026-01-02T03:04:05Z"));
    QVERIFY(csvOf(rows).contains(
        QStringLiteral("2026-01-02T03:04:05.000Z,A,17,1600000000,12300,1600012300,9,8,5")));
    QCOMPARE(integrity(path), QStringLiteral("ok"));
  }

  void garbageIsMovedAsideAndAFreshFileWorks() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QFile garbage(path);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    const QByteArray junk = QByteArray("not a database, just the player's bytes\n").repeated(200);
    garbage.write(junk);
    garbage.close();
    History h(path);
    QVERIFY2(h.add({QDateTime::currentDateTimeUtc(), GameSummary{}}), qPrintable(h.problem()));
    QVERIFY(!h.movedAside().isEmpty());
    QVERIFY(h.problem().contains(path));
    QFile aside(h.movedAside());
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), junk);  // moved, never deleted
    QCOMPARE(h.rows().size(), 1);
  }

  void newerSchemaIsRefusedUntouched() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
      db.setDatabaseName(path);
      QVERIFY(db.open());
      QSqlQuery q(db);
      QVERIFY(
          q.exec(QStringLiteral("CREATE TABLE games (id INTEGER PRIMARY KEY, shape_of_the_future TEXT)")));
      QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(History::kSchemaVersion + 1)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    const QByteArray before = digest(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    History h(path);
    QVERIFY(!h.add({QDateTime::currentDateTimeUtc(), GameSummary{}}));
    QVERIFY(h.problem().contains(path));
    QVERIFY(h.problem().contains(QStringLiteral("新しい版")));
    QVERIFY(h.movedAside().isEmpty());
    QCOMPARE(digest(path), before);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
  }

  void killedWriterLeavesAWholeFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QProcess child;
    child.start(writer(), {path, QStringLiteral("1000000")});
    QVERIFY(child.waitForStarted());
    // Some games in, then SIGKILL in the middle of whatever insert is running.
    QVERIFY(child.waitForReadyRead(10000));
    QTest::qWait(300);
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    int games = -1;
    QCOMPARE(integrity(path, &games), QStringLiteral("ok"));
    QVERIFY(games > 0);
    History after(path);
    QVERIFY2(after.add({QDateTime::currentDateTimeUtc(), GameSummary{}}), qPrintable(after.problem()));
    QCOMPARE(after.rows().size(), games + 1);
  }

  void twoGamesAtOnceBothLand() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    constexpr int kEach = 150;
    QProcess a;
    QProcess b;
    a.start(writer(), {path, QString::number(kEach)});
    b.start(writer(), {path, QString::number(kEach)});
    QVERIFY(a.waitForFinished(60000));
    QVERIFY(b.waitForFinished(60000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    int games = -1;
    QCOMPARE(integrity(path, &games), QStringLiteral("ok"));
    QCOMPARE(games, 2 * kEach);
  }
};

QTEST_GUILESS_MAIN(HistoryTest)
#include "history_test.moc"
