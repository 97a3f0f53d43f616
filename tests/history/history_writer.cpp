// A second game process for the history tests: adds N games to the history at PATH, one
// transaction each, and prints a line after each one has landed.
#include <QCoreApplication>
#include <cstdio>

#include "history.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  ayaboshi::History history(QString::fromLocal8Bit(argv[1]));
  const long count = std::strtol(argv[2], nullptr, 10);
  for (long i = 0; i < count; ++i) {
    ayaboshi::GameSummary game;
    game.recordValue = i;
    game.score = static_cast<int32_t>(i);
    game.plays = 11;
    game.bonusPlays = 10;
    if (!history.add({QDateTime::currentDateTimeUtc(), game})) {
      std::fprintf(stderr, "%s\n", qPrintable(history.problem()));
      return 1;
    }
    std::printf("%ld\n", i);
    std::fflush(stdout);
  }
  return 0;
}
