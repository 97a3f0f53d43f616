#include "note_window.h"

#include <QVBoxLayout>

#include "accessibility.h"
#include "placement.h"

namespace ayaboshi::ui {

NoteWindow::NoteWindow(QWidget* owner, const QString& name, const QString& title)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      label_(new QLabel(this)) {
  setObjectName(name);
  setWindowTitle(title);
  // The keys stay with the main window.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  // A tooltip's colours, which every style draws legibly, and a line round it: without a frame
  // of its own it must still read as a thing apart.
  label_->setTextFormat(Qt::RichText);
  label_->setForegroundRole(QPalette::ToolTipText);
  label_->setBackgroundRole(QPalette::ToolTipBase);
  label_->setAutoFillBackground(true);
  label_->setFrameStyle(QFrame::Box | QFrame::Plain);
  label_->setMargin(8);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label_);
  expiry_.setSingleShot(true);
  connect(&expiry_, &QTimer::timeout, this, &QWidget::hide);
}

void NoteWindow::showText(const QString& text, int ms) {
  label_->setText(text);
  // Neither the keys nor a glance reach it for a player who does not see it: it is said.
  if (Announcer* announcer = announcerOf(this)) announcer->say(plainWords(text), objectName());
  fitToWidth(*this, 0);
  follow();
  show();
  raise();
  if (ms > 0) {
    expiry_.start(ms);
  } else {
    expiry_.stop();
  }
}

void NoteWindow::follow() {
  // A long note (a path, a reason) wraps where the screen has no room for it on one line.
  if (parentWidget() != nullptr)
    placeBeside(*this, *parentWidget(), [this](int width) { fitToWidth(*this, width); });
}

}  // namespace ayaboshi::ui
