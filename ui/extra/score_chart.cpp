/*
 * Draws three side-by-side panels from HistoryFigures: scores over the history as vertical ranges,
 * luck and best-hold accuracy on a shared x axis with two y scales, and a bar chart of games per
 * score band. spans squeezes history columns into at most one slot per pixel, keeping each slot's
 * low, high and weights. drawSpans turns slots into dots or bars, and adds a joining line while
 * there are at most 120 slots. setFigures stores the figures and schedules a repaint. All layout
 * is worked out again in each paintEvent from the widget size and the label widths.
 */
#include "score_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "texts.h"

namespace ayaboshi::ui {

namespace {

// Colour of the score series and the distribution bars; the next two are for luck and accuracy.
const QColor kAccent(0x2a, 0x6f, 0xbf);
const QColor kLuck(0xc0, 0x62, 0x10);
const QColor kAccuracy(0x2f, 0x8a, 0x3e);

// The lowest and highest of some values in a pixel column; their count.
struct PixelSpan {
  double low = 0.0;
  double high = 0.0;
  double sum = 0.0;  // of `weight`ed shares, for the accuracy
  double weight = 0.0;
  // Games behind the values; 0 marks an empty slot, which drawing skips.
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
    // Column i goes to slot i*out/n, computed in 64 bits. With 10 columns and 4 slots, columns 0–2
    // go to slot 0, 3–4 to 1, 5–7 to 2 and 8–9 to 3. With no columns, a single empty slot is
    // returned.
    PixelSpan& s = result[static_cast<qsizetype>(qint64{i} * out / n)];
    const std::optional<PixelSpan> v = of(columns[i]);
    // A rejected column adds nothing; a slot whose columns are all rejected stays empty.
    if (!v) continue;
    // The first accepted value sets low and high outright; otherwise the default 0 would win the
    // min or max.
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
    // Slots are spread evenly from the left edge to the right edge; a single slot sits in the
    // centre, which avoids dividing by zero.
    return n == 1 ? area.center().x() : area.left() + area.width() * i / (n - 1.0);
  };
  // Above 120 slots, neither the joining line nor the dots are drawn, only ranges.
  const bool few = n <= 120;
  QPainterPath path;
  bool started = false;
  for (int i = 0; i < n; ++i) {
    if (spans[i].count == 0) continue;
    // The line joins the midpoints of non-empty slots in order, bridging any empty ones.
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
    // A slot whose range spans under a pixel becomes a filled dot of radius 2.5 at its high when
    // slots are few; otherwise it is a vertical line at least one pixel long.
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

// A 900-pixel width gives 900 / 3 − 60 = 240 columns; narrow widths bottom out at 64.
int ScoreChart::columnsWanted() const {
  // A third of the width, less the axes' labels: at most one column per pixel.
  return std::max(64, std::max(width(), sizeHint().width()) / 3 - 60);
}

void ScoreChart::setFigures(const HistoryFigures& figures) {
  charts_ = figures;
  update();
}

void ScoreChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().base());
  const QFontMetricsF fm(font());
  const QColor text = palette().text().color();
  const double gap = 12.0;
  // Each panel gets a third of the width; top leaves room for the titles and bottom for the
  // captions below the axes.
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
  // At least 10 pixels wide, however long the labels are.
  const QRectF scores(gap + scoreRoom, top, std::max(10.0, panel - gap - scoreRoom), bottom - top);

  // 運 on the left of its panel, the accuracy on the right.
  double luckLo = 0.0;
  double luckHi = 0.0;
  int judged = 0;
  for (const HistoryColumn& c : charts_.columns) {
    if (c.judged == 0) continue;
    // The luck range covers every judged column's extremes and always includes 0, so the dotted
    // zero line falls inside the panel.
    luckLo = judged == 0 ? std::min(0.0, c.luckLowest) : std::min(luckLo, c.luckLowest);
    luckHi = judged == 0 ? std::max(0.0, c.luckHighest) : std::max(luckHi, c.luckHighest);
    judged += c.judged;
  }
  // A range under one point is widened by one each way, keeping luckY's divisor at least 2: all
  // luck exactly 0 gives −1 to +1.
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
  // Room is left on the right for the accuracy labels, as well as on the left for the luck labels.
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
  // Only the luck panel gets a right axis, for the accuracy scale.
  p.drawLine(luck.bottomRight(), luck.topRight());
  // With no known games, only the score panel shows a note; the distribution stays empty.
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
    // hi maps to the top of the score panel and lo to the bottom.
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
      // Heights are relative to the fullest band, which fills the panel; max(1, …) keeps the
      // divisor non-zero when every band is empty.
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
  // Without judged games, the luck panel shows a note and painting ends here.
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
  // Dotted zero line, which the widened luck range always contains.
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
              // Each column carries its best holds and plays as sum and weight, so the shares can
              // be pooled.
              if (c.judged == 0 || c.plays == 0) return std::nullopt;
              const double share = double(c.bestHolds) / double(c.plays);
              return PixelSpan{share, share, double(c.bestHolds), double(c.plays), c.judged};
            });
  // A copy, so the pooled shares can replace the per-column extremes.
  QVector<PixelSpan> shares = accuracy;
  for (PixelSpan& s : shares) {
    // Each slot becomes one value, total best holds over total plays: 30 of 40 and 10 of 20 give
    // 40/60 ≈ 0.67, not the mean 0.625.
    if (s.weight > 0) s.low = s.high = s.sum / s.weight;
  }
  // Accuracy from 0 to 1 spans the full panel height, matching the 0% and 100% labels.
  drawSpans(p, shares, luck, kAccuracy, [&](double v) { return luck.bottom() - luck.height() * v; });
  p.setPen(kLuck);
  p.drawText(QRectF(luck.left(), luck.bottom() + 2, luck.width(), fm.height()), Qt::AlignLeft,
             QStringLiteral("運"));
  p.setPen(kAccuracy);
  p.drawText(QRectF(luck.left(), luck.bottom() + 2, luck.width(), fm.height()), Qt::AlignRight,
             QStringLiteral("正解率"));
}

}  // namespace ayaboshi::ui
