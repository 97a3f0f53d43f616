/*
 * Builds the game's main window from the layout table and hands its widgets, its driver and a
 * final bonus window factory to the port. Each player input reaches the game through
 * driver_.input, which runs the given game call. The constructor's order matters: widgets exist
 * before they are bound, and everything is bound and wired before game_.load() and driver_.start()
 * let the game act on them.
 */
#include "main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

#include "final_bonus_window.h"
#include "layout.h"
#include "picture_box.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

MainWindow::MainWindow(RandomSource random, GameDriver::Clock clock, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      random_(std::move(random)),
      game_(port_, random_),
      driver_(game_, std::move(clock)) {
  setWindowTitle(toQString(kMainTitle));
  buildMenu();
  buildClientArea();
  // Fixed frame: the window is exactly the menu bar over the client area.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(0, 0);

  port_.setDriver(&driver_);
  port_.setMainWindow(this);
  port_.setFinalBonusFactory([this] { return makeFinalBonusWindow(); });
  // Only the main window's widgets were created, so the slots of the other windows stay null and
  // are not bound here.
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    if (widgets_[i] != nullptr) port_.bind(static_cast<Widget>(i), widgets_[i]);
  }
  wireInputs();

  game_.load();
  driver_.start();
}

void MainWindow::buildMenu() {
  QAction* quit = menuBar()->addAction(toQString(kQuitText));
  quit->setObjectName(toQString(kQuitAction));
  connect(quit, &QAction::triggered, this, [this] { driver_.input([this] { return game_.chooseQuit(); }); });
}

void MainWindow::buildClientArea() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  client->setFixedSize(kMainClient.width, kMainClient.height);
  QPalette palette = client->palette();
  palette.setColor(QPalette::Window, toColor(kMainBackground));
  client->setPalette(palette);
  client->setAutoFillBackground(true);
  setCentralWidget(client);

  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    if (kWidgets[i].window == Window::Main) widgets_[i] = createWidget(static_cast<Widget>(i), client);
  }
  stackByLayer(Window::Main, widgets_);

  // Keyboard order runs from Command2 to Command3 and then through each roulette light's option in
  // turn. With three lights, that is Command2, Command3, option1(0), option1(1), option1(2).
  QWidget* previous = widgets_[static_cast<std::size_t>(Widget::Command2)];
  QWidget* next = widgets_[static_cast<std::size_t>(Widget::Command3)];
  setTabOrder(previous, next);
  for (int i = 0; i < kRouletteLights; ++i) {
    previous = next;
    next = widgets_[static_cast<std::size_t>(option1(i))];
    setTabOrder(previous, next);
  }
}

void MainWindow::wireInputs() {
  const auto button = [this](Widget w) {
    return qobject_cast<QPushButton*>(widgets_[static_cast<std::size_t>(w)]);
  };
  connect(button(Widget::Command2), &QPushButton::clicked, this,
          [this] { driver_.input([this] { return game_.clickStart(); }); });
  connect(button(Widget::Command3), &QPushButton::clicked, this,
          [this] { driver_.input([this] { return game_.clickChange(); }); });
  for (int slot = 0; slot < kSlotCount; ++slot) {
    auto* card = qobject_cast<PictureBox*>(widgets_[static_cast<std::size_t>(image1(slot))]);
    // slot is captured by value, so each card reports its own index to clickCard.
    connect(card, &PictureBox::clicked, this,
            [this, slot] { driver_.input([this, slot] { return game_.clickCard(slot); }); });
  }
}

// Made when the port asks for it and parented to this window, so it is deleted with the window. A
// click on its close button and a request to close the window reach the game as two different
// calls.
FinalBonusWindow* MainWindow::makeFinalBonusWindow() {
  auto* window = new FinalBonusWindow(this);
  connect(window, &FinalBonusWindow::closeClicked, this,
          [this] { driver_.input([this] { return game_.clickFinalBonusClose(); }); });
  connect(window, &FinalBonusWindow::closeRequested, this,
          [this] { driver_.input([this] { return game_.closeFinalBonusWindow(); }); });
  return window;
}

// Closing is allowed at once after the game has ended. Otherwise the game is asked to close, and
// the window closes only if that call ended the game; if not, the event is ignored and the window
// stays up.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (game_.ended()) {
    event->accept();
    return;
  }
  // The unload step ends the program; it cannot run while a message box is up.
  driver_.input([this] {
    game_.closeMainWindow();
    return true;
  });
  if (game_.ended()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace ayaboshi::ui
