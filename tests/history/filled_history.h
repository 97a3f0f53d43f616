// Histories made the way another program would make them: statements run on the file apart
// from History, and a history of many games of every kind filled in one transaction.
#pragma once

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QtDebug>

#include "hand_table.h"

// Runs statements on the file apart from History, as another program would.
inline bool runSql(const QString& path, const QStringList& statements) {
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

// `games` games straight into a history of this version, in one transaction: some end at the
// same moment as the one before, some are known by their record only, some were judged. Each
// game's record value is its place in the order they were added, so no two are the same.
inline bool fillHistory(const QString& path, int games) {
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
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?)"));
    QRandomGenerator random(static_cast<quint32>(games));
    QDateTime at(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; ok && i < games; ++i) {
      if (random.bounded(4) != 0) at = at.addSecs(random.bounded(1, 600));
      const bool known = random.bounded(10) != 0;
      const bool judged = known && random.bounded(3) != 0;
      const int plays = random.bounded(1, 40);
      const QVariant none;
      q.addBindValue(QStringLiteral("fill-%1").arg(i));
      q.addBindValue(at.toString(Qt::ISODateWithMs));
      q.addBindValue(random.bounded(8) == 0 ? QStringLiteral("A") : QStringLiteral("B"));
      q.addBindValue(i);
      q.addBindValue(known ? QVariant(random.bounded(-50000, 30000000)) : none);
      q.addBindValue(known ? QVariant(random.bounded(0, 5) * 1000) : none);
      // Few values, so that many games share one.
      q.addBindValue(known ? QVariant(random.bounded(1, 8)) : none);
      q.addBindValue(known ? QVariant(random.bounded(0, 3)) : none);
      q.addBindValue(known ? QVariant(random.bounded(1, ayaboshi::rankNumber(ayaboshi::HandRank::NoHand) + 1))
                           : none);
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
