#include "placement.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <functional>

namespace ayaboshi::ui {

namespace {

constexpr int kGap = 8;         // between the owner's frame and the window's
constexpr int kDrop = 40;       // beside the owner, the window starts under its title bar
constexpr int kWatchMs = 2000;  // how long a window manager may take to frame a new window

QRect screenArea(const QWidget& owner) {
  const QScreen* screen = owner.screen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The window's frame around its client area: its own once the window manager has drawn it,
// until then the owner's, which the same window manager drew.
QMargins marginsOf(const QWidget& window, const QWidget& owner) {
  if (window.windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
  if (const QWindow* handle = window.windowHandle(); handle != nullptr && window.isVisible()) {
    const QMargins own = handle->frameMargins();
    if (!own.isNull()) return own;
  }
  const QWindow* handle = owner.windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

// Looks once more when the window manager has framed the window: a frame other than the one
// guessed puts the window elsewhere. Then it leaves the window to the player.
class FrameWatch : public QObject {
 public:
  FrameWatch(QWidget& window, QMargins guessed, std::function<void()> again)
      : QObject(&window), window_(window), guessed_(guessed), again_(std::move(again)) {
    setObjectName(QStringLiteral("frameWatch"));
    window.installEventFilter(this);
    QTimer::singleShot(kWatchMs, this, [this] { deleteLater(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched != &window_ || (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize))
      return false;
    const QWindow* handle = window_.windowHandle();
    if (handle == nullptr || !window_.isVisible() || handle->frameMargins().isNull()) return false;
    // Done before looking again: looking again places the window, which starts a watch of
    // its own while this one is still on the stack.
    window_.removeEventFilter(this);
    setObjectName(QString());
    deleteLater();
    if (handle->frameMargins() != guessed_) {
      const std::function<void()> again = again_;
      again();
    }
    return false;
  }

 private:
  QWidget& window_;
  QMargins guessed_;
  std::function<void()> again_;
};

void putFrame(QWidget& window, const QRect& frame, QMargins margins) {
  window.setGeometry(frame.marginsRemoved(margins));
}

void watchFrame(QWidget& window, QMargins guessed, std::function<void()> again) {
  if (window.windowFlags().testFlag(Qt::FramelessWindowHint)) return;
  // Later, not now: the old watch may be the one whose event led here.
  if (auto* old = window.findChild<QObject*>(QStringLiteral("frameWatch"), Qt::FindDirectChildrenOnly)) {
    window.removeEventFilter(old);
    old->setObjectName(QString());
    old->deleteLater();
  }
  new FrameWatch(window, guessed, std::move(again));
}

qint64 areaOf(const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }

}  // namespace

QRect keptWithin(const QRect& frame, const QRect& area) {
  if (area.isEmpty()) return frame;
  QRect kept(frame.topLeft(), frame.size().boundedTo(area.size()));
  kept.moveLeft(std::clamp(kept.left(), area.left(), area.right() - kept.width() + 1));
  kept.moveTop(std::clamp(kept.top(), area.top(), area.bottom() - kept.height() + 1));
  return kept;
}

QRect besideFrame(const QRect& owner, QSize size, const QRect& area) {
  const std::array<QPoint, 4> corners{
      QPoint(owner.right() + 1 + kGap, owner.top() + kDrop),                         // right
      QPoint(owner.left() - kGap - size.width(), owner.top() + kDrop),               // left
      QPoint(owner.right() + 1 - size.width(), owner.bottom() + 1 + kGap),           // below
      QPoint(owner.right() + 1 - size.width(), owner.top() - kGap - size.height()),  // above
  };
  const QRect shown = owner.intersected(area);
  QRect best;
  qint64 bestCover = -1;
  for (const QPoint& corner : corners) {
    const QRect place = keptWithin(QRect(corner, size), area);
    const qint64 cover = areaOf(place.intersected(shown));
    if (bestCover < 0 || cover < bestCover) {
      best = place;
      bestCover = cover;
    }
  }
  return best;
}

void placeBeside(QWidget& window, const QWidget& owner) {
  const QMargins margins = marginsOf(window, owner);
  const QSize size = window.size().grownBy(margins);
  putFrame(window, besideFrame(owner.frameGeometry(), size, screenArea(owner)), margins);
  watchFrame(window, margins, [&window, &owner] { placeBeside(window, owner); });
}

void keepOnOwnersScreen(QWidget& window, const QWidget& owner) {
  const QMargins margins = marginsOf(window, owner);
  if (QLayout* layout = window.layout()) layout->activate();
  QRect frame = window.geometry().marginsAdded(margins);
  static const char* const kPlaced = "ayaboshiPlaced";
  if (!window.property(kPlaced).toBool()) {
    window.setProperty(kPlaced, true);
    frame.moveCenter(owner.frameGeometry().center());
  }
  putFrame(window, keptWithin(frame, screenArea(owner)), margins);
  watchFrame(window, margins, [&window, &owner] {
    // The guess was wrong by the frame's difference: only the keeping on screen is redone.
    const QMargins real = marginsOf(window, owner);
    putFrame(window, keptWithin(window.geometry().marginsAdded(real), screenArea(owner)), real);
  });
}

}  // namespace ayaboshi::ui
