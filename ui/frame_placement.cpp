#include "frame_placement.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ayaboshi::ui {

namespace {

QPoint corner(const QWidget& window) {
  const QScreen* screen = window.screen();
  // The usable area: a panel along the top would otherwise cover the title bar.
  return screen != nullptr ? screen->availableGeometry().topLeft() : QPoint(0, 0);
}

// Watches the window until the window manager has decorated it, then puts the frame in the
// corner, once. Without a window manager (or one that draws no frame) the client area is
// already there.
class FramePlacer : public QObject {
 public:
  explicit FramePlacer(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
    retry_.setInterval(kRetryMs);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &FramePlacer::settle);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && (event->type() == QEvent::Show || event->type() == QEvent::Move ||
                                event->type() == QEvent::WindowActivate)) {
      settle();
    }
    return false;
  }

 private:
  void settle() {
    QWindow* handle = window_.windowHandle();
    if (!window_.isVisible() || handle == nullptr) return;
    if (handle->frameMargins().isNull()) {
      // The frame is drawn a moment after the window is mapped; give it a little while.
      if (++waits_ <= kWaits) {
        retry_.start();
      } else {
        deleteLater();
      }
      return;
    }
    // The client area goes where the frame's margins put the frame in the corner. The window
    // manager answers a move a moment later: look again until the frame stands there.
    const QMargins margins = handle->frameMargins();
    const QPoint client = corner(window_) + QPoint(margins.left(), margins.top());
    if (handle->position() == client || ++moves_ > kMoves) {
      deleteLater();
      return;
    }
    handle->setPosition(client);
    retry_.start();
  }

  static constexpr int kRetryMs = 50;
  static constexpr int kWaits = 100;  // five seconds
  static constexpr int kMoves = 5;    // a window manager that refuses the place keeps its own
  QWidget& window_;
  QTimer retry_;
  int waits_ = 0;
  int moves_ = 0;
};

}  // namespace

void placeFrameAtTopLeft(QWidget& window) {
  window.move(corner(window));
  new FramePlacer(window);
}

}  // namespace ayaboshi::ui
