#include "history_keeper.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "held_file.h"
#include "user_files.h"

namespace ayaboshi {

namespace {

constexpr char kEntrySuffix[] = ".game";
constexpr std::size_t kEntryLimit = 64 * 1024;

QByteArray entryText(const HistoryRow& row) {
  QJsonObject o;
  o[QStringLiteral("key")] = row.key;
  o[QStringLiteral("ended_at")] = row.endedAt.toUTC().toString(Qt::ISODateWithMs);
  o[QStringLiteral("record_kind")] = QString(QChar::fromLatin1(row.game.recordKind));
  // As text: a JSON number would not keep every 64-bit value.
  o[QStringLiteral("record_value")] = QString::number(row.game.recordValue);
  o[QStringLiteral("record_written")] = row.recordWritten ? QJsonValue(*row.recordWritten) : QJsonValue();
  if (row.summaryKnown) {
    o[QStringLiteral("score")] = row.game.score;
    o[QStringLiteral("final_bonus")] = row.game.finalBonus;
    o[QStringLiteral("plays")] = row.game.plays;
    o[QStringLiteral("bonus_plays")] = row.game.bonusPlays;
    o[QStringLiteral("best_hand")] = rankNumber(row.game.bestHand);
  }
  if (row.judged) {
    const GameJudgement& j = *row.judged;
    o[QStringLiteral("judged")] = QJsonObject{{QStringLiteral("plays"), j.plays},
                                              {QStringLiteral("best_holds"), j.bestHolds},
                                              {QStringLiteral("points"), QString::number(j.points)},
                                              {QStringLiteral("best_expectation"), j.bestExpectation},
                                              {QStringLiteral("skill"), j.skill},
                                              {QStringLiteral("luck"), j.luck}};
  }
  return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<HistoryRow> rowOf(const QByteArray& text) {
  const QJsonDocument doc = QJsonDocument::fromJson(text);
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  HistoryRow row;
  row.key = o.value(QStringLiteral("key")).toString();
  row.endedAt = QDateTime::fromString(o.value(QStringLiteral("ended_at")).toString(), Qt::ISODateWithMs);
  const QString kind = o.value(QStringLiteral("record_kind")).toString();
  bool number = false;
  row.game.recordValue = o.value(QStringLiteral("record_value")).toString().toLongLong(&number);
  if (row.key.isEmpty() || !row.endedAt.isValid() ||
      (kind != QLatin1String("A") && kind != QLatin1String("B")) || !number) {
    return std::nullopt;
  }
  row.endedAt = row.endedAt.toUTC();
  row.game.recordKind = kind.at(0).toLatin1();
  const QJsonValue written = o.value(QStringLiteral("record_written"));
  if (written.isBool()) row.recordWritten = written.toBool();
  row.summaryKnown = o.contains(QStringLiteral("score"));
  if (row.summaryKnown) {
    row.game.score = o.value(QStringLiteral("score")).toInt();
    row.game.finalBonus = o.value(QStringLiteral("final_bonus")).toInt();
    row.game.plays = o.value(QStringLiteral("plays")).toInt();
    row.game.bonusPlays = o.value(QStringLiteral("bonus_plays")).toInt();
    row.game.bestHand = static_cast<HandRank>(o.value(QStringLiteral("best_hand")).toInt());
  }
  if (const QJsonValue judged = o.value(QStringLiteral("judged")); judged.isObject()) {
    const QJsonObject j = judged.toObject();
    GameJudgement& g = row.judged.emplace();
    g.plays = j.value(QStringLiteral("plays")).toInt();
    g.bestHolds = j.value(QStringLiteral("best_holds")).toInt();
    g.points = j.value(QStringLiteral("points")).toString().toLongLong();
    g.bestExpectation = j.value(QStringLiteral("best_expectation")).toDouble();
    g.skill = j.value(QStringLiteral("skill")).toDouble();
    g.luck = j.value(QStringLiteral("luck")).toDouble();
  }
  return row;
}

// Writes a game's file in the pending folder, in place of its earlier version, and holds it;
// false when it could not be written.
bool writeEntry(storage::Folder& folder, const QByteArray& pendingPath, const HistoryRow& row,
                const QByteArray& name, std::shared_ptr<storage::HeldFile>& held) {
  if (!folder.valid() || folder.removed()) {
    if (storage::makeFolders(pendingPath.toStdString()) == 0)
      folder = storage::Folder::open(pendingPath.toStdString());
  }
  int fd = -1;
  const QByteArray text = entryText(row);
  const WriteError error = storage::replaceFileAtomically(
      folder, name.toStdString(), std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
      {.keepLocked = &fd});
  if (error != WriteError::None) return false;
  held = std::make_shared<storage::HeldFile>(fd);  // and the previous version's goes
  return true;
}

QByteArray entryName(const HistoryRow& row) {
  // Named by when the game ended first, so that the names sort in the games' order.
  return QByteArray::number(row.endedAt.toMSecsSinceEpoch()).rightJustified(15, '0') + '-' +
         row.key.toLatin1() + kEntrySuffix;
}

}  // namespace

// ---- the worker: the history's own thread ----

namespace detail {

struct PendingGame {
  HistoryRow row;
  QByteArray name;  // in the pending folder; empty when it could not be kept there
  // Held until the game has landed: its file is this program's to land, no one else's.
  std::shared_ptr<storage::HeldFile> held;
};

class HistoryWorker : public QObject {
 public:
  HistoryWorker(QByteArray path, QByteArray pendingPath, HistoryKeeperOptions options, HistoryKeeper* keeper)
      : path_(std::move(path)),
        pendingPath_(std::move(pendingPath)),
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

  void read() {
    save();
    HistoryRead result;
    result.rows = history().read();
    answer(result, !result.rows, &HistoryKeeper::rowsRead);
    checkWhenIdle();
  }

  void overview(int columns, int pageSize) {
    save();
    HistoryRead result;
    result.overview = history().overview(pageSize);
    answer(result, !result.overview, &HistoryKeeper::overviewRead);
    // The pictures after the figures and the table: those show while these are worked out.
    if (result.overview) {
      const std::optional<HistoryCharts> charts = history().charts(columns);
      afterUse(!charts);
      if (charts)
        QMetaObject::invokeMethod(keeper_, [keeper = keeper_, c = *charts] { emit keeper->chartsRead(c); });
    }
    checkWhenIdle();
  }

  void page(const HistoryCursor& after, int count) {
    const std::optional<HistoryPage> page = history().page(after, count);
    afterUse(!page);
    QMetaObject::invokeMethod(keeper_,
                              [keeper = keeper_, after, page] { emit keeper->pageRead(after, page); });
    checkWhenIdle();
  }

  void median() {
    const std::optional<double> median = history().median();
    afterUse(!median);
    if (median)
      QMetaObject::invokeMethod(keeper_, [keeper = keeper_, m = *median] { emit keeper->medianRead(m); });
  }

  void exportCsv(const QString& file) {
    save();
    const bool ok = history().exportCsv(file);
    const QString problem = ok ? QString() : history().problem();
    afterUse(false);  // the export's own box says why
    QMetaObject::invokeMethod(
        keeper_, [keeper = keeper_, file, ok, problem] { emit keeper->exported(file, ok, problem); });
  }

  void place(qint64 total);

  // The last save before the program goes: what cannot land now stays in the pending folder.
  void stop() {
    save();
    retry_->stop();
    queue_.clear();
    history_.reset();
  }

 private:
  void answer(HistoryRead& result, bool failed, void (HistoryKeeper::*signal)(const HistoryRead&)) {
    result.problem = history().problem();
    result.busy = history().busy();
    result.waiting = static_cast<int>(queue_.size());
    afterUse(failed);
    QMetaObject::invokeMethod(keeper_, [keeper = keeper_, result, signal] { emit(keeper->*signal)(result); });
  }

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
      PendingGame& game = queue_.front();
      if (!land(game.row)) return false;
      if (game.held) game.held->removeIfStillAt((pendingPath_ + '/' + game.name).toStdString());
      queue_.pop_front();
      ++landed;
    }
    return true;
  }

  // Adds a game; one that was not in the file yet is told of with its place there.
  bool land(HistoryRow row) {
    if (!history().add(row, &row.id)) return false;
    if (row.id != 0)
      QMetaObject::invokeMethod(keeper_, [keeper = keeper_, row] { emit keeper->landed(row); });
    return true;
  }

  // Games other programs left here when they ended.
  bool saveOrphans(int& landed) {
    for (const std::string& name : storage::namesEndingWith(pendingPath_.toStdString(), kEntrySuffix)) {
      const std::string file = pendingPath_.toStdString() + '/' + name;
      // Held: its program is alive and lands it itself. Replaced meanwhile: the next look sees it.
      const storage::HeldFile held = storage::HeldFile::takeUnheld(file);
      if (!held.valid()) continue;
      const auto text = held.readAll(kEntryLimit);
      const auto row = text ? rowOf(QByteArray::fromStdString(*text)) : std::nullopt;
      if (!row) {
        // Not a game this program can read: set aside, so that it is not tried forever.
        std::rename(file.c_str(), (file + ".damaged").c_str());
        tell(QStringLiteral("保存待ちの成績 %1 が読めないため、%1.damaged に移しました。")
                 .arg(QFile::decodeName(QByteArray::fromStdString(file))));
        continue;
      }
      if (!land(*row)) return false;
      held.removeIfStillAt(file);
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
  QByteArray pendingPath_;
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

struct HistoryKeeper::Coming {
  HistoryRow row;
  QByteArray name;
  std::shared_ptr<storage::HeldFile> held;
};

HistoryKeeper::HistoryKeeper(QByteArray folder, HistoryKeeperOptions options)
    : folder_(std::move(folder)),
      pendingPath_(folder_ + '/' + kPendingFolder),
      worker_(new detail::HistoryWorker(folder_ + '/' + History::kFileName, pendingPath_, options, this)) {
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

void HistoryKeeper::keep(Coming& game) {
  if (writeEntry(pending_, pendingPath_, game.row, game.name, game.held)) return;
  if (!toldUnkept_) {
    toldUnkept_ = true;
    emit problem(
        QStringLiteral("%1 に保存待ちの成績を書けません。成績のファイルに記録される前にゲームを閉じると、"
                       "そのゲームは成績に残りません。")
            .arg(QFile::decodeName(pendingPath_)));
  }
}

void HistoryKeeper::recordComing(char kind, int64_t value) {
  coming_ = std::make_unique<Coming>();
  coming_->row.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
  coming_->row.endedAt = QDateTime::currentDateTimeUtc();
  coming_->row.game.recordKind = kind;
  coming_->row.game.recordValue = value;
  coming_->row.summaryKnown = false;
  coming_->name = entryName(coming_->row);
  keep(*coming_);
}

void HistoryKeeper::recordWritten(bool written) {
  if (!coming_) return;
  coming_->row.recordWritten = written;
  keep(*coming_);
}

void HistoryKeeper::gameEnded(const GameSummary& game, std::optional<GameJudgement> judged) {
  if (!coming_) recordComing(game.recordKind, game.recordValue);
  Coming ended = std::move(*coming_);
  coming_.reset();
  ended.row.game = game;
  ended.row.summaryKnown = true;
  ended.row.judged = judged;
  keep(ended);
  handOver(std::move(ended));
}

void HistoryKeeper::add(const HistoryRow& row) {
  Coming game;
  game.row = row;
  if (game.row.key.isEmpty()) game.row.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
  game.name = entryName(game.row);
  keep(game);
  handOver(std::move(game));
}

void HistoryKeeper::handOver(Coming game) {
  ++waiting_;
  detail::PendingGame pending{std::move(game.row), game.held ? std::move(game.name) : QByteArray(),
                              std::move(game.held)};
  QMetaObject::invokeMethod(worker_,
                            [worker = worker_, pending]() mutable { worker->take(std::move(pending)); });
}

void HistoryKeeper::read() {
  QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->read(); });
}

void HistoryKeeper::readOverview(int columns, int pageSize) {
  QMetaObject::invokeMethod(worker_,
                            [worker = worker_, columns, pageSize] { worker->overview(columns, pageSize); });
}

void HistoryKeeper::readPage(const HistoryCursor& after, int count) {
  QMetaObject::invokeMethod(worker_, [worker = worker_, after, count] { worker->page(after, count); });
}

void HistoryKeeper::readMedian() {
  QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->median(); });
}

void HistoryKeeper::exportCsv(const QString& file) {
  QMetaObject::invokeMethod(worker_, [worker = worker_, file] { worker->exportCsv(file); });
}

// ---- a game's place among the kept ones ----

void detail::HistoryWorker::place(qint64 total) {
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

void HistoryKeeper::place(qint64 total) {
  QMetaObject::invokeMethod(worker_, [worker = worker_, total] { worker->place(total); });
}

}  // namespace ayaboshi
