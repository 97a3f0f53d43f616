#include "placement.h"

#include <QEvent>
#include <QLabel>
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

// Where a frame of `size` goes at each side of the owner, in the order tried: to its right just
// under its title bar, to its left, below it and above it.
std::array<QPoint, 4> cornersBeside(const QRect& owner, QSize size) {
  return {
      QPoint(owner.right() + 1 + kGap, owner.top() + kDrop),
      QPoint(owner.left() - kGap - size.width(), owner.top() + kDrop),
      QPoint(owner.right() + 1 - size.width(), owner.bottom() + 1 + kGap),
      QPoint(owner.right() + 1 - size.width(), owner.top() - kGap - size.height()),
  };
}

}  // namespace

QRect keptWithin(const QRect& frame, const QRect& area) {
  if (area.isEmpty()) return frame;
  QRect kept(frame.topLeft(), frame.size().boundedTo(area.size()));
  kept.moveLeft(std::clamp(kept.left(), area.left(), area.right() - kept.width() + 1));
  kept.moveTop(std::clamp(kept.top(), area.top(), area.bottom() - kept.height() + 1));
  return kept;
}

QRect besideFrame(const QRect& owner, QSize size, const QRect& area, const QList<QRect>& taken) {
  const std::array<QPoint, 4> corners = cornersBeside(owner, size);
  const QRect shown = owner.intersected(area);
  QRect best;
  qint64 bestCover = -1;
  for (const QPoint& corner : corners) {
    const QRect place = keptWithin(QRect(corner, size), area);
    qint64 cover = areaOf(place.intersected(shown));
    for (const QRect& other : taken) cover += areaOf(place.intersected(other));
    if (bestCover < 0 || cover < bestCover) {
      best = place;
      bestCover = cover;
    }
  }
  return best;
}

std::optional<QRect> freeFrameBeside(const QRect& owner, QSize size, const QRect& area,
                                     const QList<QRect>& taken) {
  const int w = size.width();
  const int h = size.height();
  // Edges a frame can stand against, a gap away: the owner's, the area's and each taken frame's.
  QList<int> xs{
      owner.right() + 1 + kGap, owner.left() - kGap - w, owner.right() + 1 - w, owner.left(), area.left(),
      area.right() + 1 - w};
  QList<int> ys{owner.top() + kDrop, owner.bottom() + 1 + kGap, owner.top() - kGap - h, owner.top(),
                area.top(),          area.bottom() + 1 - h};
  for (const QRect& t : taken) {
    xs << t.right() + 1 + kGap << t.left() - kGap - w << t.left() << t.right() + 1 - w;
    ys << t.bottom() + 1 + kGap << t.top() - kGap - h << t.top() << t.bottom() + 1 - h;
  }
  // Clear of a frame: not within a gap of it.
  const QMargins gap(kGap - 1, kGap - 1, kGap - 1, kGap - 1);
  const auto clear = [&](const QRect& place) {
    if (!area.contains(place) || place.intersects(owner.marginsAdded(gap))) return false;
    return std::none_of(taken.begin(), taken.end(),
                        [&](const QRect& t) { return place.intersects(t.marginsAdded(gap)); });
  };
  // The sides in besideFrame's order, each with the place it would take there.
  const std::array<QPoint, 4> corners = cornersBeside(owner, size);
  const std::array<std::function<bool(const QRect&)>, 4> onSide{
      [&](const QRect& r) { return r.left() > owner.right(); },
      [&](const QRect& r) { return r.right() < owner.left(); },
      [&](const QRect& r) { return r.top() > owner.bottom(); },
      [&](const QRect& r) { return r.bottom() < owner.top(); },
  };
  for (std::size_t side = 0; side < corners.size(); ++side) {
    std::optional<QRect> best;
    int bestDistance = 0;
    for (const int x : xs) {
      for (const int y : ys) {
        const QRect place(x, y, w, h);
        const int distance = (place.topLeft() - corners[side]).manhattanLength();
        if ((best && distance >= bestDistance) || !onSide[side](place) || !clear(place)) continue;
        best = place;
        bestDistance = distance;
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

int roomBeside(const QRect& owner, const QRect& area) {
  return std::max(area.right() - owner.right(), owner.left() - area.left()) - kGap;
}

namespace {

// The frames of the owner's other windows that show: what a window beside it must keep clear of.
QList<QRect> othersShowing(const QWidget& window, const QWidget& owner) {
  QList<QRect> frames;
  for (const QWidget* other : owner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == &window || !other->isWindow() || !other->isVisible()) continue;
    // Menus and tips come and go with the mouse.
    if (other->windowType() == Qt::Popup || other->windowType() == Qt::ToolTip) continue;
    frames << other->frameGeometry();
  }
  return frames;
}

}  // namespace

void placeBeside(QWidget& window, const QWidget& owner, const std::function<void(int width)>& narrowTo) {
  const QMargins margins = marginsOf(window, owner);
  const QRect ownerFrame = owner.frameGeometry();
  const QRect area = screenArea(owner);
  const QList<QRect> taken = othersShowing(window, owner);
  std::optional<QRect> place = freeFrameBeside(ownerFrame, window.size().grownBy(margins), area, taken);
  if (!place && narrowTo) {
    narrowTo(roomBeside(ownerFrame, area) - margins.left() - margins.right());
    // The room is short: level with the owner's top, not under its title bar, which leaves
    // the most room below for the next window.
    const QRect level = ownerFrame.adjusted(0, -kDrop, 0, 0);
    place = freeFrameBeside(level, window.size().grownBy(margins), area, taken);
    if (place && place->intersects(ownerFrame)) place.reset();
  }
  putFrame(window, place.value_or(besideFrame(ownerFrame, window.size().grownBy(margins), area, taken)),
           margins);
  watchFrame(window, margins, [&window, &owner, narrowTo] { placeBeside(window, owner, narrowTo); });
}

void fitToWidth(QWidget& window, int width) {
  for (QLabel* label : window.findChildren<QLabel*>()) label->setWordWrap(width > 0);
  QLayout* layout = window.layout();
  window.setMinimumSize(0, 0);
  window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (width <= 0 || layout == nullptr) {
    if (layout != nullptr) layout->setSizeConstraint(QLayout::SetFixedSize);
    window.adjustSize();
    return;
  }
  // A fixed size from the layout would be its size hint, not this width.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->invalidate();
  layout->activate();
  width = std::max(width, layout->totalMinimumSize().width());
  window.setFixedSize(width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                         : layout->totalSizeHint().height());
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
