#include "history_table_model.h"

#include <algorithm>
#include <array>
#include <limits>

#include "texts.h"

namespace ayaboshi::ui {

namespace {

// What each column orders the games by.
constexpr std::array<HistoryOrder, GameTableModel::kColumns> kOrderOf{
    HistoryOrder::Ended,    HistoryOrder::Record,  HistoryOrder::Score, HistoryOrder::FinalBonus,
    HistoryOrder::Total,    HistoryOrder::Plays,   HistoryOrder::Skill, HistoryOrder::Luck,
    HistoryOrder::Accuracy, HistoryOrder::BestHand};

// How many pages may wait to be asked for: those of the last places the view has shown.
constexpr std::size_t kWanted = 4;

// Marks of every table's asks, never the same twice in a run.
quint64 nextMark() {
  static quint64 mark = 0;
  return ++mark;
}

}  // namespace

// ---- a game's columns ----

int GameTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant GameTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // A first click on a column puts its highest first: the best, the latest, the luckiest.
  if (role == Qt::InitialSortOrderRole) return static_cast<int>(Qt::DescendingOrder);
  if (role != Qt::DisplayRole) return {};
  static const QStringList kHeaders{QStringLiteral("終了"),   QStringLiteral("記録"),
                                    QStringLiteral("得点"),   QStringLiteral("最終ボーナス"),
                                    QStringLiteral("合計"),   QStringLiteral("回数（ボーナス）"),
                                    QStringLiteral("腕"),     QStringLiteral("運"),
                                    QStringLiteral("正解率"), QStringLiteral("最高の役")};
  return kHeaders.value(section);
}

QString GameTableModel::widest(Column column) {
  // The widest the game writes there: totals of 32 bits with their sign, 腕 and 運 of a long
  // game. A wider number from a file changed elsewhere is cut short, and whole in its tooltip.
  switch (column) {
    case Ended: return QStringLiteral("2026-12-31 23:59 練習");
    case Record: return QStringLiteral("A ") + number(std::numeric_limits<int32_t>::max());
    case Score:
    case Total: return number(std::numeric_limits<int32_t>::min());
    case FinalBonus: return number(999999999);
    case Plays: return QStringLiteral("9999（999）");
    case Skill:
    case Luck: return signedPoints(-9999999999.9);
    case Accuracy: return QStringLiteral("100%");
    case BestHand:
    case kColumns: break;
  }
  return {};
}

QVariant GameTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::TextAlignmentRole) {
    const bool text = index.column() == Ended || index.column() == BestHand;
    return QVariant::fromValue(Qt::Alignment(text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
  }
  // Whatever a column cuts short, its tooltip says whole.
  if (role == Qt::ToolTipRole) return data(index, Qt::DisplayRole);
  if (role != Qt::DisplayRole) return {};
  const HistoryRow* game = this->game(index.row());
  if (game == nullptr) return {};  // on its way
  const HistoryRow& r = *game;
  switch (index.column()) {
    case Ended:
      return r.endedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
             (r.practice == true ? QStringLiteral(" 練習") : QString());
    case Record:
      return recordLine(r) +
             (r.recordWritten == false ? QStringLiteral("（kekka.txt に書けず）") : QString());
    case Score: return number(r.score);
    case FinalBonus: return number(r.finalBonus);
    case Total: return number(r.total());
    case Plays:
      return r.plays && r.bonusPlays ? QStringLiteral("%1（%2）").arg(number(*r.plays), number(*r.bonusPlays))
                                     : kUnknown;
    case BestHand: return r.bestHand ? handName(*r.bestHand) : kUnknown;
    case Skill: return skillText(r);
    case Luck: return luckText(r);
    case Accuracy: return accuracyText(r);
    default: return {};
  }
}

// ---- the best games ----

void BestGamesModel::setGames(const QVector<HistoryRow>& games) {
  beginResetModel();
  games_ = games;
  endResetModel();
}

int BestGamesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(games_.size());
}

const HistoryRow* BestGamesModel::game(int row) const { return &games_[row]; }

// ---- every game, a page at a time ----

HistoryTableModel::HistoryTableModel(HistoryKeeper& history, QObject* parent)
    : GameTableModel(parent), history_(history), mark_(nextMark()) {
  connect(&history_, &HistoryKeeper::pageRead, this, &HistoryTableModel::pageRead);
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : games_; }

void HistoryTableModel::reset(int games, const QVector<HistoryRow>& newest) {
  beginResetModel();
  games_ = std::max(0, games);
  forgetAsks();
  for (Page& page : held_) page.current = false;
  // The overview's newest games are the first page of the newest-first order.
  if (sort_ == HistorySort{HistoryOrder::Ended, true, sort_.withoutPractice} &&
      newest.size() == std::min(games_, kPage))
    hold(0, newest);
  endResetModel();
}

void HistoryTableModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumns) return;
  const HistorySort sort{kOrderOf[static_cast<std::size_t>(column)], order == Qt::DescendingOrder,
                         sort_.withoutPractice};
  if (sort == sort_) return;
  beginResetModel();
  sort_ = sort;
  held_.clear();  // the games of each place are others now
  forgetAsks();
  endResetModel();
}

void HistoryTableModel::setWithoutPractice(bool without) {
  if (sort_.withoutPractice == without) return;
  beginResetModel();
  sort_.withoutPractice = without;
  held_.clear();
  forgetAsks();
  endResetModel();
}

void HistoryTableModel::forgetAsks() {
  mark_ = nextMark();
  wanted_.clear();
  underway_ = -1;
  outOfDate_ = false;
}

const HistoryRow* HistoryTableModel::game(int row) const {
  const int number = row / kPage;
  const auto page =
      std::find_if(held_.begin(), held_.end(), [&](const Page& p) { return p.number == number; });
  if (page == held_.end()) {
    want(number);
    return nullptr;
  }
  std::rotate(held_.begin(), page, page + 1);
  const Page& used = held_.front();
  if (!used.current) want(number);
  const int at = row - number * kPage;
  return at < used.rows.size() ? &used.rows[at] : nullptr;
}

void HistoryTableModel::want(int page) const {
  if (page == underway_ || outOfDate_) return;
  const auto known = std::find(wanted_.begin(), wanted_.end(), page);
  if (known != wanted_.end()) wanted_.erase(known);
  wanted_.push_back(page);
  // Pages the view has since left are dropped: it asks again if it comes back.
  if (wanted_.size() > kWanted) wanted_.pop_front();
  askNext();
}

void HistoryTableModel::askNext() const {
  if (underway_ >= 0 || wanted_.empty() || outOfDate_) return;
  underway_ = wanted_.back();
  wanted_.pop_back();
  history_.readPage({sort_, underway_ * kPage, kPage, mark_});
}

void HistoryTableModel::hold(int number, const QVector<HistoryRow>& rows) {
  const auto old =
      std::find_if(held_.begin(), held_.end(), [&](const Page& p) { return p.number == number; });
  if (old != held_.end()) held_.erase(old);
  held_.insert(held_.begin(), Page{number, rows, true});
  if (held_.size() > static_cast<std::size_t>(kHeldPages)) held_.pop_back();
}

void HistoryTableModel::pageRead(const HistoryPageAsk& ask, const std::optional<HistoryPage>& page) {
  // Asked before the last reset, or by another table.
  if (ask.mark != mark_ || underway_ < 0 || ask.first != underway_ * kPage) return;
  const int number = underway_;
  underway_ = -1;
  if (page && page->games != games_) {
    // Its rows would stand in places of another count: none is shown until the figures come.
    outOfDate_ = true;
    wanted_.clear();
    emit outOfDate();
    return;
  }
  if (page) {
    hold(number, page->rows);
    const int first = number * kPage;
    const int last = std::min(games_, first + kPage) - 1;
    if (last >= first) emit dataChanged(index(first, 0), index(last, kColumns - 1));
  }
  // A page that could not be read is asked again when the view next shows it.
  askNext();
}

}  // namespace ayaboshi::ui
