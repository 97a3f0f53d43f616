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

#include "hand_table.h"
#include "statistics.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

namespace {

constexpr int kTableRows = 20;
constexpr int kBins = 10;

QString number(qint64 n) { return QLocale(QLocale::Japanese).toString(n); }

}  // namespace

QString handName(HandRank rank) {
  if (rank >= HandRank::NoHand) return QStringLiteral("役なし");
  return toQString(handRow(rank).text);
}

HistorySummary summarize(const QVector<HistoryRow>& rows) {
  HistorySummary s;
  s.games = static_cast<int>(rows.size());
  QVector<qint64> totals;
  for (const HistoryRow& r : rows) {
    (r.game.recordKind == 'A' ? s.aRecords : s.bRecords)++;
    if (!r.summaryKnown) continue;
    totals.push_back(r.total());
  }
  if (totals.isEmpty()) return s;
  std::sort(totals.begin(), totals.end());
  s.best = totals.back();
  s.mean = mean(totals);
  s.median = medianOfSorted(totals);
  return s;
}

QString recordText(const HistoryRow& row) {
  const QString record =
      QStringLiteral("%1 %2").arg(QChar::fromLatin1(row.game.recordKind)).arg(number(row.game.recordValue));
  if (!row.recordWritten) return QStringLiteral("記録 %1").arg(record);
  return *row.recordWritten ? QStringLiteral("kekka.txt の記録 %1").arg(record)
                            : QStringLiteral("記録 %1 は kekka.txt に書き込めませんでした").arg(record);
}

ScoreChart::ScoreChart(QWidget* parent) : QWidget(parent) {
  setMinimumSize(480, 200);
  setAccessibleName(QStringLiteral("得点の推移と分布"));
}

void ScoreChart::setScores(QVector<qint64> scores) {
  scores_ = std::move(scores);
  update();
}

void ScoreChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().base());
  const int gap = 16;
  const QRectF left(gap + 40, gap + 18, width() / 2.0 - gap * 2 - 40, height() - gap * 2 - 36);
  const QRectF right(width() / 2.0 + gap + 10, gap + 18, width() / 2.0 - gap * 2 - 10,
                     height() - gap * 2 - 36);
  const QFontMetricsF fm(font());
  p.setPen(palette().text().color());
  p.drawText(QPointF(left.left(), gap + fm.ascent()), QStringLiteral("得点の推移"));
  p.drawText(QPointF(right.left(), gap + fm.ascent()), QStringLiteral("得点の分布"));
  QPen axis(palette().text().color(), 1);
  axis.setCosmetic(true);
  p.setPen(axis);
  for (const QRectF& r : {left, right}) {
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topLeft());
  }
  if (scores_.isEmpty()) {
    p.drawText(left, Qt::AlignCenter, QStringLiteral("まだ記録がありません"));
    return;
  }
  const auto [minIt, maxIt] = std::minmax_element(scores_.begin(), scores_.end());
  const double lo = std::min<double>(0.0, static_cast<double>(*minIt));
  double hi = std::max<double>(static_cast<double>(*maxIt), lo + 1.0);
  p.drawText(QRectF(0, left.top() - fm.height() / 2, left.left() - 4, fm.height()), Qt::AlignRight,
             number(static_cast<qint64>(hi)));
  p.drawText(QRectF(0, left.bottom() - fm.height() / 2, left.left() - 4, fm.height()), Qt::AlignRight,
             number(static_cast<qint64>(lo)));
  p.drawText(QRectF(left.left(), left.bottom() + 2, left.width(), fm.height()), Qt::AlignRight,
             QStringLiteral("%1 ゲーム").arg(scores_.size()));

  // Over time: one point per game, oldest on the left.
  const auto x = [&](int i) {
    return scores_.size() == 1 ? left.center().x() : left.left() + left.width() * i / (scores_.size() - 1.0);
  };
  const auto y = [&](qint64 v) {
    return left.bottom() - left.height() * (static_cast<double>(v) - lo) / (hi - lo);
  };
  QPainterPath path;
  for (int i = 0; i < scores_.size(); ++i) {
    const QPointF pt(x(i), y(scores_[i]));
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  const QColor accent(0x2a, 0x6f, 0xbf);
  QPen line(accent, 1.5);
  p.setPen(line);
  p.drawPath(path);
  p.setBrush(accent);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < scores_.size(); ++i) p.drawEllipse(QPointF(x(i), y(scores_[i])), 2.5, 2.5);

  // Distribution: games per band of equal width between the lowest and the highest score.
  std::array<int, kBins> bins{};
  const double width = (hi - lo) / kBins;
  for (const qint64 v : scores_) {
    const int b = std::clamp(static_cast<int>((static_cast<double>(v) - lo) / width), 0, kBins - 1);
    ++bins[static_cast<std::size_t>(b)];
  }
  const int most = *std::max_element(bins.begin(), bins.end());
  const double barWidth = right.width() / kBins;
  p.setBrush(accent.lighter(130));
  p.setPen(QPen(accent, 1));
  for (int b = 0; b < kBins; ++b) {
    const double h = right.height() * bins[static_cast<std::size_t>(b)] / std::max(1, most);
    p.drawRect(QRectF(right.left() + b * barWidth + 1, right.bottom() - h, barWidth - 2, h));
  }
  p.setPen(palette().text().color());
  p.drawText(QRectF(right.left(), right.bottom() + 2, right.width(), fm.height()), Qt::AlignLeft,
             number(static_cast<qint64>(lo)));
  p.drawText(QRectF(right.left(), right.bottom() + 2, right.width(), fm.height()), Qt::AlignRight,
             number(static_cast<qint64>(hi)));
  p.drawText(QRectF(right.left(), right.top() - fm.height() - 2, right.width(), fm.height()), Qt::AlignRight,
             QStringLiteral("最も多い帯 %1 ゲーム").arg(most));
}

StatsWindow::StatsWindow(HistoryKeeper& history, QWidget* owner)
    : QWidget(owner, Qt::Window),
      history_(history),
      lastGame_(new QLabel(this)),
      summary_(new QLabel(this)),
      chart_(new ScoreChart(this)),
      table_(new QTableWidget(this)) {
  setObjectName(QStringLiteral("statsWindow"));
  setWindowTitle(QStringLiteral("成績 — ") + toQString(kAppTitle));
  lastGame_->setObjectName(QStringLiteral("lastGame"));
  summary_->setObjectName(QStringLiteral("summary"));
  lastGame_->setTextFormat(Qt::RichText);
  summary_->setTextFormat(Qt::RichText);
  summary_->setWordWrap(true);
  table_->setColumnCount(7);
  table_->setHorizontalHeaderLabels({QStringLiteral("終了 (UTC)"), QStringLiteral("記録"),
                                     QStringLiteral("得点"), QStringLiteral("ファイナルボーナス"),
                                     QStringLiteral("合計"), QStringLiteral("回数（ボーナス）"),
                                     QStringLiteral("最高の役")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  auto* exportButton = new QPushButton(QStringLiteral("CSV に書き出す…"), this);
  exportButton->setObjectName(QStringLiteral("exportCsv"));
  connect(exportButton, &QPushButton::clicked, this, &StatsWindow::exportCsv);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lastGame_);
  layout->addWidget(summary_);
  layout->addWidget(chart_, 1);
  layout->addWidget(table_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(exportButton);
  layout->addLayout(buttons);
  resize(860, 680);
  connect(&history_, &HistoryKeeper::rowsRead, this, &StatsWindow::showRead);
  connect(&history_, &HistoryKeeper::exported, this,
          [this](const QString& file, bool ok, const QString& why) {
            if (ok) return;
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("%1 に書き出せませんでした。\n%2").arg(file, why));
          });
  refresh();
}

void StatsWindow::refresh() {
  ++readsUnderway_;
  if (!shownOnce_) lastGame_->setText(QStringLiteral("成績を読んでいます…"));
  history_.read();
}

void StatsWindow::showRead(const HistoryRead& read) {
  readsUnderway_ = std::max(0, readsUnderway_ - 1);
  shownOnce_ = true;
  const QVector<HistoryRow> rows = read.rows.value_or(QVector<HistoryRow>{});
  if (!read.rows && read.busy) {
    lastGame_->setText(
        QStringLiteral("成績のファイルを他のプログラムが使っています。空きしだい記録し、ここに出します。"));
  } else if (!read.rows) {
    lastGame_->setText(QStringLiteral("成績を読めません：%1").arg(read.problem.toHtmlEscaped()));
  } else if (rows.isEmpty()) {
    lastGame_->setText(QStringLiteral("まだ記録がありません。ゲームが終わるたびに、ここに残ります。"));
  } else if (const HistoryRow& last = rows.back(); last.summaryKnown) {
    lastGame_->setText(
        QStringLiteral(
            "<span style=\"font-size:large\">前回のゲーム：得点 <b>%1</b> ＋ ファイナルボーナス <b>%2</b>"
            " ＝ <b>%3</b></span>（%4）")
            .arg(number(last.game.score), number(last.game.finalBonus), number(last.total()),
                 recordText(last).toHtmlEscaped()));
  } else {
    lastGame_->setText(
        QStringLiteral("前回のゲーム：得点は分かりません。ゲームの報告の前にプログラムが終わりました（%1）")
            .arg(recordText(last).toHtmlEscaped()));
  }
  const HistorySummary s = summarize(rows);
  const QLocale jp(QLocale::Japanese);
  QString summary = QStringLiteral(
                        "ゲーム数 <b>%1</b>　最高 <b>%2</b>　平均 <b>%3</b>　中央値 <b>%4</b>　"
                        "記録 B（終了）<b>%5</b>　A（打ち止め）<b>%6</b>")
                        .arg(number(s.games), number(s.best), jp.toString(s.mean, 'f', 0),
                             jp.toString(s.median, 'f', 0), number(s.bRecords), number(s.aRecords));
  if (read.waiting > 0) {
    summary += QStringLiteral("<br>保存待ち <b>%1</b> ゲーム：成績のファイルが空きしだい記録します。")
                   .arg(read.waiting);
  }
  summary_->setText(summary);
  QVector<qint64> totals;
  for (const HistoryRow& r : rows) {
    if (r.summaryKnown) totals.push_back(r.total());
  }
  chart_->setScores(totals);

  const int shown = std::min<int>(kTableRows, static_cast<int>(rows.size()));
  table_->setRowCount(shown);
  for (int i = 0; i < shown; ++i) {
    const HistoryRow& r = rows[rows.size() - 1 - i];  // newest first
    const QString unknown = QStringLiteral("—");
    const bool known = r.summaryKnown;
    QString record =
        QStringLiteral("%1 %2").arg(QChar::fromLatin1(r.game.recordKind)).arg(r.game.recordValue);
    if (r.recordWritten == false) record += QStringLiteral("（kekka.txt に書けず）");
    const QStringList cells{
        r.endedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
        record,
        known ? number(r.game.score) : unknown,
        known ? number(r.game.finalBonus) : unknown,
        known ? number(r.total()) : unknown,
        known ? QStringLiteral("%1（%2）").arg(r.game.plays).arg(r.game.bonusPlays) : unknown,
        known ? handName(r.game.bestHand) : unknown};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c >= 1 && c <= 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(i, c, item);
    }
  }
  table_->resizeColumnsToContents();
}

void StatsWindow::exportCsv() {
  const QString file =
      QFileDialog::getSaveFileName(this, QStringLiteral("成績を CSV に書き出す"),
                                   QStringLiteral("ayaboshi-history.csv"), QStringLiteral("CSV (*.csv)"));
  if (!file.isEmpty()) exportTo(file);
}

void StatsWindow::exportTo(const QString& file) { history_.exportCsv(file); }

}  // namespace ayaboshi::ui
