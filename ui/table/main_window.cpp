#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <chrono>

#include "accessibility.h"
#include "final_bonus_window.h"
#include "frame_placement.h"
#include "layout.h"
#include "picture_box.h"
#include "table_news.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

uint64_t steadyNanoseconds() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void setUpApplication() {
  QApplication::setApplicationName(QStringLiteral("ayaboshi"));
  QApplication::setFont(layoutFont(0));
  // The standard buttons in Japanese (はい, いいえ), as on a Japanese desktop, whatever the locale.
  auto* qtbase = new QTranslator(qApp);
  if (qtbase->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(qtbase);
  } else {
    delete qtbase;
  }
}

MainWindow::MainWindow(RandomSource random, GameDriver::Clock clock, QWidget* parent, Role role)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      role_(role),
      random_(std::move(random)),
      game_(port_, random_),
      driver_(game_, std::move(clock)) {
  installAccessibility();
  if (role_ == Role::Watching) {
    // A part of the window it is put in: QMainWindow makes itself a window whatever it is given.
    setWindowFlags(Qt::Widget);
    buildClientArea();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    onlyShow();
    return;
  }
  setWindowTitle(toQString(kAppTitle));
  buildMenu();
  buildClientArea();
  // Fixed frame: the window is exactly the menu bar over the client area.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  placeFrameAtTopLeft(*this);

  driver_.setInputListener([this](Scheduler::Time at, InputKind kind) { recorder_.input(at, kind); });
  port_.setGameEndedListener([this](const GameSummary& summary) {
    const SessionGame kept = recorder_.gameEnded(game_.scheduler().now(), random_.state());
    if (gameEnded_) gameEnded_(summary, kept);
  });
  port_.setDriver(&driver_);
  port_.setMainWindow(this);
  port_.setFinalBonusFactory([this] { return makeFinalBonusWindow(); });
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    if (widgets_[i] != nullptr) port_.bind(static_cast<Widget>(i), widgets_[i]);
  }
  wireInputs();
  wireKeys();
  nameForScreenReaders();

  game_.load();
  // From here on, what the table shows by itself is news; the load step only sets it up.
  news_ = std::make_unique<TableNews>(port_, *announcer_);
  port_.setNews(news_.get());
  driver_.start();
}

MainWindow::~MainWindow() { port_.setNews(nullptr); }

void MainWindow::onlyShow() {
  port_.setWatching(true);
  port_.setDriver(&driver_);
  port_.setMainWindow(this);
  port_.setFinalBonusFactory([this] { return makeFinalBonusWindow(); });
  port_.setFinalBonusShower([this](bool open) {
    if (open) {
      placeFinalBonus();
    } else if (port_.finalBonusWindow() != nullptr) {
      port_.finalBonusWindow()->hide();
    }
  });
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    if (widgets_[i] != nullptr) port_.bind(static_cast<Widget>(i), widgets_[i]);
  }
  // No click, key or focus of the player reaches the table: it shows what the game shows.
  centralWidget()->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (QWidget* child : centralWidget()->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
  nameForScreenReaders();
}

bool MainWindow::playAgain(std::span<const GameRecording> games) {
  if (role_ != Role::Watching || games.empty()) return false;
  const GameRecording& last = games.back();
  const RerunOutcome earlier = rerunSession(game_, random_, games.first(games.size() - 1));
  // What the table shows by itself from the watched game on is news.
  news_ = std::make_unique<TableNews>(port_, *announcer_);
  port_.setNews(news_.get());
  if (!earlier.exact || game_.ended() || game_.scheduler().now() != last.start ||
      random_.state() != last.randomState)
    return false;
  driver_.start(last.start);
  driver_.play(last.inputs);
  placeFinalBonus();
  return true;
}

void MainWindow::placeFinalBonus() {
  FinalBonusWindow* window = port_.finalBonusWindow();
  if (role_ != Role::Watching || window == nullptr || !game_.screen().open(Window::FinalBonus)) return;
  if (!isVisible()) return;  // shown with the table
  // Where it stands over the player's table, by the two client areas' design places.
  const QPoint client = centralWidget()->mapToGlobal(QPoint(0, 0));
  window->setGeometry(
      QRect(client + QPoint(kFinalBonusClient.x - kMainClient.x, kFinalBonusClient.y - kMainClient.y),
            window->size()));
  if (window->isVisible()) return;
  // It never takes the keys from the window the player is in.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->describeForScreenReaders();
  window->show();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  placeFinalBonus();
}

void MainWindow::buildMenu() {
  QAction* quit = menuBar()->addAction(toQString(kQuitText));
  quit->setObjectName(toQString(kQuitAction));
  // From the final-bonus window too; a modal box still blocks it like a click.
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::ApplicationShortcut);
  quit->setToolTip(QStringLiteral("ゲームを終了する（Ctrl+Q キー）"));
  // A menu bar shows no tooltips of its own.
  menuBar()->installEventFilter(this);
  connect(quit, &QAction::triggered, this, [this] { driver_.input(InputKind::Quit); });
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
  // The icon waits for the first frame: loading its engine and drawing it at the sizes a
  // window manager takes would only delay the cards.
  client->installEventFilter(this);

  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    if (kWidgets[i].window == Window::Main) widgets_[i] = createWidget(static_cast<Widget>(i), client);
  }
  stackByLayer(Window::Main, widgets_);
  // Under everything, and of no size: only screen readers meet it.
  announcer_ = new Announcer(client);
  announcer_->lower();

  // Keyboard order as designed: START, Change, the three cards (the holds), then the
  // roulette's lights. Qt orders only widgets that take the focus, so the lights, which the
  // player must not change, give it up after they have their place.
  for (int slot = 0; slot < kSlotCount; ++slot)
    qobject_cast<PictureBox*>(widgets_[static_cast<std::size_t>(cardSlot(slot))])->makeCard(slotWords(slot));
  QWidget* previous = widgets_[static_cast<std::size_t>(Widget::StartButton)];
  QWidget* next = widgets_[static_cast<std::size_t>(Widget::ChangeButton)];
  setTabOrder(previous, next);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    previous = next;
    next = widgets_[static_cast<std::size_t>(cardSlot(slot))];
    setTabOrder(previous, next);
  }
  for (int i = 0; i < kRouletteLights; ++i) {
    previous = next;
    next = widgets_[static_cast<std::size_t>(rouletteLight(i))];
    setTabOrder(previous, next);
  }
  for (int i = 0; i < kRouletteLights; ++i)
    widgets_[static_cast<std::size_t>(rouletteLight(i))]->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::wireInputs() {
  const auto button = [this](Widget w) {
    return qobject_cast<QPushButton*>(widgets_[static_cast<std::size_t>(w)]);
  };
  connect(button(Widget::StartButton), &QPushButton::clicked, this,
          [this] { driver_.input(InputKind::Start); });
  connect(button(Widget::ChangeButton), &QPushButton::clicked, this, [this] { change(); });
  for (int slot = 0; slot < kSlotCount; ++slot) {
    auto* card = qobject_cast<PictureBox*>(widgets_[static_cast<std::size_t>(cardSlot(slot))]);
    connect(card, &PictureBox::clicked, this, [this, slot] { driver_.input(cardInput(slot)); });
  }
}

void MainWindow::change() {
  if (changeGate_ && !changeGate_()) return;
  driver_.input(InputKind::Change);
}

void MainWindow::wireKeys() {
  // Keys take the clicks' own road into the game, so a disabled START or a hidden card
  // refuses a key as it refuses the mouse. Shortcuts rather than mnemonics: the captions stay.
  const auto bind = [this](const QList<QKeySequence>& keys, const std::function<void()>& action) {
    auto* shortcut = new QShortcut(this);
    shortcut->setKeys(keys);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  bind({Qt::Key_S, Qt::Key_Return, Qt::Key_Enter}, [this] { driver_.input(InputKind::Start); });
  bind({Qt::Key_C}, [this] { change(); });
  for (int slot = 0; slot < kSlotCount; ++slot) {
    auto* card = qobject_cast<PictureBox*>(widget(cardSlot(slot)));
    bind({QKeySequence(Qt::Key_1 + slot)}, [this, slot, card] {
      const bool held = card->held();
      driver_.input(cardInput(slot));
      // A card held or let go by its key takes the keys too, so a screen reader says it with
      // its hold.
      if (card->held() != held && card->isVisible()) {
        card->setFocus(Qt::ShortcutFocusReason);
        news_->holdSaidByFocus(slot);
      }
    });
  }
}

void MainWindow::nameForScreenReaders() {
  // Each card says where it sits and what it shows, and is checked while it is held (its
  // PictureBox); the hold captions keep their text as their name.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const QString where = slotWords(slot);
    widget(cardSlot(slot))->setAccessibleDescription(QStringLiteral("ホールド（%1 キー）").arg(slot + 1));
    widget(holdCaption(slot))->setAccessibleDescription(where + QStringLiteral("のカードのホールド"));
  }
  widget(Widget::ProgressiveRate)->setAccessibleName(QStringLiteral("プログレッシブ倍率"));
  widget(Widget::StartButton)
      ->setAccessibleDescription(QStringLiteral("カードを配る（S キーまたは Enter キー）"));
  widget(Widget::ChangeButton)
      ->setAccessibleDescription(QStringLiteral("ホールドしていないカードを交換する（C キー）"));
  // What the mouse finds says which key does the same.
  widget(Widget::StartButton)->setToolTip(widget(Widget::StartButton)->accessibleDescription());
  widget(Widget::ChangeButton)->setToolTip(widget(Widget::ChangeButton)->accessibleDescription());
  for (int slot = 0; slot < kSlotCount; ++slot) {
    widget(cardSlot(slot))
        ->setToolTip(slotWords(slot) + QStringLiteral("のカードをホールドする（%1 キー）").arg(slot + 1));
  }
  // The numbers with no caption beside them say to the mouse what they are.
  for (const Widget w : {Widget::PlaysLeft, Widget::BonusPlaysLeft, Widget::PointsMultiplier})
    widget(w)->setToolTip(spokenName(w, QString()));
  widget(Widget::ProgressiveRate)->setToolTip(widget(Widget::ProgressiveRate)->accessibleName());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == centralWidget() && event->type() == QEvent::Paint) {
    centralWidget()->removeEventFilter(this);
    // A zero timer runs after the whole repaint pass, once the frame is out.
    QTimer::singleShot(0, qApp, [] { QApplication::setWindowIcon(applicationIcon()); });
    return false;
  }
  if (watched == menuBar() && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QAction* action = menuBar()->actionAt(help->pos());
    if (action != nullptr) {
      QToolTip::showText(help->globalPos(), action->toolTip(), menuBar());
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

FinalBonusWindow* MainWindow::makeFinalBonusWindow() {
  auto* window = new FinalBonusWindow(this);
  if (role_ == Role::Watching) {
    for (QWidget* child : window->findChildren<QWidget*>()) {
      child->setAttribute(Qt::WA_TransparentForMouseEvents);
      child->setFocusPolicy(Qt::NoFocus);
    }
    return window;
  }
  connect(window, &FinalBonusWindow::closeClicked, this,
          [this] { driver_.input(InputKind::FinalBonusClose); });
  connect(window, &FinalBonusWindow::closeRequested, this,
          [this] { driver_.input(InputKind::FinalBonusWindowClose); });
  return window;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (game_.ended() || role_ == Role::Watching) {
    event->accept();
    return;
  }
  // A game under way is not thrown away by a stray click on the frame: the close box asks
  // what 終了 asks. Between games it closes at once.
  if (game_.gameUnderway()) {
    driver_.input(InputKind::Quit);
    event->setAccepted(game_.ended());
    return;
  }
  // The unload step ends the program; it cannot run while a message box is up.
  driver_.closeProgram();
  if (game_.ended()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace ayaboshi::ui
