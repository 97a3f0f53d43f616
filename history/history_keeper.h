// The history as the game uses it. A finished game is handed in without waiting for the file:
// it is first kept on disk as a small file of its own in the pending folder beside the
// history (before its record goes to the results file, so that no record is ever without its
// game), and a thread of its own moves it into the history as soon as the file lets it: at
// once, at the next game, on a timer while another program holds the file, and when the
// keeper goes. A game that could not land by then lands at the next start, in order. Reads and
// exports run on that thread too; their results come back as signals on the keeper's thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>
#include <memory>
#include <optional>

#include "folder.h"
#include "history.h"

namespace ayaboshi {

namespace detail {
class HistoryWorker;
}  // namespace detail

struct HistoryRead {
  std::optional<QVector<HistoryRow>> rows;  // none: the history could not be read
  std::optional<HistoryOverview> overview;  // of readOverview(), in place of the rows
  QString problem;                          // why, or the last thing that went wrong
  bool busy = false;                        // another program holds the file
  int waiting = 0;                          // games handed in and not in the file yet
};

struct HistoryKeeperOptions {
  int busyTimeout = History::kBusyTimeout;  // ms
  int retryInterval = 2000;                 // ms between tries while the file is held
};

class HistoryKeeper final : public QObject {
  Q_OBJECT

 public:
  static constexpr char kPendingFolder[] = "history-pending";

  // folder: where history.sqlite and the pending folder are, as the file system's bytes.
  explicit HistoryKeeper(QByteArray folder, HistoryKeeperOptions options = {});
  // Lands what it can (a file held by another program is waited for once, up to the busy
  // timeout); what it cannot stays in the pending folder for the next start.
  ~HistoryKeeper() override;
  HistoryKeeper(const HistoryKeeper&) = delete;
  HistoryKeeper& operator=(const HistoryKeeper&) = delete;

  // The history file, for the player.
  QString path() const;

  // A game's record is about to go to the results file: from here on the game is kept.
  void recordComing(char kind, int64_t value);
  // How that write went.
  void recordWritten(bool written);
  // The game's own report, after its record, with its judgement when a judge watched it: it
  // goes to the history.
  void gameEnded(const GameSummary& game, std::optional<GameJudgement> judged = std::nullopt);
  // A whole game at once (a record that came, was written or not, and the report).
  void add(const HistoryRow& row);

  // Reads every game (after landing the waiting ones): rowsRead follows.
  void read();
  // What 成績 shows, without reading every game (after landing the waiting ones): overviewRead
  // follows, then chartsRead when the history could be read.
  void readOverview(int columns, int pageSize);
  // The games older than `after`, newest first: pageRead follows.
  void readPage(const HistoryCursor& after, int count);
  // The median of the known scores: medianRead follows (nothing when it cannot be read).
  void readMedian();
  // Writes every game as CSV to file: exported follows. An existing file is replaced only by a
  // complete export.
  void exportCsv(const QString& file);

  // Games handed in and not in the history yet.
  int waiting() const { return waiting_; }

 signals:
  void rowsRead(const ayaboshi::HistoryRead& read);
  void exported(const QString& file, bool ok, const QString& problem);
  void overviewRead(const ayaboshi::HistoryRead& read);
  void chartsRead(const ayaboshi::HistoryCharts& charts);
  void pageRead(const ayaboshi::HistoryCursor& after, const std::optional<ayaboshi::HistoryPage>& page);
  void medianRead(double median);
  // Games landed in the history.
  void saved();
  // Each game as it landed, with its place in the file, in the order they landed.
  void landed(const ayaboshi::HistoryRow& row);
  // Something the player should hear of: a damaged file moved aside, a file this game cannot
  // use, games that cannot be kept on disk.
  void problem(const QString& text);

 private:
  struct Coming;
  void keep(Coming& game);
  void handOver(Coming game);

  QByteArray folder_;
  QByteArray pendingPath_;
  storage::Folder pending_;
  QThread thread_;
  detail::HistoryWorker* worker_;
  std::unique_ptr<Coming> coming_;
  int waiting_ = 0;
  bool toldUnkept_ = false;

  friend class detail::HistoryWorker;

  // ---- a game's place among the kept ones ----
 public:
  // Where a game of this total stands, after the waiting games have landed: placeRead follows.
  void place(qint64 total);

 signals:
  void placeRead(const ayaboshi::HistoryPlaceRead& read);
};

}  // namespace ayaboshi
