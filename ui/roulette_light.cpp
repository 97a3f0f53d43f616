#include "roulette_light.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>

namespace ayaboshi::ui {

namespace {

// The whole number of device pixels per pixel of a painter that only scales by it and moves
// by whole device pixels; 0 for any other, where a copied look would land between pixels.
int wholeScale(const QPainter& painter) {
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() < 1) return 0;
  const auto whole = [](qreal v) { return v == std::floor(v); };
  if (!whole(t.m11()) || !whole(t.dx()) || !whole(t.dy())) return 0;
  return static_cast<int>(t.m11());
}

// The format of the image the painter paints on, or Format_Invalid for any other surface.
QImage::Format surfaceFormat(const QPainter& painter) {
  const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return QImage::Format_Invalid;
  return static_cast<const QImage*>(device)->format();
}

}  // namespace

RouletteLight::RouletteLight(QWidget* parent) : QRadioButton(parent) {
  // The game lights exactly one; the player cannot touch them.
  setAutoExclusive(false);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Not focusable either, but only once the window has put it in its keyboard order.
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
}

const RouletteLight::Look* RouletteLight::look(const QStyleOptionButton& option, const QPainter& painter) {
  Look& look = looks_[isChecked() ? 1 : 0];
  const QBrush background = option.palette.brush(backgroundRole());
  const Key key{static_cast<int>(option.state),
                option.direction,
                option.rect.size(),
                option.palette.cacheKey(),
                static_cast<int>(option.palette.currentColorGroup()),
                wholeScale(painter),
                surfaceFormat(painter)};
  if (key.scale == 0 || key.format == QImage::Format_Invalid || !autoFillBackground() ||
      background.style() != Qt::SolidPattern || !background.isOpaque()) {
    return nullptr;
  }
  if (look.key == key && !look.image.isNull()) return &look;
  // Drawn as the widget's paint draws it on screen: its background, then the style's button.
  look.key = key;
  look.image = QImage(option.rect.size() * key.scale, key.format);
  look.image.setDevicePixelRatio(key.scale);
  QPainter drawing(&look.image);
  drawing.fillRect(option.rect, background);
  style()->drawControl(QStyle::CE_RadioButton, &option, &drawing, this);
  drawing.end();
  // Copied one pixel to one device pixel (the image is not shared: no copy is made here).
  look.image.setDevicePixelRatio(1);
  return &look;
}

void RouletteLight::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const Look* drawn = look(option, painter);
  if (drawn == nullptr) {
    painter.end();
    QRadioButton::paintEvent(event);
    return;
  }
  // Undo the scale, so the look lands one pixel on one device pixel: a plain copy.
  const qreal scale = drawn->key.scale;
  painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
  painter.drawImage(QPoint(0, 0), drawn->image);
}

void RouletteLight::changeEvent(QEvent* event) {
  // The style or the font may draw another light; the rest is in each look's key.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) looks_ = {};
  QRadioButton::changeEvent(event);
}

}  // namespace ayaboshi::ui
