#include "history_keeper.h"

#include <QFile>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <deque>
#include <memory>

#include "texts.h"

namespace ayaboshi {

// ---- the worker: the history's own thread ----

namespace detail {

class HistoryWorker : public QObject {
 public:
  HistoryWorker(QByteArray folder, HistoryKeeperOptions options, HistoryKeeper* keeper)
      : path_(folder + '/' + History::kFileName),
        pending_(folder),
        options_(options),
        keeper_(keeper),
        retry_(new QTimer(this)) {
    retry_->setSingleShot(true);
    retry_->setInterval(options_.retryInterval);
    QObject::connect(retry_, &QTimer::timeout, this, [this] { save(); });
  }

  void take(PendingGame game) {
    queue_.push_back(std::move(game));
    // While the file is held, the timer's next try takes it with the others.
    if (!retry_->isActive()) save();
  }

  void overview(int columns, int newest, bool withoutPractice) {
    save();
    HistoryRead result;
    result.overview = history().overview(columns, newest, withoutPractice);
    result.problem = history().problem();
    result.busy = history().busy();
    result.waiting = static_cast<int>(queue_.size());
    // A read that fails says why in its own answer, which 成績 shows: told of as well, the
    // player would read it twice.
    afterUse(false);
    QMetaObject::invokeMethod(keeper_, [keeper = keeper_, result] { emit keeper->overviewRead(result); });
    checkWhenIdle();
  }

  void page(const HistoryPageAsk& ask) {
    const std::optional<HistoryPage> page = history().page(ask.sort, ask.first, ask.count);
    afterUse(!page);
    QMetaObject::invokeMethod(keeper_, [keeper = keeper_, ask, page] { emit keeper->pageRead(ask, page); });
    checkWhenIdle();
  }

  void exportCsv(const QString& file) {
    save();
    const bool ok = history().exportCsv(file);
    const QString problem = ok ? QString() : history().problem();
    afterUse(false);  // the export's own box says why
    QMetaObject::invokeMethod(
        keeper_, [keeper = keeper_, file, ok, problem] { emit keeper->exported(file, ok, problem); });
  }

  void place(qint64 total) {
    save();  // the game just ended counts
    HistoryPlaceRead result;
    result.total = total;
    result.waiting = static_cast<int>(queue_.size());
    // A place without the games still waiting would be no place of theirs.
    if (result.waiting == 0) result.place = history().place(total);
    result.problem = history().problem();
    result.busy = history().busy();
    result.newer = history().newer();
    if (result.waiting == 0) afterUse(!result.place);
    QMetaObject::invokeMethod(keeper_, [keeper = keeper_, result] { emit keeper->placeRead(result); });
  }

  void replay(qint64 id) {
    save();  // the game just ended may be the one asked for
    const std::optional<KeptReplay> read = history().replay(id);
    const KeptReplay result = read ? *read : KeptReplay{id, {}, ReplayProblem::Unreadable};
    afterUse(!read);
    QMetaObject::invokeMethod(keeper_, [keeper = keeper_, result] { emit keeper->replayRead(result); });
    checkWhenIdle();
  }

  void recentReplays(int count) {
    save();
    const std::optional<std::vector<KeptReplay>> read = history().recentReplays(count);
    afterUse(!read);
    QMetaObject::invokeMethod(keeper_, [keeper = keeper_, read] { emit keeper->recentReplaysRead(read); });
    checkWhenIdle();
  }

  void look() {
    save();
    afterUse(!history().open());
    checkWhenIdle();
  }

  // The last save before the program goes: what cannot land now stays in the pending folder.
  void stop() {
    save();
    retry_->stop();
    queue_.clear();
    history_.reset();
  }

 private:
  // The file's whole check, after what was asked has been answered: a read never waits for it.
  void checkWhenIdle() {
    if (checkQueued_) return;
    checkQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      checkQueued_ = false;
      if (history_ == nullptr || !history_->isOpen()) return;
      afterUse(!history_->check());
    });
  }

  History& history() {
    if (!history_) history_ = std::make_unique<History>(path_, options_.busyTimeout);
    return *history_;
  }

  // Lands the games of programs that ended before theirs landed, then this program's own, in
  // order, up to the first that cannot land now.
  void save() {
    int orphans = 0;
    int own = 0;
    const bool whole = saveOrphans(orphans) && saveQueue(own);
    if (orphans + own > 0) {
      QMetaObject::invokeMethod(keeper_, [keeper = keeper_, own] {
        keeper->waiting_ = std::max(0, keeper->waiting_ - own);
        emit keeper->saved();
      });
    }
    if (!whole && history().busy()) retry_->start();
    afterUse(!whole);
  }

  bool saveQueue(int& landed) {
    while (!queue_.empty()) {
      if (!land(queue_.front())) return false;
      queue_.pop_front();
      ++landed;
    }
    return true;
  }

  // Adds a game, then lets its file go; one that was not in the history yet is told of with
  // its place there.
  bool land(const PendingGame& game) {
    HistoryRow row = game.row;
    if (!history().add(row, &row.id, game.recording)) return false;
    pending_.landed(game);
    if (row.id != 0)
      QMetaObject::invokeMethod(keeper_, [keeper = keeper_, row] { emit keeper->landed(row); });
    return true;
  }

  // Games other programs left in the pending folder when they ended.
  bool saveOrphans(int& landed) {
    std::vector<QByteArray> unreadable;
    const std::vector<PendingGame> orphans = pending_.orphans(unreadable);
    for (const QByteArray& file : unreadable) {
      tell(QStringLiteral("保存待ちの成績 %1 が読めないため、%1.damaged に移しました。")
               .arg(QFile::decodeName(file)));
    }
    for (const PendingGame& game : orphans) {
      if (!land(game)) return false;
      ++landed;
    }
    return true;
  }

  // What the player should hear of, after each use of the file: a damaged file moved aside,
  // and a failure that is not a passing lock.
  void afterUse(bool failed) {
    if (!history_) return;
    if (history_->movesAside() > toldMoves_) {
      toldMoves_ = history_->movesAside();
      tell(history_->problem());
    } else if (failed && !history_->busy() && history_->problem() != toldProblem_) {
      toldProblem_ = history_->problem();
      tell(toldProblem_);
    }
  }

  void tell(const QString& text) {
    QMetaObject::invokeMethod(keeper_, [keeper = keeper_, text] { emit keeper->problem(text); });
  }

  QByteArray path_;
  PendingFolder pending_;  // the worker's own: the keeper writes through another
  HistoryKeeperOptions options_;
  HistoryKeeper* keeper_;
  QTimer* retry_;
  std::unique_ptr<History> history_;
  std::deque<PendingGame> queue_;
  int toldMoves_ = 0;
  bool checkQueued_ = false;
  QString toldProblem_;
};

}  // namespace detail

// ---- the keeper: the game's side ----

HistoryKeeper::HistoryKeeper(QByteArray folder, HistoryKeeperOptions options)
    : folder_(std::move(folder)),
      pending_(folder_),
      worker_(new detail::HistoryWorker(folder_, options, this)) {
  thread_.setObjectName(QStringLiteral("history"));
  worker_->moveToThread(&thread_);
  thread_.start();
}

HistoryKeeper::~HistoryKeeper() {
  coming_.reset();  // its file stays, for the next start
  QMetaObject::invokeMethod(
      worker_, [worker = worker_] { worker->stop(); }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
  delete worker_;
}

QString HistoryKeeper::path() const { return QFile::decodeName(folder_ + '/' + History::kFileName); }

void HistoryKeeper::recordComing(const GameRecord& record, const QByteArray& resultsFile) {
  coming_ = PendingFolder::coming(record, resultsFile);
  QString why;
  if (pending_.keep(*coming_, true, &why) || toldUnkept_) return;
  toldUnkept_ = true;
  // Why, and what to do, as the history file's own troubles say it.
  emit problem(
      QStringLiteral("%1 に保存待ちの成績を書けません。\n理由：%2\n"
                     "そのフォルダーに書き込めるか、ディスクに空きがあるかを確かめてください。"
                     "成績のファイルに記録される前にゲームを閉じると、そのゲームは成績に残りません。")
          .arg(QFile::decodeName(pending_.path()), why));
}

void HistoryKeeper::recordWritten(bool written) {
  if (coming_) coming_->row.recordWritten = written;
}

void HistoryKeeper::gameEnded(const GameSummary& game, std::optional<GameJudgement> judged,
                              std::optional<SessionGame> kept, bool practice) {
  // A game whose record no one announced (a test rig's) is handed over all the same.
  PendingGame ended = coming_ ? std::move(*coming_) : PendingFolder::coming(game.record, {});
  coming_.reset();
  // The game's report, with what only the keeper knows: its key, when it ended, how the
  // record's write went.
  HistoryRow row = HistoryRow::of(game, ended.row.endedAt);
  row.key = ended.row.key;
  row.recordWritten = ended.row.recordWritten;
  row.judged = judged;
  row.practice = practice;
  ended.row = std::move(row);
  ended.recording = std::move(kept);
  // The whole game in place of its record, for a program ended before it lands (another
  // program may hold the history a while). Not flushed: the record's own write was, and this
  // one costs the window no wait for the disk.
  if (ended.kept) pending_.keep(ended, false);
  handOver(std::move(ended));
}

void HistoryKeeper::add(const HistoryRow& row) {
  PendingGame game;
  game.row = row;
  if (game.row.key.isEmpty()) game.row.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
  handOver(std::move(game));
}

void HistoryKeeper::handOver(PendingGame game) {
  ++waiting_;
  QMetaObject::invokeMethod(
      worker_, [worker = worker_, game = std::move(game)]() mutable { worker->take(std::move(game)); });
}

void HistoryKeeper::look() {
  QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->look(); });
}

void HistoryKeeper::readOverview(int columns, int newest, bool withoutPractice) {
  QMetaObject::invokeMethod(worker_, [worker = worker_, columns, newest, withoutPractice] {
    worker->overview(columns, newest, withoutPractice);
  });
}

void HistoryKeeper::readPage(const HistoryPageAsk& ask) {
  QMetaObject::invokeMethod(worker_, [worker = worker_, ask] { worker->page(ask); });
}

void HistoryKeeper::exportCsv(const QString& file) {
  QMetaObject::invokeMethod(worker_, [worker = worker_, file] { worker->exportCsv(file); });
}

void HistoryKeeper::place(qint64 total) {
  QMetaObject::invokeMethod(worker_, [worker = worker_, total] { worker->place(total); });
}

void HistoryKeeper::readReplay(qint64 id) {
  QMetaObject::invokeMethod(worker_, [worker = worker_, id] { worker->replay(id); });
}

void HistoryKeeper::readRecentReplays(int count) {
  QMetaObject::invokeMethod(worker_, [worker = worker_, count] { worker->recentReplays(count); });
}

}  // namespace ayaboshi
