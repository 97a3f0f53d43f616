#include "stats_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "widget_factory.h"

namespace ayaboshi::ui {

namespace {

const QString kNone = QStringLiteral("—");

// Rich text of a plain text that wraps to the label's width: lines kept, and a long path
// allowed to break after each folder.
QString wrapped(const QString& plain) {
  return plain.toHtmlEscaped()
      .replace(QLatin1Char('\n'), QStringLiteral("<br>"))
      .replace(QLatin1Char('/'), QStringLiteral("/&#8203;"));
}

// A label that wraps its text to the window's width and never widens the window.
QLabel* wrappingLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setMinimumWidth(1);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

}  // namespace

QString recordText(const HistoryRow& row) {
  const QString record =
      QStringLiteral("%1 %2").arg(QChar::fromLatin1(row.game.recordKind)).arg(number(row.game.recordValue));
  if (!row.recordWritten) return QStringLiteral("記録 %1").arg(record);
  return *row.recordWritten ? QStringLiteral("kekka.txt の記録 %1").arg(record)
                            : QStringLiteral("記録 %1 は kekka.txt に書き込めませんでした").arg(record);
}

QString skillText(const HistoryRow& row) { return row.judged ? signedPoints(row.judged->skill) : kNone; }

QString luckText(const HistoryRow& row) { return row.judged ? signedPoints(row.judged->luck) : kNone; }

QString accuracyText(const HistoryRow& row) {
  return row.judged ? accuracyPercent(row.judged->accuracy()) : kNone;
}

// ---- the table ----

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
                                    QStringLiteral("得点"),   QStringLiteral("ファイナルボーナス"),
                                    QStringLiteral("合計"),   QStringLiteral("回数（ボーナス）"),
                                    QStringLiteral("腕"),     QStringLiteral("運"),
                                    QStringLiteral("正解率"), QStringLiteral("最高の役")};
  return kHeaders.value(section);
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
  const bool known = r.summaryKnown;
  switch (index.column()) {
    case Ended: return r.endedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case Record: {
      QString record =
          QStringLiteral("%1 %2").arg(QChar::fromLatin1(r.game.recordKind)).arg(r.game.recordValue);
      if (r.recordWritten == false) record += QStringLiteral("（kekka.txt に書けず）");
      return record;
    }
    case Score: return known ? number(r.game.score) : kNone;
    case FinalBonus: return known ? number(r.game.finalBonus) : kNone;
    case Total: return known ? number(r.total()) : kNone;
    case Plays: return known ? QStringLiteral("%1（%2）").arg(r.game.plays).arg(r.game.bonusPlays) : kNone;
    case BestHand: return known ? handName(r.game.bestHand) : kNone;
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

// ---- the pictures ----

namespace {

const QColor kAccent(0x2a, 0x6f, 0xbf);
const QColor kLuck(0xc0, 0x62, 0x10);
const QColor kAccuracy(0x2f, 0x8a, 0x3e);

// The lowest and highest of some values in a pixel column; their count.
struct PixelSpan {
  double low = 0.0;
  double high = 0.0;
  double sum = 0.0;  // of `weight`ed shares, for the accuracy
  double weight = 0.0;
  int count = 0;
};

// The history's columns put into at most `pixels` pixel columns: a pixel column of many holds
// the lowest and highest of them.
template <typename Of>
QVector<PixelSpan> spans(const QVector<HistoryColumn>& columns, int pixels, Of of) {
  const int n = static_cast<int>(columns.size());
  const int out = std::max(1, std::min(n, pixels));
  QVector<PixelSpan> result(out);
  for (int i = 0; i < n; ++i) {
    PixelSpan& s = result[static_cast<qsizetype>(qint64{i} * out / n)];
    const std::optional<PixelSpan> v = of(columns[i]);
    if (!v) continue;
    s.low = s.count == 0 ? v->low : std::min(s.low, v->low);
    s.high = s.count == 0 ? v->high : std::max(s.high, v->high);
    s.sum += v->sum;
    s.weight += v->weight;
    s.count += v->count;
  }
  return result;
}

// Draws each span as a range (a dot where it is one value) at its place across `area`, the
// dots joined while there are few.
void drawSpans(QPainter& p, const QVector<PixelSpan>& spans, const QRectF& area, const QColor& colour,
               const std::function<double(double)>& y) {
  const int n = static_cast<int>(spans.size());
  const auto x = [&](int i) {
    return n == 1 ? area.center().x() : area.left() + area.width() * i / (n - 1.0);
  };
  const bool few = n <= 120;
  QPainterPath path;
  bool started = false;
  for (int i = 0; i < n; ++i) {
    if (spans[i].count == 0) continue;
    const QPointF mid(x(i), y((spans[i].low + spans[i].high) / 2));
    if (!started)
      path.moveTo(mid);
    else
      path.lineTo(mid);
    started = true;
  }
  if (few) {
    QPen line(colour, 1.5);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  QPen range(colour, 1.0);
  range.setCosmetic(true);
  p.setPen(range);
  p.setBrush(colour);
  for (int i = 0; i < n; ++i) {
    if (spans[i].count == 0) continue;
    const double top = y(spans[i].high);
    const double bottom = y(spans[i].low);
    if (few && bottom - top < 1.0) {
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(x(i), top), 2.5, 2.5);
      p.setPen(range);
    } else {
      p.drawLine(QPointF(x(i), top), QPointF(x(i), std::max(bottom, top + 1.0)));
    }
  }
}

}  // namespace

ScoreChart::ScoreChart(QWidget* parent) : QWidget(parent) {
  setMinimumSize(600, 200);
  setAccessibleName(QStringLiteral("得点の推移、運と正解率の推移、得点の分布"));
}

int ScoreChart::columnsWanted() const {
  // A third of the width, less the axes' labels: at most one column per pixel.
  return std::max(64, std::max(width(), sizeHint().width()) / 3 - 60);
}

void ScoreChart::setCharts(const HistoryCharts& charts) {
  charts_ = charts;
  wanted_ = columnsWanted();
  update();
}

bool ScoreChart::add(const HistoryRow& row) {
  HistoryCharts& c = charts_;
  const bool known = row.summaryKnown;
  // Outside the bands (or the first known score), the distribution must be drawn anew.
  if (known && (c.known == 0 || row.total() < c.bandLow() || row.total() > c.bandHigh())) return false;
  HistoryColumn game;
  if (known) {
    game.known = 1;
    game.lowest = game.highest = row.total();
    ++c.bands.at(static_cast<std::size_t>(bandOf(row.total(), c.bandLow(), c.bandWidth())));
    c.lowest = std::min(c.lowest, row.total());
    c.best = std::max(c.best, row.total());
    ++c.known;
  }
  if (row.judged) {
    game.judged = 1;
    game.luckLowest = game.luckHighest = row.judged->luck;
    game.plays = row.judged->plays;
    game.bestHolds = row.judged->bestHolds;
  }
  ++c.games;
  if (c.columns.size() < std::max(wanted_, 1)) {
    c.columns.push_back(game);
  } else {
    // Every column holds many games already: the newest column takes one more.
    c.columns.back().add(game);
  }
  update();
  return true;
}

void ScoreChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().base());
  const QFontMetricsF fm(font());
  const QColor text = palette().text().color();
  const double gap = 12.0;
  const double panel = (width() - gap) / 3.0;
  const double top = gap + fm.height() + 8.0;
  const double bottom = height() - gap - fm.height() - 4.0;
  const double pad = 6.0;

  // The score axis: its labels' own widths make its room, whatever their digits.
  const qint64 lo = charts_.bandLow();
  const qint64 hi = charts_.bandHigh();
  const QString hiLabel = number(hi);
  const QString loLabel = number(lo);
  const double scoreRoom = std::max(fm.horizontalAdvance(hiLabel), fm.horizontalAdvance(loLabel)) + pad;
  const QRectF scores(gap + scoreRoom, top, std::max(10.0, panel - gap - scoreRoom), bottom - top);

  // 運 on the left of its panel, the accuracy on the right.
  double luckLo = 0.0;
  double luckHi = 0.0;
  int judged = 0;
  for (const HistoryColumn& c : charts_.columns) {
    if (c.judged == 0) continue;
    luckLo = judged == 0 ? std::min(0.0, c.luckLowest) : std::min(luckLo, c.luckLowest);
    luckHi = judged == 0 ? std::max(0.0, c.luckHighest) : std::max(luckHi, c.luckHighest);
    judged += c.judged;
  }
  if (luckHi - luckLo < 1.0) {
    luckLo -= 1.0;
    luckHi += 1.0;
  }
  const QString luckHiLabel = signedPoints(luckHi);
  const QString luckLoLabel = signedPoints(luckLo);
  const QString fullLabel = QStringLiteral("100%");
  const double luckRoom =
      std::max(fm.horizontalAdvance(luckHiLabel), fm.horizontalAdvance(luckLoLabel)) + pad;
  const double accuracyRoom = fm.horizontalAdvance(fullLabel) + pad;
  const QRectF luck(panel + gap + luckRoom, top, std::max(10.0, panel - gap - luckRoom - accuracyRoom),
                    bottom - top);
  const QRectF spread(2 * panel + gap, top, panel - 2 * gap, bottom - top);

  p.setPen(text);
  p.drawText(QPointF(scores.left(), gap + fm.ascent()), QStringLiteral("得点の推移"));
  p.drawText(QPointF(luck.left(), gap + fm.ascent()), QStringLiteral("運と正解率の推移"));
  p.drawText(QPointF(spread.left(), gap + fm.ascent()), QStringLiteral("得点の分布"));
  QPen axis(text, 1);
  axis.setCosmetic(true);
  p.setPen(axis);
  for (const QRectF& r : {scores, luck, spread}) {
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topLeft());
  }
  p.drawLine(luck.bottomRight(), luck.topRight());
  if (charts_.known == 0) {
    p.drawText(scores, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("まだ記録がありません"));
  } else {
    const auto label = [&](double y, const QString& s, double room, double right, Qt::Alignment align) {
      p.drawText(QRectF(right - room, y - fm.height() / 2, room - pad / 2, fm.height()),
                 align | Qt::AlignVCenter, s);
    };
    p.setPen(text);
    label(scores.top(), hiLabel, scoreRoom, scores.left(), Qt::AlignRight);
    label(scores.bottom(), loLabel, scoreRoom, scores.left(), Qt::AlignRight);
    p.drawText(QRectF(scores.left(), scores.bottom() + 2, scores.width(), fm.height()), Qt::AlignRight,
               QStringLiteral("%1 ゲーム").arg(number(charts_.games)));
    const auto y = [&](double v) { return scores.bottom() - scores.height() * (v - lo) / double(hi - lo); };
    drawSpans(p,
              spans(charts_.columns, static_cast<int>(scores.width()),
                    [](const HistoryColumn& c) -> std::optional<PixelSpan> {
                      if (c.known == 0) return std::nullopt;
                      return PixelSpan{double(c.lowest), double(c.highest), 0, 0, c.known};
                    }),
              scores, kAccent, y);

    // Distribution: games per band of equal width between the lowest and the highest score.
    const auto& bands = charts_.bands;
    const int most = *std::max_element(bands.begin(), bands.end());
    const double barWidth = spread.width() / bands.size();
    p.setBrush(kAccent.lighter(130));
    p.setPen(QPen(kAccent, 1));
    for (std::size_t b = 0; b < bands.size(); ++b) {
      const double h = spread.height() * bands[b] / std::max(1, most);
      p.drawRect(QRectF(spread.left() + b * barWidth + 1, spread.bottom() - h, barWidth - 2, h));
    }
    p.setPen(text);
    p.drawText(QRectF(spread.left(), spread.bottom() + 2, spread.width(), fm.height()), Qt::AlignLeft,
               loLabel);
    p.drawText(QRectF(spread.left(), spread.bottom() + 2, spread.width(), fm.height()), Qt::AlignRight,
               hiLabel);
    p.drawText(QRectF(spread.left(), spread.top() - fm.height() - 2, spread.width(), fm.height()),
               Qt::AlignRight, QStringLiteral("最も多い帯 %1 ゲーム").arg(number(most)));
  }
  p.setPen(text);
  if (judged == 0) {
    p.drawText(luck.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("腕と運はこれから遊ぶゲームに記録されます"));
    return;
  }
  p.drawText(QRectF(luck.left() - luckRoom, luck.top() - fm.height() / 2, luckRoom - pad / 2, fm.height()),
             Qt::AlignRight | Qt::AlignVCenter, luckHiLabel);
  p.drawText(QRectF(luck.left() - luckRoom, luck.bottom() - fm.height() / 2, luckRoom - pad / 2, fm.height()),
             Qt::AlignRight | Qt::AlignVCenter, luckLoLabel);
  p.setPen(kAccuracy);
  p.drawText(QRectF(luck.right() + pad / 2, luck.top() - fm.height() / 2, accuracyRoom, fm.height()),
             Qt::AlignLeft | Qt::AlignVCenter, fullLabel);
  p.drawText(QRectF(luck.right() + pad / 2, luck.bottom() - fm.height() / 2, accuracyRoom, fm.height()),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("0%"));
  const auto luckY = [&](double v) {
    return luck.bottom() - luck.height() * (v - luckLo) / (luckHi - luckLo);
  };
  QPen zero(text, 1, Qt::DotLine);
  zero.setCosmetic(true);
  p.setPen(zero);
  p.drawLine(QPointF(luck.left(), luckY(0)), QPointF(luck.right(), luckY(0)));
  drawSpans(p,
            spans(charts_.columns, static_cast<int>(luck.width()),
                  [](const HistoryColumn& c) -> std::optional<PixelSpan> {
                    if (c.judged == 0) return std::nullopt;
                    return PixelSpan{c.luckLowest, c.luckHighest, 0, 0, c.judged};
                  }),
            luck, kLuck, luckY);
  // The accuracy: the share of best holds among the plays of each pixel column's games.
  const QVector<PixelSpan> accuracy =
      spans(charts_.columns, static_cast<int>(luck.width()),
            [](const HistoryColumn& c) -> std::optional<PixelSpan> {
              if (c.judged == 0 || c.plays == 0) return std::nullopt;
              const double share = double(c.bestHolds) / double(c.plays);
              return PixelSpan{share, share, double(c.bestHolds), double(c.plays), c.judged};
            });
  QVector<PixelSpan> shares = accuracy;
  for (PixelSpan& s : shares) {
    if (s.weight > 0) s.low = s.high = s.sum / s.weight;
  }
  drawSpans(p, shares, luck, kAccuracy, [&](double v) { return luck.bottom() - luck.height() * v; });
  p.setPen(kLuck);
  p.drawText(QRectF(luck.left(), luck.bottom() + 2, luck.width(), fm.height()), Qt::AlignLeft,
             QStringLiteral("運"));
  p.setPen(kAccuracy);
  p.drawText(QRectF(luck.left(), luck.bottom() + 2, luck.width(), fm.height()), Qt::AlignRight,
             QStringLiteral("正解率"));
}

// ---- the window ----

StatsWindow::StatsWindow(HistoryKeeper& history, QWidget* owner)
    : QWidget(owner, Qt::Window),
      history_(history),
      lastGame_(wrappingLabel(this, QStringLiteral("lastGame"))),
      summary_(wrappingLabel(this, QStringLiteral("summary"))),
      note_(wrappingLabel(this, QStringLiteral("historyNote"))),
      chart_(new ScoreChart(this)),
      table_(new QTableView(this)),
      model_(new HistoryTableModel(history, this)),
      exportNote_(wrappingLabel(this, QStringLiteral("exportNote"))) {
  setObjectName(QStringLiteral("statsWindow"));
  setWindowTitle(QStringLiteral("成績 — ") + toQString(kAppTitle));
  note_->hide();
  table_->setModel(model_);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideMiddle);  // a record not written keeps both its ends
  table_->horizontalHeader()->setStretchLastSection(true);
  sizeColumns();
  auto* exportButton = new QPushButton(QStringLiteral("CSV に書き出す…"), this);
  exportButton->setObjectName(QStringLiteral("exportCsv"));
  connect(exportButton, &QPushButton::clicked, this, &StatsWindow::exportCsv);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lastGame_);
  layout->addWidget(summary_);
  layout->addWidget(note_);
  layout->addWidget(chart_, 1);
  layout->addWidget(table_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(exportNote_, 1);
  buttons->addWidget(exportButton);
  layout->addLayout(buttons);
  resize(1120, 720);  // the table whole, with room for the longest hand names
  connect(&history_, &HistoryKeeper::overviewRead, this, &StatsWindow::showOverview);
  connect(&history_, &HistoryKeeper::chartsRead, this, [this](const HistoryCharts& charts) {
    // Games that landed since the figures came were left to this read, which has them.
    chartsUnderway_ = std::max(0, chartsUnderway_ - 1);
    if (chartsUnderway_ == 0) chart_->setCharts(charts);
  });
  connect(&history_, &HistoryKeeper::landed, this, &StatsWindow::gameLanded);
  connect(&history_, &HistoryKeeper::saved, this, [this] {
    waiting_ = history_.waiting();  // fewer games waiting
    if (shownOnce_) showTotals();
  });
  connect(&history_, &HistoryKeeper::medianRead, this, [this](double median) {
    totals_.median = median;
    showTotals();
  });
  connect(&history_, &HistoryKeeper::exported, this,
          [this](const QString& file, bool ok, const QString& why) {
            if (ok) {
              exportNote_->setText(wrapped(QStringLiteral("CSV を書き出しました：%1").arg(file)));
              return;
            }
            exportNote_->clear();
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("%1 に書き出せませんでした。\n%2").arg(file, why));
          });
  refresh();
}

void StatsWindow::sizeColumns() {
  // Wide enough for the widest a game can write there (a sum of 32-bit scores, ten digits
  // with a sign; 腕 and 運 of a long game as wide), fixed once: rows fetched or added later
  // never change them, and the best hand, last, takes the rest of the width.
  static const std::array<QString, HistoryTableModel::kColumns - 1> kWidest{
      QStringLiteral("2026-12-31 23:59"), QStringLiteral("A 2147483647"),   QStringLiteral("-2,147,483,648"),
      QStringLiteral("999,999,999"),      QStringLiteral("-4,294,967,296"), QStringLiteral("9999（999）"),
      signedPoints(-9999999999.9),        signedPoints(9999999999.9),       QStringLiteral("100%")};
  const QFontMetrics body(table_->font());
  const QFontMetrics head(table_->horizontalHeader()->font());
  const int padding = body.horizontalAdvance(QLatin1Char('0')) * 3 / 2;
  for (int c = 0; c < static_cast<int>(kWidest.size()); ++c) {
    const QString header = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    table_->setColumnWidth(c, std::max(body.horizontalAdvance(kWidest[static_cast<std::size_t>(c)]),
                                       head.horizontalAdvance(header)) +
                                  padding);
  }
}

void StatsWindow::refresh() {
  ++readsUnderway_;
  ++chartsUnderway_;
  if (!shownOnce_) lastGame_->setText(QStringLiteral("成績を読んでいます…"));
  history_.readOverview(chart_->columnsWanted(), HistoryTableModel::kPage);
}

void StatsWindow::tell(const QString& problem) {
  note_->setText(wrapped(problem));
  note_->setVisible(!problem.isEmpty());
  refresh();  // a file moved aside: what shows now is the fresh one
}

void StatsWindow::showOverview(const HistoryRead& read) {
  readsUnderway_ = std::max(0, readsUnderway_ - 1);
  if (readsUnderway_ > 0) return;  // a later read is on its way
  shownOnce_ = true;
  waiting_ = read.waiting;
  if (!read.overview && read.busy) {
    lastGame_->setText(
        QStringLiteral("成績のファイルを他のプログラムが使っています。空きしだい記録し、ここに出します。"));
  } else if (!read.overview) {
    lastGame_->setText(wrapped(QStringLiteral("成績を読めません。\n%1").arg(read.problem)));
  }
  const HistoryOverview overview = read.overview.value_or(HistoryOverview{});
  totals_ = overview.totals;
  model_->reset(overview.newest);
  if (!read.overview) {
    chartsUnderway_ = 0;
    chart_->setCharts({});
  }
  if (read.overview) {
    if (overview.newest.rows.isEmpty()) {
      lastGame_->setText(QStringLiteral("まだ記録がありません。ゲームが終わるたびに、ここに残ります。"));
    } else {
      showLastGame(overview.newest.rows.first());
    }
  }
  showTotals();
}

void StatsWindow::gameLanded(const HistoryRow& row) {
  // A read on its way has this game already; a game older than the newest shown (left by a
  // program that ended before it landed) takes its place in order only in a new read.
  if (readsUnderway_ > 0 || chartsUnderway_ > 0 || !shownOnce_) return;
  if (model_->rowCount() > 0 && row.endedAt < model_->rowAt(0).endedAt) {
    refresh();
    return;
  }
  if (!chart_->add(row)) {
    refresh();
    return;
  }
  model_->prepend(row);
  ++totals_.games;
  (row.game.recordKind == 'A' ? totals_.aRecords : totals_.bRecords)++;
  if (row.summaryKnown) {
    totals_.best = totals_.known == 0 ? row.total() : std::max(totals_.best, row.total());
    totals_.lowest = totals_.known == 0 ? row.total() : std::min(totals_.lowest, row.total());
    ++totals_.known;
    totals_.sum += row.total();
    history_.readMedian();  // the middle moves: the file's index finds it
  }
  waiting_ = history_.waiting();
  showLastGame(row);
  showTotals();
}

void StatsWindow::showLastGame(const HistoryRow& last) {
  const QString judged =
      last.judged ? QStringLiteral("<br>腕 <b>%1</b>　運 <b>%2</b>　正解率 <b>%3</b>（%4 回中 %5 回）")
                        .arg(skillText(last), luckText(last), accuracyText(last))
                        .arg(last.judged->plays)
                        .arg(last.judged->bestHolds)
                  : QStringLiteral("<br>腕・運・正解率：—（記録していないゲーム）");
  if (last.summaryKnown) {
    lastGame_->setText(
        QStringLiteral(
            "<span style=\"font-size:large\">前回のゲーム：得点 <b>%1</b> ＋ ファイナルボーナス <b>%2</b>"
            " ＝ <b>%3</b></span>（%4）%5")
            .arg(number(last.game.score), number(last.game.finalBonus), number(last.total()),
                 recordText(last).toHtmlEscaped(), judged));
  } else {
    lastGame_->setText(
        QStringLiteral("前回のゲーム：得点は分かりません。ゲームの報告の前にプログラムが終わりました（%1）")
            .arg(recordText(last).toHtmlEscaped()));
  }
}

void StatsWindow::showTotals() {
  const HistoryTotals& s = totals_;
  const QLocale jp(QLocale::Japanese);
  QString summary =
      QStringLiteral(
          "ゲーム数 <b>%1</b>　最高 <b>%2</b>　平均 <b>%3</b>　中央値 <b>%4</b>　"
          "記録 B（終了）<b>%5</b>　A（打ち止め）<b>%6</b>")
          .arg(number(s.games), number(s.known == 0 ? 0 : s.best), jp.toString(s.mean(), 'f', 0),
               jp.toString(s.median, 'f', 0), number(s.bRecords), number(s.aRecords));
  if (waiting_ > 0) {
    summary +=
        QStringLiteral("<br>保存待ち <b>%1</b> ゲーム：成績のファイルが空きしだい記録します。").arg(waiting_);
  }
  summary_->setText(summary);
}

void StatsWindow::exportCsv() {
  const QString file =
      QFileDialog::getSaveFileName(this, QStringLiteral("成績を CSV に書き出す"),
                                   QStringLiteral("ayaboshi-history.csv"), QStringLiteral("CSV (*.csv)"));
  if (!file.isEmpty()) exportTo(file);
}

void StatsWindow::exportTo(const QString& file) {
  exportNote_->setText(QStringLiteral("書き出しています…"));
  history_.exportCsv(file);
}

}  // namespace ayaboshi::ui
