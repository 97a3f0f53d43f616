#include "picture_box.h"

#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <memory>

namespace ayaboshi::ui {

namespace {

QSvgRenderer& renderer(const QString& path) {
  // Parsed once: a card is redrawn many times per play.
  static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
  auto& r = renderers[path];
  if (!r) {
    r = std::make_shared<QSvgRenderer>(path);
    r->setAspectRatioMode(Qt::IgnoreAspectRatio);  // stretched into the box
  }
  return *r;
}

QImage renderSvg(const QString& path, QSize devicePixels) {
  QImage image(devicePixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  renderer(path).render(&painter, QRectF(QPointF(0, 0), QSizeF(devicePixels)));
  return image;
}

}  // namespace

PictureBox::PictureBox(Picture picture, QWidget* parent) : QWidget(parent), picture_(picture) {
  setFocusPolicy(Qt::NoFocus);
}

void PictureBox::setPicture(Picture picture) {
  if (picture == picture_) return;
  picture_ = picture;
  update();
  emit pictureChanged(pictureName());
}

QString PictureBox::nameOf(Picture p) {
  switch (p.bank) {
    case Picture::Bank::Face: return QStringLiteral("face:%1").arg(p.index);
    case Picture::Bank::Rate: return QStringLiteral("rate:%1").arg(p.index);
    case Picture::Bank::Back: break;
  }
  return QStringLiteral("back");
}

QString PictureBox::resourcePath(Picture p) {
  switch (p.bank) {
    case Picture::Bank::Face:
      return QStringLiteral(":/cards/face%1.svg").arg(p.index, 2, 10, QLatin1Char('0'));
    case Picture::Bank::Rate: return QStringLiteral(":/rates/rate%1.svg").arg(p.index);
    case Picture::Bank::Back: break;
  }
  return QStringLiteral(":/cards/back.svg");
}

QPixmap PictureBox::rendered(Picture picture, QSize size, qreal dpr) {
  static QHash<QString, QPixmap> cache;
  const QString key =
      QStringLiteral("%1|%2x%3|%4").arg(nameOf(picture)).arg(size.width()).arg(size.height()).arg(dpr);
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  const QSize devicePixels(static_cast<int>(std::lround(size.width() * dpr)),
                           static_cast<int>(std::lround(size.height() * dpr)));
  QPixmap pixmap = QPixmap::fromImage(renderSvg(resourcePath(picture), devicePixels));
  pixmap.setDevicePixelRatio(dpr);
  cache.insert(key, pixmap);
  return pixmap;
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(QPoint(0, 0), rendered(picture_, size(), devicePixelRatioF()));
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a left press and release both on the box.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) pressed_ = false;
  event->accept();
  if (click) emit clicked();
}

QIcon applicationIcon() {
  QIcon icon;
  for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(QPixmap::fromImage(renderSvg(QStringLiteral(":/icon/ayaboshi.svg"), QSize(side, side))));
  }
  return icon;
}

}  // namespace ayaboshi::ui
