#include "fit_label.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

namespace ayaboshi::ui {

namespace {

constexpr double kStep = 0.25;  // points
constexpr double kSmallest = 4.0;

double widestLine(const QFont& font, const QString& text) {
  const QFontMetricsF metrics(font);
  double widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

}  // namespace

QFont fittedFont(const QFont& design, const QString& text, double room) {
  QFont font = design;
  const double wanted = widestLine(font, text);
  if (wanted > room && room > 0 && font.pointSizeF() > 0) {
    // Proportional first, then down in steps: hinting keeps widths from scaling exactly.
    double size = std::floor(font.pointSizeF() * room / wanted / kStep) * kStep;
    size = std::max(size, kSmallest);
    font.setPointSizeF(size);
    while (size > kSmallest && widestLine(font, text) > room) {
      size -= kStep;
      font.setPointSizeF(size);
    }
  }
  return font;
}

void FontFit::apply(QWidget& widget, const QString& text, double room) {
  // Labels not shown yet, or never, would load the font at sizes no frame draws.
  if (!widget.isVisible()) return;
  if (room != fittedRoom_ || text != fittedText_) {
    fitted_ = fittedFont(design_, text, room);
    fittedText_ = text;
    fittedRoom_ = room;
  }
  if (fitted_ != widget.font()) widget.setFont(fitted_);
}

FitLabel::FitLabel(const QString& text, const QFont& designFont, QWidget* parent)
    : QLabel(text, parent), fit_(designFont) {
  setFont(designFont);
}

void FitLabel::setFittedText(const QString& text) {
  setText(text);
  fit();
}

void FitLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void FitLabel::showEvent(QShowEvent* event) {
  fit();
  QLabel::showEvent(event);
}

void FitLabel::setClearSpan(int left, int right) {
  clearLeft_ = left;
  clearRight_ = right;
  // A label repaints its contents rectangle when its text changes. Narrowed to the span its
  // text may use, on the sides the alignment leaves the text where it was, a counting pot no
  // longer repaints the caption and the rate picture that its box runs under. The label also
  // clips its text to that rectangle, which the fitted text's width never passes.
  const Edges clear = clearEdges();
  const int cutLeft = clear.left;
  const int cutRight = width() - clear.right;
  const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
  if (across & Qt::AlignHCenter) {
    const int both = std::max(cutLeft, cutRight);
    setContentsMargins(both, 0, both, 0);
  } else if (across & Qt::AlignRight) {
    setContentsMargins(cutLeft, 0, 0, 0);
  } else {
    setContentsMargins(0, 0, cutRight, 0);
  }
  fit();
}

FitLabel::Edges FitLabel::clearEdges() const {
  const int w = width();
  const int left = std::clamp(clearLeft_, 0, w);
  return {left, clearRight_ < 0 ? w : std::clamp(clearRight_, left, w)};
}

double FitLabel::room() const {
  const int w = width();
  const auto [left, right] = clearEdges();
  // The label places a line by whole pixels: a pixel less keeps its rounding inside.
  const int slack = left > 0 || right < w ? 1 : 0;
  const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
  if (across & Qt::AlignRight) return w - left - slack;
  if (across & Qt::AlignHCenter) return std::min(w - 2 * left, 2 * right - w) - slack;
  return right - slack;
}

void FitLabel::fit() { fit_.apply(*this, text(), room()); }

FitButton::FitButton(const QString& text, const QFont& designFont, QWidget* parent)
    : QPushButton(text, parent), fit_(designFont) {
  setFont(designFont);
}

void FitButton::setFittedText(const QString& text) {
  setText(text);
  fit();
}

void FitButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  fit();
}

int FitButton::captionRoom() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
}

void FitButton::showEvent(QShowEvent* event) {
  fit();
  QPushButton::showEvent(event);
}

void FitButton::fit() { fit_.apply(*this, text(), captionRoom()); }

}  // namespace ayaboshi::ui
