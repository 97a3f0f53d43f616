#include "numbers.h"

#include <QLocale>
#include <cmath>

namespace ayaboshi::ui {

QString number(qint64 n) { return QLocale(QLocale::Japanese).toString(n); }

QString signedPoints(double points) {
  const QLocale jp(QLocale::Japanese);
  const double tenths = std::round(points * 10.0);
  if (tenths == 0.0) return jp.toString(0.0, 'f', 1);
  // The true minus sign: a hyphen reads as a dash beside Japanese text.
  return (tenths > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
         jp.toString(std::abs(tenths) / 10.0, 'f', 1);
}

QString accuracyPercent(double accuracy) { return QStringLiteral("%1%").arg(std::lround(accuracy * 100.0)); }

}  // namespace ayaboshi::ui
