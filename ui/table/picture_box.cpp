#include "picture_box.h"

#include <QAccessible>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>

#include "card_catalogue.h"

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

QString stem(Picture p) {
  switch (p.bank) {
    case Picture::Bank::Face: return QStringLiteral("face%1").arg(p.index, 2, 10, QLatin1Char('0'));
    case Picture::Bank::Rate: return QStringLiteral("rate%1").arg(p.index);
    case Picture::Bank::Back: break;
  }
  return QStringLiteral("back");
}

QImage renderSvg(QSvgRenderer& svg, QSize devicePixels) {
  QImage image(devicePixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(devicePixels)));
  return image;
}

}  // namespace

PictureBox::PictureBox(Picture picture, QWidget* parent) : QWidget(parent), picture_(picture) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleDescription(describe(picture_));
}

void PictureBox::setPicture(Picture picture) {
  if (picture == picture_) return;
  picture_ = picture;
  if (!isCard()) setAccessibleDescription(describe(picture_));
  update();
  // What it is called changes with what it shows; the description alone did not reach it.
  if (QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
  emit pictureChanged(pictureName());
}

void PictureBox::makeCard(const QString& where) {
  where_ = where;
  // Tab reaches it, a mouse click does not move the focus: what the mouse does stays as it was.
  setFocusPolicy(Qt::TabFocus);
}

void PictureBox::setHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  // A hidden card (under a banner or the roulette) is asked again when it shows.
  if (QAccessible::isActive() && isVisible()) {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
}

QString PictureBox::spokenName() const {
  if (isCard()) return where_ + QLatin1Char(' ') + describe(picture_);
  return accessibleName().isEmpty() ? describe(picture_)
                                    : accessibleName() + QLatin1Char(' ') + describe(picture_);
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
  // A toggle turns with Space, as every check box does.
  if (isCard() && event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    event->accept();
    click();
    return;
  }
  QWidget::keyPressEvent(event);
}

QString PictureBox::nameOf(Picture p) { return QString::fromStdString(ayaboshi::pictureName(p)); }

QString PictureBox::describe(Picture p) {
  // The faces after the fifteen kinds, and the rates, as their art shows them.
  static constexpr std::array<std::string_view, kFaceCount - kKindCount> kSpecialFaces{"×1",
                                                                                       "×2",
                                                                                       "×3",
                                                                                       "×5",
                                                                                       "×10",
                                                                                       "×20",
                                                                                       "トロフィー ×100",
                                                                                       "楓 ×1",
                                                                                       "楓 ×2",
                                                                                       "楓 ×5",
                                                                                       "楓 ×50",
                                                                                       "楓 ×500",
                                                                                       "おまじない ×50",
                                                                                       "指輪 ×50",
                                                                                       "康介 ×50"};
  static constexpr std::array<std::string_view, 4> kRates{"×1", "×2", "×5", "×50"};
  const auto text = [](std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  };
  const auto i = static_cast<std::size_t>(p.index);
  switch (p.bank) {
    case Picture::Bank::Back: return QStringLiteral("裏");
    case Picture::Bank::Rate: return i < kRates.size() ? text(kRates[i]) : QString();
    case Picture::Bank::Face: break;
  }
  if (p.index == kind::Kosuke) return text(kSpecialFaces.back());  // the gold card shows its 50
  if (i < kKinds.size()) return text(kKinds[i].name);
  if (i < kFaceCount) return text(kSpecialFaces[i - kKinds.size()]);
  return {};
}

QString PictureBox::artFile(Picture p) {
  return (p.bank == Picture::Bank::Rate ? QStringLiteral("rates/") : QStringLiteral("cards/")) + stem(p) +
         QStringLiteral(".svg");
}

QString PictureBox::resourcePath(Picture p) { return QStringLiteral(":/") + artFile(p); }

QPixmap PictureBox::rendered(Picture picture, QSize size, qreal dpr) {
  // One cache for every picture a box, the rules window or the screenshots draw: drawn once
  // per picture, size and scale, and drawn again should the cache have let it go.
  const QString key = QStringLiteral("ayaboshi|%1|%2x%3|%4")
                          .arg(nameOf(picture))
                          .arg(size.width())
                          .arg(size.height())
                          .arg(dpr);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  const QSize devicePixels(static_cast<int>(std::lround(size.width() * dpr)),
                           static_cast<int>(std::lround(size.height() * dpr)));
  pixmap = QPixmap::fromImage(renderSvg(renderer(resourcePath(picture)), devicePixels));
  pixmap.setDevicePixelRatio(dpr);
  QPixmapCache::insert(key, pixmap);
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

// Qt's SVG icon engine draws each size when it is first asked for, and keeps it.
QIcon applicationIcon() { return QIcon(QStringLiteral(":/icon/ayaboshi.svg")); }

}  // namespace ayaboshi::ui
