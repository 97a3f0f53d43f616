// A game killed between its record and its place in the history: whenever kekka.txt holds a
// game's record, the next start shows that game in 成績. Real processes: the game (the rig)
// is killed with SIGKILL, and a second start of it reads the history.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "history.h"
#include "results_file.h"
#include "texts.h"

using namespace ayaboshi;

namespace {

struct Shown {
  QString last;
  QStringList rows;  // the 記録 column, newest first
};

class Case {
 public:
  Case() {
    QDir().mkpath(dir_.filePath(QStringLiteral("work")));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env_.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
    env_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
  }
  QString historyPath() const { return dir_.filePath(QStringLiteral("data/ayaboshi/history.sqlite")); }
  QString pendingFolder() const { return dir_.filePath(QStringLiteral("data/ayaboshi/history-pending")); }

  void start(QProcess& rig, const QString& mode) const {
    rig.setProcessEnvironment(env_);
    rig.setWorkingDirectory(dir_.filePath(QStringLiteral("work")));
    rig.start(QStringLiteral(AYABOSHI_GAME_END_RIG), {mode});
  }
  // Waits for the rig to say `line`, then kills it.
  static bool killAt(QProcess& rig, const QByteArray& line) {
    while (rig.waitForReadyRead(30000)) {
      while (rig.canReadLine()) {
        if (rig.readLine().trimmed() == line) {
          rig.kill();
          return rig.waitForFinished(10000);
        }
      }
    }
    return false;
  }
  // The record kekka.txt holds, if it holds one.
  std::optional<RecordCheck> record() const {
    QFile kekka(dir_.filePath(QStringLiteral("work/kekka.txt")));
    if (!kekka.open(QIODevice::ReadOnly)) return std::nullopt;
    const RecordCheck check = checkRecord(kekka.readAll().toStdString());
    if (!check.valid) return std::nullopt;
    return check;
  }
  // What 成績 shows at the next start.
  Shown nextStart() const {
    QProcess rig;
    start(rig, QStringLiteral("stats"));
    rig.waitForFinished(60000);
    Shown shown;
    for (const QByteArray& line : rig.readAllStandardOutput().split('\n')) {
      const QString text = QString::fromUtf8(line);
      if (text.startsWith(QLatin1String("last "))) shown.last = text.mid(5);
      if (text.startsWith(QLatin1String("row "))) shown.rows << text.mid(4);
    }
    return shown;
  }

 private:
  QTemporaryDir dir_;
  QProcessEnvironment env_;
};

QString recordCell(const RecordCheck& record) {
  return QStringLiteral("%1 %2").arg(QChar::fromLatin1(record.tag), number(record.number));
}

}  // namespace

class GameEndKillTest : public QObject {
  Q_OBJECT

 private slots:
  // Killed while another program holds the history (the game has reported itself and waits
  // to land), and killed while the game over box is up after a payout-limit record (the game
  // has not reported itself yet).
  void killedBetweenTheRecordAndTheHistory_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("reported");
    QTest::newRow("game reported, history held") << QStringLiteral("ended") << QByteArray("ended") << true;
    QTest::newRow("payout limit, game over box up") << QStringLiteral("limit") << QByteArray("over") << false;
  }
  void killedBetweenTheRecordAndTheHistory() {
    QFETCH(QString, mode);
    QFETCH(QByteArray, line);
    QFETCH(bool, reported);
    Case c;
    QProcess holder;
    if (mode == QLatin1String("ended")) {
      QVERIFY(History(c.historyPath()).read().has_value());
      holder.start(QStringLiteral(AYABOSHI_HISTORY_WRITER), {c.historyPath(), QStringLiteral("hold")});
      QVERIFY(holder.waitForReadyRead(10000));
      QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    }
    QProcess rig;
    c.start(rig, mode);
    QVERIFY(Case::killAt(rig, line));
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
    const auto record = c.record();
    QVERIFY(record.has_value());

    const Shown shown = c.nextStart();
    QVERIFY2(!shown.rows.isEmpty(), qPrintable(shown.last));
    QCOMPARE(shown.rows.front(), recordCell(*record));
    QVERIFY2(shown.last.contains(QStringLiteral("kekka.txt の記録")), qPrintable(shown.last));
    QCOMPARE(shown.last.contains(QStringLiteral("得点は分かりません")), !reported);
    QVERIFY(QDir(c.pendingFolder()).isEmpty());
  }

  // Killed at random moments of game after game: the record kekka.txt holds is always a game of
  // the history at the next start.
  void randomKillsNeverLeaveARecordWithoutItsGame() {
    Case c;
    QRandomGenerator random(1214);
    // scripts/history-soak.sh asks for more.
    const int kKills = qEnvironmentVariableIntValue("AYABOSHI_KILLS") > 0
                           ? qEnvironmentVariableIntValue("AYABOSHI_KILLS")
                           : 12;
    int waiting = 0;
    for (int kill = 0; kill < kKills; ++kill) {
      QProcess rig;
      c.start(rig, QStringLiteral("loop"));
      QVERIFY(rig.waitForReadyRead(30000));  // the first game has ended
      QTest::qWait(random.bounded(0, 400));
      rig.kill();
      QVERIFY(rig.waitForFinished(10000));
      const auto record = c.record();
      QVERIFY(record.has_value());
      // A game left on disk: the kill came between its record and its landing.
      if (!QDir(c.pendingFolder()).isEmpty()) ++waiting;
      const Shown shown = c.nextStart();
      QVERIFY2(shown.rows.contains(recordCell(*record)),
               qPrintable(QStringLiteral("kill %1: %2 not in %3")
                              .arg(kill)
                              .arg(recordCell(*record), shown.rows.join(QLatin1Char('|')))));
    }
    qInfo(
        "%d kills of the game: %d left a game waiting on disk, and every record was in 成績 at the next "
        "start",
        kKills, waiting);
  }
};

QTEST_GUILESS_MAIN(GameEndKillTest)
#include "ui_game_end_kill_test.moc"
