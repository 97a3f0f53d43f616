// libFuzzer target: any bytes as the history's SQLite file, opened as the game opens it. It
// never crashes; a file it cannot open says why; a damaged file it moves aside keeps the
// player's bytes and a fresh history starts; a file of a newer schema is left as it was.
// Built with -DAYABOSHI_FUZZ=ON and clang; scripts/fuzz.sh runs it.
//
// Started with --seeds=DIR (libFuzzer passes flags with two dashes over), it first writes
// small valid histories into DIR for the corpus to start from.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "history.h"

namespace {

QTemporaryDir* folder = nullptr;

[[noreturn]] void fail(const char* what, const ayaboshi::History& history) {
  std::fprintf(stderr, "%s: %s\n", what, qPrintable(history.problem()));
  std::abort();
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void clear(const QString& dir) {
  QDir d(dir);
  for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) d.remove(name);
}

ayaboshi::HistoryRow aRow(int n) {
  ayaboshi::GameSummary game{
      {n % 2 == 0 ? 'B' : 'A', 1000 + n, {}}, 100 * n, n, 7 + n, n % 3, ayaboshi::HandRank::Pair};
  return ayaboshi::HistoryRow::of(game, QDateTime(QDate(2026, 1, 2), QTime(3, 4, n % 60), Qt::UTC));
}

// The schema's version in a SQLite file's header, or 0 when it is no SQLite file.
int64_t headerVersion(const QByteArray& bytes) {
  constexpr std::string_view kMagic("SQLite format 3\0", 16);
  if (bytes.size() < 100 || !bytes.startsWith(QByteArray(kMagic.data(), kMagic.size()))) return 0;
  int32_t version = 0;
  for (int i = 60; i < 64; ++i)
    version = static_cast<int32_t>((static_cast<uint32_t>(version) << 8U) | static_cast<uint8_t>(bytes[i]));
  return version;
}

// Valid histories: an empty one, and one with games on the smallest pages SQLite allows (a
// short file the mutations reach all of).
void writeSeeds(const QString& seeds) {
  QDir().mkpath(seeds);
  const QString work = folder->filePath(QStringLiteral("seed.sqlite"));
  for (const int games : {0, 3}) {
    clear(folder->path());
    if (games > 0) {
      const QString name = QStringLiteral("small-pages");
      {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(work);
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("PRAGMA page_size=512")) ||
            !QSqlQuery(db).exec(QStringLiteral("VACUUM")))
          std::abort();
      }
      QSqlDatabase::removeDatabase(name);
    }
    {
      ayaboshi::History history(work);
      if (!history.open()) fail("a new history does not open", history);
      for (int n = 0; n < games; ++n) {
        // Each game with its recording: games of one session, so that a read follows the chain.
        const ayaboshi::GameRecording recording{
            7, 1000 * n, {{1000 * n + 500, ayaboshi::InputKind::Start}}, 1000 * n + 900};
        if (!history.add(aRow(n), nullptr, ayaboshi::SessionGame{42, n, recording}))
          fail("a new history takes no game", history);
      }
    }  // closed: the log is folded into the file and removed
    if (!write(QStringLiteral("%1/history-%2-games.sqlite").arg(seeds).arg(games), contents(work)))
      std::abort();
  }
  clear(folder->path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Qt finds its SQLite driver through the application's plugin paths; no display is needed.
  static int qtArgc = 1;
  static char name[] = "ayaboshi-fuzz-history";
  static char* qtArgv[] = {name, nullptr};
  new QCoreApplication(qtArgc, qtArgv);  // for the whole run
  // In memory where there is room: the history syncs every write to the disk.
  const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
  folder =
      shm ? new QTemporaryDir(QStringLiteral("/dev/shm/ayaboshi-fuzz-history-XXXXXX")) : new QTemporaryDir();
  if (!folder->isValid() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
    std::fprintf(stderr, "no temporary folder or no SQLite driver (libqt6sql6-sqlite)\n");
    std::abort();
  }
  std::atexit([] { delete folder; });  // libFuzzer ends a run with exit()
  constexpr std::string_view kSeeds = "--seeds=";
  for (int i = 1; i < *argc; ++i) {
    const std::string_view argument = (*argv)[i];
    if (argument.substr(0, kSeeds.size()) == kSeeds)
      writeSeeds(QString::fromLocal8Bit(argument.substr(kSeeds.size()).data()));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = folder->filePath(QStringLiteral("history.sqlite"));
  clear(folder->path());
  if (!write(path, bytes)) std::abort();

  ayaboshi::History history(path);
  const bool opened = history.open();
  if (!opened && history.problem().isEmpty()) fail("not opened, and no word why", history);
  if (!history.movedAside().isEmpty()) {
    if (contents(history.movedAside()) != bytes) fail("the damaged file moved aside lost bytes", history);
    if (!opened || !history.read().value_or(QVector<ayaboshi::HistoryRow>{}).isEmpty())
      fail("no fresh history after the damaged one", history);
  } else if (headerVersion(bytes) > ayaboshi::kSchemaVersion) {
    if (opened) fail("a newer schema opened", history);
    if (contents(path) != bytes) fail("a newer schema's file changed", history);
  }
  if (opened) {
    // Whatever the file holds that SQLite will read, the game reads it and adds to it, or
    // says why not.
    history.read();
    history.overview(64, 10);
    // 成績's table in an order that reads every kind of value a column can hold, both ways.
    for (const bool descending : {true, false})
      history.page(ayaboshi::HistorySort{ayaboshi::HistoryOrder::Accuracy, descending}, 3, 10);
    // A game's recording with its session's earlier games, whatever the rows say.
    for (const qint64 id : {1, 3}) history.replay(id);
    if (!history.add(aRow(size % 60)) && history.problem().isEmpty())
      fail("a game not added, no word why", history);
    history.read();
  }
  return 0;
}
