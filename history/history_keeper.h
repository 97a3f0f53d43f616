// The history as the game uses it. A finished game is handed in without waiting for the file:
// its record is first kept on disk as a small file of its own in the pending folder (one write,
// just before the record goes to the results file, so that no record is ever without its game),
// and a thread of its own moves the game into the history as soon as the file lets it: at
// once, at the next game, on a timer while another program holds the file, and when the keeper
// goes. A game that could not land by then lands at the next start, in order. Reads and exports
// run on that thread too; their results come back as signals on the keeper's thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <optional>

#include "games.h"
#include "history.h"
#include "pending.h"

namespace ayaboshi {

namespace detail {
class HistoryWorker;
}  // namespace detail

// What 成績 reads, with why it could not be read.
struct HistoryRead {
  std::optional<HistoryOverview> overview;  // none: the history could not be read
  QString problem;                          // why, or the last thing that went wrong
  bool busy = false;                        // another program holds the file
  int waiting = 0;                          // games handed in and not in the file yet
};

// A place as the keeper reads it, with why it could not be read.
struct HistoryPlaceRead {
  qint64 total = 0;
  std::optional<HistoryPlace> place;  // none: the history could not be read
  QString problem;                    // why
  bool busy = false;                  // another program holds the file
  bool newer = false;                 // the file belongs to a newer game
  int waiting = 0;                    // games handed in and not in the file yet
};

// A page of 成績's table as asked of the keeper: which games, and the asker's mark to know
// its answers by.
struct HistoryPageAsk {
  HistorySort sort;
  int first = 0;
  int count = 0;
  quint64 mark = 0;
};

struct HistoryKeeperOptions {
  int busyTimeout = History::kBusyTimeout;  // ms
  int retryInterval = 2000;                 // ms between tries while the file is held
};

class HistoryKeeper final : public QObject {
  Q_OBJECT

 public:
  // folder: where history.sqlite and the pending folder are, as the file system's bytes.
  explicit HistoryKeeper(QByteArray folder, HistoryKeeperOptions options = {});
  // Lands what it can (a file held by another program is waited for once, up to the busy
  // timeout); what it cannot stays in the pending folder for the next start.
  ~HistoryKeeper() override;
  HistoryKeeper(const HistoryKeeper&) = delete;
  HistoryKeeper& operator=(const HistoryKeeper&) = delete;

  // The history file, for the player.
  QString path() const;

  // A game's record is about to go to the results file (at resultsFile, the file system's
  // bytes): from here on the game is kept. The one write to disk of a game's end.
  void recordComing(const GameRecord& record, const QByteArray& resultsFile);
  // How that write went.
  void recordWritten(bool written);
  // The game's own report, after its record, with its judgement when a judge watched it: it
  // goes to the history.
  // `kept`: the game's recording and its place in its session, when it was recorded.
  void gameEnded(const GameSummary& game, std::optional<GameJudgement> judged = std::nullopt,
                 std::optional<SessionGame> kept = std::nullopt, bool practice = false);
  // A game from elsewhere (the README's pictures), landed as it is.
  void add(const HistoryRow& row);
  // Opens the file and checks it, to tell at once of one that is damaged, and lands the games
  // that programs ended before theirs landed.
  void look();

  // What 成績 shows (after landing the waiting games), with its newest games: overviewRead
  // follows.
  void readOverview(int columns, int newest, bool withoutPractice = false);
  // A page of the games in an order: pageRead follows.
  void readPage(const HistoryPageAsk& ask);
  // Writes every game as CSV to file: exported follows. An existing file is replaced only by a
  // complete export.
  void exportCsv(const QString& file);
  // Where a game of this total stands, after the waiting games have landed: placeRead follows.
  void place(qint64 total);
  // The game at this place in the file with the games before it in its session, after the
  // waiting games have landed: replayRead follows.
  void readReplay(qint64 id);
  // The newest `count` games kept whole, oldest first, after the waiting games have landed:
  // recentReplaysRead follows.
  void readRecentReplays(int count);

  // Games handed in and not in the history yet.
  int waiting() const { return waiting_; }

 signals:
  void overviewRead(const ayaboshi::HistoryRead& read);
  // The page asked for; none when the history could not be read.
  void pageRead(const ayaboshi::HistoryPageAsk& ask, const std::optional<ayaboshi::HistoryPage>& page);
  void exported(const QString& file, bool ok, const QString& problem);
  void placeRead(const ayaboshi::HistoryPlaceRead& read);
  void replayRead(const ayaboshi::KeptReplay& replay);
  // None when the history could not be read.
  void recentReplaysRead(const std::optional<std::vector<ayaboshi::KeptReplay>>& replays);
  // Games landed in the history.
  void saved();
  // Each game as it landed, with its place in the file, in the order they landed.
  void landed(const ayaboshi::HistoryRow& row);
  // Something the player should hear of: a damaged file moved aside, a file this game cannot
  // use, games that cannot be kept on disk.
  void problem(const QString& text);

 private:
  void handOver(PendingGame game);

  QByteArray folder_;
  PendingFolder pending_;
  QThread thread_;
  detail::HistoryWorker* worker_;
  std::optional<PendingGame> coming_;
  int waiting_ = 0;
  bool toldUnkept_ = false;

  friend class detail::HistoryWorker;
};

}  // namespace ayaboshi
