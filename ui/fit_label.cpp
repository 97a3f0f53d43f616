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
  // Before its box is set the label has a default width: fitting to it would load the font
  // at sizes never shown, which costs start-up time.
  if (!testAttribute(Qt::WA_Resized)) return;
  const QFont font = fittedFont(designFont_, text(), width());
  if (font != this->font()) setFont(font);
}

FitButton::FitButton(const QString& text, const QFont& designFont, QWidget* parent)
    : QPushButton(text, parent), designFont_(designFont) {
  setFont(designFont_);
  fit();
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

void FitButton::fit() {
  if (!testAttribute(Qt::WA_Resized)) return;  // no box yet, as for labels
  const QFont font = fittedFont(designFont_, text(), captionRoom());
  if (font != this->font()) setFont(font);
}

}  // namespace ayaboshi::ui
