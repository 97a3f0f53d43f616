#include "picture_box.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <memory>
#include <string_view>

#include "card_catalogue.h"
#include "svg_picture.h"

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

// The build's drawing of the picture, when it made one at this scale and size; empty when
// the build had no font for the art's lettering. The image uses the pixels where the resource
// lies; the pixmap made of it copies them.
QImage prerendered(Picture picture, QSize devicePixels, qreal dpr) {
  const auto& scales = kPrerenderedScales;
  const int scale = static_cast<int>(dpr);
  if (scale != dpr || std::find(scales.begin(), scales.end(), scale) == scales.end()) return {};
  const QResource resource(QStringLiteral(":/prerendered/") + prerenderedFile(picture, scale));
  if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return {};
  const QImage image(resource.data(), devicePixels.width(), devicePixels.height(), kPrerenderedFormat);
  return resource.size() == image.sizeInBytes() ? image : QImage();
}

QString cacheKey(Picture picture, QSize size, qreal dpr) {
  return QStringLiteral("%1|%2x%3|%4")
      .arg(PictureBox::nameOf(picture))
      .arg(size.width())
      .arg(size.height())
      .arg(dpr);
}

QSize devicePixelsOf(QSize size, qreal dpr) {
  return {static_cast<int>(std::lround(size.width() * dpr)),
          static_cast<int>(std::lround(size.height() * dpr))};
}

QHash<QString, QPixmap>& pixmapCache() {
  static QHash<QString, QPixmap> cache;
  return cache;
}

// Pictures being drawn on worker threads, by cache key, until a paint takes them.
QHash<QString, std::shared_future<QImage>>& drawnAhead() {
  static QHash<QString, std::shared_future<QImage>> pending;
  return pending;
}

// A worker must not outlive the application it draws with.
void finishDrawingAhead() {
  for (const auto& pending : std::as_const(drawnAhead())) pending.wait();
  drawnAhead().clear();
}

}  // namespace

PictureBox::PictureBox(Picture picture, QWidget* parent) : QWidget(parent), picture_(picture) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleDescription(describe(picture_));
}

void PictureBox::setPicture(Picture picture) {
  if (picture == picture_) return;
  picture_ = picture;
  setAccessibleDescription(describe(picture_));
  update();
  emit pictureChanged(pictureName());
}

QString PictureBox::nameOf(Picture p) { return QString::fromStdString(ayaboshi::pictureName(p)); }

QString PictureBox::describe(Picture p) {
  // The faces after the fifteen kinds, and the rates, as their art shows them.
  static constexpr std::array<std::string_view, kFaceCount - kKindCount> kSpecialFaces{
      "×1",    "×2",    "×3",     "×5",      "×10",        "×20",      "トロフィー ×100", "楓 ×1",
      "楓 ×2", "楓 ×5", "楓 ×50", "楓 ×500", "お守り ×50", "指輪 ×50", "康介 ×50"};
  static constexpr std::array<std::string_view, 4> kRates{"プログレッシブ ×1", "プログレッシブ ×2",
                                                          "プログレッシブ ×5", "プログレッシブ ×50"};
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

QString PictureBox::resourcePath(Picture p) { return QStringLiteral(":/") + artFile(p); }

QPixmap PictureBox::rendered(Picture picture, QSize size, qreal dpr) {
  QHash<QString, QPixmap>& cache = pixmapCache();
  const QString key = cacheKey(picture, size, dpr);
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  QImage image;
  const QSize devicePixels = devicePixelsOf(size, dpr);
  if (auto ahead = drawnAhead().find(key); ahead != drawnAhead().end()) {
    image = ahead->get();
    drawnAhead().erase(ahead);
  } else {
    image = prerendered(picture, devicePixels, dpr);
    if (image.isNull()) image = renderSvg(renderer(resourcePath(picture)), devicePixels);
  }
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  pixmap.setDevicePixelRatio(dpr);
  cache.insert(key, pixmap);
  return pixmap;
}

void PictureBox::renderAhead() {
  const qreal dpr = devicePixelRatioF();
  const QString key = cacheKey(picture_, size(), dpr);
  if (pixmapCache().contains(key) || drawnAhead().contains(key)) return;
  const QSize devicePixels = devicePixelsOf(size(), dpr);
  // Copying the build's drawing at the first paint is quicker than starting a thread.
  if (!prerendered(picture_, devicePixels, dpr).isNull()) return;
  static const bool finishOnExit = [] {
    qAddPostRoutine(finishDrawingAhead);
    return true;
  }();
  (void)finishOnExit;
  const QString path = resourcePath(picture_);
  try {
    // Its own renderer: the shared ones belong to the window's thread.
    drawnAhead().insert(key, std::async(std::launch::async, [path, devicePixels] {
                               QSvgRenderer svg(path);
                               svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
                               return renderSvg(svg, devicePixels);
                             }).share());
  } catch (const std::system_error&) {
    // No thread to be had: the first paint draws it, as it would have anyway.
  }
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
