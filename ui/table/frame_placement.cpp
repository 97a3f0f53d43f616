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
// already there, and the watcher only waits for events.
class FramePlacer : public QObject {
 public:
  explicit FramePlacer(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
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
      waitForFrame();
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
    retry_.start(kRetryMs);
  }

  // The frame is drawn a moment after the window is mapped, and framing it moves the window,
  // which brings the watcher back. In case no event says so, look again a few times, each
  // time twice as late, for three quarters of a second; then only the events. Looking every
  // 50 ms for five seconds woke a game with no window manager 80 times.
  void waitForFrame() {
    if (nextWaitMs_ > kLastWaitMs) return;
    retry_.start(nextWaitMs_);
    nextWaitMs_ *= 2;
  }

  static constexpr int kRetryMs = 50;
  static constexpr int kLastWaitMs = 400;
  static constexpr int kMoves = 5;  // a window manager that refuses the place keeps its own
  QWidget& window_;
  QTimer retry_;
  int nextWaitMs_ = kRetryMs;
  int moves_ = 0;
};

}  // namespace

void placeFrameAtTopLeft(QWidget& window) {
  window.move(corner(window));
  new FramePlacer(window);
}

}  // namespace ayaboshi::ui
