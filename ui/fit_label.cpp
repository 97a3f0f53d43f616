#include "fit_label.h"

#include <QFontMetricsF>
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

FitLabel::FitLabel(const QString& text, const QFont& designFont, QWidget* parent)
    : QLabel(text, parent), designFont_(designFont) {
  setFont(designFont_);
  fit();
}

void FitLabel::setFittedText(const QString& text) {
  setText(text);
  fit();
}

void FitLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void FitLabel::fit() {
  QFont font = designFont_;
  const double room = width();
  const double wanted = widestLine(font, text());
  if (wanted > room && room > 0 && font.pointSizeF() > 0) {
    // Proportional first, then down in steps: hinting keeps widths from scaling exactly.
    double size = std::floor(font.pointSizeF() * room / wanted / kStep) * kStep;
    size = std::max(size, kSmallest);
    font.setPointSizeF(size);
    while (size > kSmallest && widestLine(font, text()) > room) {
      size -= kStep;
      font.setPointSizeF(size);
    }
  }
  if (font != this->font()) setFont(font);
}

}  // namespace ayaboshi::ui
