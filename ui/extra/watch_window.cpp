/*
 * Replays recorded games on a MainWindow in the Watching role, seeded from the first recording's
 * randomState, and adds speed, pause, next-play and close controls below it. playAgain runs every
 * recording and its result sets ran_. The driver stays paused until showEvent unpauses it through
 * setPaused, which also sets started_. Every driver signal and every pause change goes through
 * showState, which works out the buttons' enabled state and the status text from ran_, finished_
 * and the driver's paused flag. The game-ended listener fills finished_ and total_, and clears
 * ran_ when the game stopped at a scheduler time other than the last recording's end.
 */
#include "watch_window.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "main_window.h"
#include "texts.h"

namespace ayaboshi::ui {

namespace {

// Each multiplier is also its radio button's id in the group, so speeds_->button(speed) finds the
// option by its multiplier.
constexpr int kSpeeds[] = {1, 2, 4, 8};

}  // namespace

WatchWindow::WatchWindow(std::vector<GameRecording> games, GameDriver::Clock clock, QWidget* parent)
    : QWidget(parent, Qt::Window), games_(std::move(games)) {
  setObjectName(QStringLiteral("watch"));
  setWindowTitle(QStringLiteral("再生 — 第 %1 ゲーム").arg(games_.size()));
  // With no recordings the table is seeded with 0.
  const uint64_t session = games_.empty() ? 0 : games_.front().randomState;
  table_ =
      new MainWindow(RandomSource::reseeding(session), std::move(clock), this, MainWindow::Role::Watching);
  table_->setObjectName(QStringLiteral("watchedTable"));
  // The clock starts when the window first shows: until then the game waits at its start.
  driver().setPaused(true);
  ran_ = table_->playAgain(games_);
  table_->port().setGameEndedListener([this](const GameSummary& summary) {
    finished_ = true;
    total_ = summary.total();
    // A game that ends at any time other than the kept end did not run as recorded; clearing ran_
    // makes showState report the mismatch and disables the controls.
    if (table_->game().scheduler().now() != games_.back().end) ran_ = false;
    showState();
  });
  connect(&driver(), &GameDriver::advanced, this, &WatchWindow::showState);
  connect(&driver(), &GameDriver::pausedByItself, this, &WatchWindow::showState);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(table_);
  layout->addWidget(buildControls());
  layout->setSizeConstraint(QLayout::SetFixedSize);
  showState();
}

WatchWindow::~WatchWindow() { driver().shutdown(); }

GameDriver& WatchWindow::driver() const { return table_->driver(); }

// Both conditions are needed: the kept games ran as recorded, and the driver's keptRefused() is
// false.
bool WatchWindow::exact() const { return ran_ && !driver().keptRefused(); }

QWidget* WatchWindow::buildControls() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("watchControls"));
  auto* row = new QHBoxLayout(bar);
  auto* speedLabel = new QLabel(QStringLiteral("速度："), bar);
  row->addWidget(speedLabel);
  speeds_ = new QButtonGroup(bar);
  for (const int speed : kSpeeds) {
    auto* option = new QRadioButton(QStringLiteral("%1×").arg(speed), bar);
    option->setObjectName(QStringLiteral("speed%1").arg(speed));
    option->setAccessibleName(QStringLiteral("速度 %1 倍").arg(speed));
    speeds_->addButton(option, speed);
    row->addWidget(option);
  }
  // The 1× option is checked before idToggled is connected below, so this first choice sends
  // nothing to the driver.
  speeds_->button(1)->setChecked(true);
  // By the mouse or by the arrow keys among the options.
  connect(speeds_, &QButtonGroup::idToggled, this, [this](int speed, bool checked) {
    // idToggled fires for the option being unchecked and for the one being checked; only the
    // checked one calls the driver, so one change makes one setSpeed call.
    if (checked) driver().setSpeed(speed);
  });
  row->addSpacing(16);

  pause_ = new QPushButton(QStringLiteral("一時停止"), bar);
  pause_->setObjectName(QStringLiteral("pause"));
  pause_->setToolTip(QStringLiteral("一時停止・再開（スペース キー）"));
  connect(pause_, &QPushButton::clicked, this, [this] { setPaused(!driver().paused()); });
  next_ = new QPushButton(QStringLiteral("次のプレイ"), bar);
  next_->setObjectName(QStringLiteral("nextPlay"));
  next_->setToolTip(QStringLiteral("次のプレイが終わるまで進めて止める（N キー）"));
  connect(next_, &QPushButton::clicked, this, &WatchWindow::nextPlay);
  auto* closeButton = new QPushButton(QStringLiteral("閉じる"), bar);
  closeButton->setObjectName(QStringLiteral("close"));
  closeButton->setToolTip(QStringLiteral("再生を閉じる（Esc キー）"));
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  for (QPushButton* button : {pause_, next_, closeButton}) {
    // Space is the pause's wherever the keys are, so no button takes it as a click.
    button->setFocusPolicy(Qt::TabFocus);
    row->addWidget(button);
  }
  row->addSpacing(16);
  state_ = new QLabel(bar);
  state_->setObjectName(QStringLiteral("watchState"));
  row->addWidget(state_, 1);

  const auto bind = [this](const QList<QKeySequence>& keys, const std::function<void()>& action) {
    auto* shortcut = new QShortcut(this);
    shortcut->setKeys(keys);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  bind({QKeySequence(Qt::Key_Space)}, [this] { setPaused(!driver().paused()); });
  bind({QKeySequence(Qt::Key_N)}, [this] { nextPlay(); });
  bind({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}, [this] { close(); });
  return bar;
}

void WatchWindow::setSpeed(int speed) {
  driver().setSpeed(speed);
  // A speed outside kSpeeds has no button: the driver still takes it, and the radio buttons keep
  // their previous check.
  if (QAbstractButton* option = speeds_->button(speed)) option->setChecked(true);
}

void WatchWindow::setPaused(bool paused) {
  // Once ran_ is false the driver's pause state is no longer changed from here.
  if (!ran_) return;
  // The clock starts with the first show; a pause asked for before it holds.
  started_ = started_ || !paused;
  driver().setPaused(paused);
  showState();
}

void WatchWindow::nextPlay() {
  if (!ran_ || finished_) return;
  Game& game = table_->game();
  // A play has settled when START can be pressed again after it could not, or the game is over.
  struct Seen {
    bool busy = false;
    bool underway = false;
  };
  // The predicate is evaluated after this method returns, so what it has seen is kept in a shared
  // Seen and not on the stack.
  auto seen = std::make_shared<Seen>();
  driver().pauseWhen([&game, seen] {
    const Screen::WidgetState& start = game.screen().state(Widget::StartButton);
    const bool ready = start.enabled && start.visible;
    seen->busy = seen->busy || !ready;
    seen->underway = seen->underway || game.gameUnderway();
    // For example, START is ready at the first check, then disabled while the play runs (busy
    // becomes true); the first check that finds it ready again returns true and pauses. A game
    // that was underway and then is no longer also stops the run.
    return (seen->busy && ready) || (seen->underway && !game.gameUnderway());
  });
  setPaused(false);
}

void WatchWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!started_) setPaused(false);
}

void WatchWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  table_->placeFinalBonus();
}

void WatchWindow::showState() {
  // The end listener and the driver signals are connected before buildControls creates the label,
  // so a call in between returns here.
  if (state_ == nullptr) return;
  const bool paused = driver().paused();
  pause_->setText(paused ? QStringLiteral("再開") : QStringLiteral("一時停止"));
  pause_->setEnabled(ran_ && !finished_);
  next_->setEnabled(ran_ && !finished_);
  for (QAbstractButton* option : speeds_->buttons()) option->setEnabled(ran_ && !finished_);
  QString text;
  // A mismatch outranks the end, so a replay that drifted still shows the failure after it
  // finishes.
  if (!exact()) {
    text = QStringLiteral("記録どおりに再生できませんでした");
  } else if (finished_) {
    text = QStringLiteral("おわり：合計 %1 点").arg(number(total_));
  } else if (paused) {
    text = QStringLiteral("一時停止中");
  } else {
    text = QStringLiteral("再生中");
  }
  // Setting the text only when it changes keeps each advanced signal from rewriting the label and
  // its accessible name.
  if (state_->text() != text) {
    state_->setText(text);
    state_->setAccessibleName(text);
  }
}

}  // namespace ayaboshi::ui
