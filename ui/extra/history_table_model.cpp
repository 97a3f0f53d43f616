#include "history_table_model.h"

#include "texts.h"

namespace ayaboshi::ui {

HistoryTableModel::HistoryTableModel(HistoryKeeper& history, QObject* parent)
    : QAbstractTableModel(parent), history_(history) {
  connect(&history_, &HistoryKeeper::pageRead, this, &HistoryTableModel::pageRead);
}

void HistoryTableModel::reset(const HistoryPage& newest) {
  beginResetModel();
  rows_ = newest.rows;
  next_ = newest.next;
  end_ = newest.end;
  asked_ = false;
  endResetModel();
}

void HistoryTableModel::prepend(const HistoryRow& row) {
  beginInsertRows({}, 0, 0);
  rows_.prepend(row);
  endInsertRows();
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const QStringList kHeaders{QStringLiteral("終了"),   QStringLiteral("記録"),
                                    QStringLiteral("得点"),   QStringLiteral("最終ボーナス"),
                                    QStringLiteral("合計"),   QStringLiteral("回数（ボーナス）"),
                                    QStringLiteral("腕"),     QStringLiteral("運"),
                                    QStringLiteral("正解率"), QStringLiteral("最高の役")};
  return kHeaders.value(section);
}

QString HistoryTableModel::widest(Column column) {
  // The widest the game writes there: totals of 32 bits with their sign, 腕 and 運 of a long
  // game. A wider number from a file changed elsewhere is cut short, and whole in its tooltip.
  switch (column) {
    case Ended: return QStringLiteral("2026-12-31 23:59");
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

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  if (role == Qt::TextAlignmentRole) {
    const bool text = index.column() == Ended || index.column() == BestHand;
    return QVariant::fromValue(Qt::Alignment(text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
  }
  // Whatever a column cuts short, its tooltip says whole.
  if (role == Qt::ToolTipRole) return data(index, Qt::DisplayRole);
  if (role != Qt::DisplayRole) return {};
  const HistoryRow& r = rows_[index.row()];
  switch (index.column()) {
    case Ended: return r.endedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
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

bool HistoryTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !end_; }

void HistoryTableModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || end_ || asked_) return;
  asked_ = true;
  history_.readPage(next_, kPage);
}

void HistoryTableModel::pageRead(const HistoryCursor& after, const std::optional<HistoryPage>& page) {
  // A page of an earlier reset, or asked for by another window's model, is not this one's.
  if (!asked_ || after.endedAt != next_.endedAt || after.id != next_.id) return;
  asked_ = false;
  if (!page) return;  // the next scroll asks again
  next_ = page->next;
  end_ = page->end;
  if (page->rows.isEmpty()) return;
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(page->rows.size()) - 1);
  rows_ += page->rows;
  endInsertRows();
}

}  // namespace ayaboshi::ui
