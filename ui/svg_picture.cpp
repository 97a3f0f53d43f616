/*
 * Draws SVG art into images and names each picture's art file and prerendered file.
 */
#include "svg_picture.h"

#include <QPainter>

namespace ayaboshi::ui {

QImage renderSvg(QSvgRenderer& svg, QSize devicePixels) {
  QImage image(devicePixels, kPrerenderedFormat);
  // Cleared first, so any area the SVG leaves unpainted is transparent rather than holding the
  // image's unset pixels.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(devicePixels)));
  return image;
}

namespace {

QString stem(Picture p) {
  switch (p.bank) {
    case Picture::Bank::Face: return QStringLiteral("face%1").arg(p.index, 2, 10, QLatin1Char('0'));
    case Picture::Bank::Rate: return QStringLiteral("rate%1").arg(p.index);
    case Picture::Bank::Back: break;
  }
  return QStringLiteral("back");
}

}  // namespace

QString artFile(Picture p) {
  return (p.bank == Picture::Bank::Rate ? QStringLiteral("rates/") : QStringLiteral("cards/")) + stem(p) +
         QStringLiteral(".svg");
}

QString prerenderedFile(Picture p, int scale) {
  return QStringLiteral("%1@%2x.rgba").arg(stem(p)).arg(scale);
}

}  // namespace ayaboshi::ui
