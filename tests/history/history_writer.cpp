// A second game process for the history tests, on the history at PATH ("-": the game's own,
// in the data folder the environment names):
//   history_writer PATH N     adds N games, one transaction each, and prints a line after each
//                             one has landed
//   history_writer PATH hold  takes the file's write lock, prints "held", and keeps it until its
//                             standard input closes, as another program holding the file would
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <cstring>

#include "history.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  const QByteArray path = std::strcmp(argv[1], "-") == 0
                              ? ayaboshi::History::defaultFolder() + '/' + ayaboshi::History::kFileName
                              : QByteArray(argv[1]);
  if (std::strcmp(argv[2], "hold") == 0) {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hold"));
      db.setDatabaseName(QString::fromLocal8Bit(path));
      QSqlQuery q(db);
      if (!db.open() || !q.exec(QStringLiteral("BEGIN IMMEDIATE"))) return 1;
      std::printf("held\n");
      std::fflush(stdout);
      while (std::fgetc(stdin) != EOF) {
      }
      q.exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hold"));
    return 0;
  }
  ayaboshi::History history(path);
  const long count = std::strtol(argv[2], nullptr, 10);
  for (long i = 0; i < count; ++i) {
    ayaboshi::GameSummary game;
    game.record = ayaboshi::finishedGameRecord(static_cast<int32_t>(i));
    game.score = static_cast<int32_t>(i);
    game.plays = 11;
    game.bonusPlays = 10;
    if (!history.add(ayaboshi::HistoryRow::of(game, QDateTime::currentDateTimeUtc()))) {
      std::fprintf(stderr, "%s\n", qPrintable(history.problem()));
      return 1;
    }
    std::printf("%ld\n", i);
    std::fflush(stdout);
  }
  return 0;
}
