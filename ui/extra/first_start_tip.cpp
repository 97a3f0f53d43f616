/*
 * Shows a one-time tip of keys and the menu after the table's first paint, then takes it away when
 * START goes disabled or any mouse button is pressed. The constructor watches only the table's
 * paint. show, run from a zero timer, checks seen_ and then watches START, the main window and the
 * whole application. close deletes the note and the tip itself.
 */
#include "first_start_tip.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "main_window.h"

namespace ayaboshi::ui {

FirstStartTip::FirstStartTip(MainWindow& window, std::function<bool()> seen, std::function<void()> markSeen)
    : QObject(&window),
      window_(window),
      table_(window.centralWidget()),
      start_(window.widget(Widget::StartButton)),
      seen_(std::move(seen)),
      markSeen_(std::move(markSeen)) {
  // Nothing is read before the first frame: the cards come first.
  table_->installEventFilter(this);
}

// show installs this filter on the whole application, so it must be removed before the object
// goes.
FirstStartTip::~FirstStartTip() { qApp->removeEventFilter(this); }

QString FirstStartTip::text() {
  return QStringLiteral(
      "<table cellspacing=\"0\" cellpadding=\"2\">"
      "<tr><td><b>F1</b></td><td>遊び方</td></tr>"
      "<tr><td><b>F2</b></td><td>成績</td></tr>"
      "<tr><td><b>H</b></td><td>ヒントを表示する／しない</td></tr>"
      "<tr><td><b>右クリック</b>　</td><td>メニュー</td></tr>"
      "</table>"
      "<p style=\"margin-top:6px\"><small>START かクリックで消えます</small></p>");
}

bool FirstStartTip::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!painted_ && watched == table_ && type == QEvent::Paint) {
    painted_ = true;
    table_->removeEventFilter(this);
    // After the whole repaint pass, once the frame is out.
    QTimer::singleShot(0, this, [this] { show(); });
  } else if (watched == start_ && type == QEvent::EnabledChange) {
    // START goes disabled as a play starts, by click or key alike.
    if (!start_->isEnabled()) close();
  } else if (watched == &window_ && type == QEvent::Move) {
    if (note_ != nullptr && note_->isVisible()) note_->follow();
  } else if (type == QEvent::MouseButtonPress && note_ != nullptr) {
    close();
  }
  return false;
}

void FirstStartTip::show() {
  // Already seen: the tip deletes itself and never installs the wider filters.
  if (seen_()) {
    deleteLater();
    return;
  }
  // Marked seen before showing, so the tip never comes back even if it is never dismissed.
  markSeen_();
  note_ = new NoteWindow(&window_, QStringLiteral("firstStartTip"), QStringLiteral("キーとメニュー"));
  note_->showText(text());
  if (start_ != nullptr) start_->installEventFilter(this);
  window_.installEventFilter(this);
  qApp->installEventFilter(this);
}

void FirstStartTip::close() {
  // A second close does nothing, since note_ is null until show makes it.
  if (note_ == nullptr) return;
  note_->hide();
  note_->deleteLater();
  deleteLater();
}

}  // namespace ayaboshi::ui
