#include "extra_windows.h"

#include <QAccessible>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <numeric>

#include "accessibility.h"
#include "ayaboshi_version.h"
#include "hint_window.h"
#include "main_window.h"
#include "placement.h"
#include "results_file.h"
#include "review.h"
#include "rules_window.h"
#include "settings_file.h"
#include "stats_window.h"
#include "texts.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

namespace {

const QString kHintGroup = QStringLiteral("hint");
const QString kHintKey = QStringLiteral("shown");
const QString kTipGroup = QStringLiteral("tip");
const QString kTipKey = QStringLiteral("seen");
const QString kResultGroup = QStringLiteral("result");
const QString kResultKey = QStringLiteral("shown");
const QString kPracticeGroup = QStringLiteral("practice");
const QString kPracticeKey = QStringLiteral("on");
const QString kSpeedGroup = QStringLiteral("speed");
const QString kSpeedKey = QStringLiteral("factor");
// 標準, ×2, ×4: the menu's entries, in its order.
constexpr std::array<int, 3> kSpeeds{1, 2, 4};
constexpr int kNoticeMs = 2500;
// Long enough to be read whole; the 成績 window says it again while the file stays so.
constexpr int kHistoryNoteMs = 20000;

// Shown in front, and given the keys only when asked: a window that opens while a play runs
// must leave them with the main window. Qt keeps the wish on the native window once made.
void showInFront(QWidget& window, bool takeKeys) {
  window.setAttribute(Qt::WA_ShowWithoutActivating, !takeKeys);
  if (QWindow* handle = window.windowHandle()) handle->setProperty("_q_showWithoutActivating", !takeKeys);
  window.show();
  window.raise();
  if (takeKeys) window.activateWindow();
}

}  // namespace

ExtraWindows::ExtraWindows(MainWindow& window) : QObject(&window), window_(window) {
  const auto action = [this](const QString& text, const QKeySequence& key, auto slot) {
    auto* a = new QAction(text, this);
    connect(a, &QAction::triggered, this, slot);
    if (!key.isEmpty()) {
      // The key works from the start, the menu only shows it: a shortcut of the main window,
      // like the game's own keys.
      a->setShortcut(key);
      a->setShortcutVisibleInContextMenu(true);
      // Shown in the menus, taken by the shortcut below: the action's own would make the key
      // ambiguous once the menu bar holds it.
      a->setShortcutContext(Qt::WidgetShortcut);
      auto* shortcut = new QShortcut(key, &window_);
      connect(shortcut, &QShortcut::activated, a, &QAction::trigger);
    }
    return a;
  };
  rules_ = action(QStringLiteral("遊び方"), QKeySequence(Qt::Key_F1), [this] { showRules(); });
  stats_ = action(QStringLiteral("成績"), QKeySequence(Qt::Key_F2), [this] { showStats(); });
  hint_ = action(QStringLiteral("ヒントを表示"), QKeySequence(Qt::Key_H), [this] { toggleHint(); });
  about_ = action(QStringLiteral("バージョン情報"), QKeySequence(), [this] { showAbout(); });
  result_ = action(QStringLiteral("ゲーム結果を表示"), QKeySequence(),
                   [this] { setResultWanted(!resultWanted()); });
  practice_ = action(QStringLiteral("練習（損なホールドを知らせる）"), QKeySequence(),
                     [this] { setPracticeWanted(!practiceWanted()); });
  practice_->setObjectName(QStringLiteral("actionPractice"));
  practice_->setCheckable(true);
  connect(practice_, &QAction::toggled, this, [this](bool) { practice_->setChecked(practiceWanted()); });
  rules_->setObjectName(QStringLiteral("actionRules"));
  stats_->setObjectName(QStringLiteral("actionStats"));
  hint_->setObjectName(QStringLiteral("actionHint"));
  about_->setObjectName(QStringLiteral("actionAbout"));
  result_->setObjectName(QStringLiteral("actionResult"));
  hint_->setCheckable(true);
  result_->setCheckable(true);
  // Toggled by hand in the actions above, so the checkbox only shows the setting.
  connect(hint_, &QAction::toggled, this, [this](bool) { hint_->setChecked(hintWanted()); });
  connect(result_, &QAction::toggled, this, [this](bool) { result_->setChecked(resultWanted()); });

  // 速度: one of three, each with Ctrl and its factor as its key.
  speedMenu_ = new QMenu(QStringLiteral("速度"), &window_);
  speedMenu_->setObjectName(QStringLiteral("speedMenu"));
  auto* speeds = new QActionGroup(this);
  for (const int speed : kSpeeds) {
    QAction* a =
        action(speed == 1 ? QStringLiteral("標準") : QStringLiteral("×%1").arg(speed),
               QKeySequence(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(Qt::Key_0 + speed))),
               [this, speed] { setSpeed(speed); });
    a->setObjectName(QStringLiteral("actionSpeed%1").arg(speed));
    a->setCheckable(true);
    a->setData(speed);
    speeds->addAction(a);
    speedMenu_->addAction(a);
  }
  showSpeed();
  connect(speedMenu_, &QMenu::aboutToShow, this, [this] { showSpeed(); });

  // Where a desktop player looks for them, beside 終了, which stays first: the same actions
  // as the right-click menu.
  QMenu* game = window_.menuBar()->addMenu(QStringLiteral("ゲーム"));
  game->setObjectName(QStringLiteral("gameMenu"));
  game->addActions({stats_, hint_, result_, practice_});
  game->addMenu(speedMenu_);
  QMenu* help = window_.menuBar()->addMenu(QStringLiteral("ヘルプ"));
  help->setObjectName(QStringLiteral("helpMenu"));
  help->addActions({rules_, about_});
  connect(game, &QMenu::aboutToShow, this, [this] {
    hint_->setChecked(hintWanted());
    result_->setChecked(resultWanted());
    practice_->setChecked(practiceWanted());
  });

  window_.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&window_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { contextMenu()->popup(window_.mapToGlobal(at)); });
  // From the keyboard where desktops open it, the Menu key and Shift+F10 (Qt turns the Menu
  // key into a keyboard context-menu event, seen in eventFilter).
  auto* menuKeys = new QShortcut(&window_);
  menuKeys->setKeys({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
  connect(menuKeys, &QShortcut::activated, this, &ExtraWindows::popUpMenuFromKeys);
  window_.setGameEndedListener(
      [this](const GameSummary& game, const SessionGame& kept) { gameEnded(game, kept); });
  window_.port().setResultsWriteListener(
      [this](const GameRecord& record) {
        recordComing_ = true;  // what the keeper says now is for this game's ゲーム結果
        history().recordComing(record,
                               QFile::encodeName(QString::fromStdString(window_.port().resultsFilePath())));
      },
      [this](WriteError error) {
        recordWritten_ = error == WriteError::None;
        history().recordWritten(error == WriteError::None);
      });
  window_.port().setPlayListeners(
      [this](const GameState& state, const std::array<bool, 3>& holds) {
        // Only a Change that went through counts: one taken back at the note was never made.
        if (practiceWanted()) practiceGame_ = true;
        judge_.changePressed(state, holds);
      },
      [this](int32_t points) { judge_.playSettled(points); });
  window_.port().setFinalBonusClosedListener([this] {
    // After the game's step, which may be the end of the program.
    QTimer::singleShot(0, this, [this] {
      if (!window_.game().ended()) showResult();
    });
  });
  window_.setChangeGate([this] { return changeAllowed(); });
  // Change comes and goes with the play's wait for it: the hint follows it.
  window_.widget(Widget::ChangeButton)->installEventFilter(this);
  watchTheTable();
}

void ExtraWindows::watchTheTable() {
  // The hint and the notes stay beside the main window wherever it goes.
  window_.installEventFilter(this);
  // The saved speed is read once the first frame is out: no timer runs before the first START.
  table_ = window_.centralWidget();
  table_->installEventFilter(this);
  // Where the mouse rests on the table, it learns of the menu.
  window_.centralWidget()->setToolTip(QStringLiteral(
      "右クリックでメニュー：遊び方（F1）・成績（F2）・ヒント（H）・速度（Ctrl+1/2/4）・バージョン情報"));
  // A history damaged since the last start is told now, not when the first game ends; a
  // player with no history yet has nothing to open.
  QTimer::singleShot(0, this, [this] {
    if (QFile::exists(History::defaultPath())) history().look();
  });
  tip_ = new FirstStartTip(
      window_, [] { return SettingsFile().boolValue(kTipGroup, kTipKey).value_or(false); },
      [] { SettingsFile().setBoolValue(kTipGroup, kTipKey, true); });
}

// Each of the player's windows: wholly on the main window's screen whenever it is asked for,
// and gone with Esc or Ctrl+W like any window of the desktop.
void ExtraWindows::prepare(QWidget& extra, bool beside, const std::function<void(int)>& narrowTo) {
  static const char* const kKeys = "ayaboshiCloseKeys";
  if (!extra.property(kKeys).toBool()) {
    extra.setProperty(kKeys, true);
    auto* keys = new QShortcut(&extra);
    keys->setKeys({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(keys, &QShortcut::activated, &extra, &QWidget::close);
  }
  if (beside) {
    placeBeside(extra, window_, narrowTo);
  } else {
    keepOnOwnersScreen(extra, window_);
  }
}

ExtraWindows::~ExtraWindows() = default;

WatchWindow* ExtraWindows::watch(std::vector<GameRecording> games) {
  if (games.empty()) return nullptr;
  // One at a time: a new one takes the old one's place.
  if (watchWindow_ != nullptr) {
    const QPoint at = watchWindow_->pos();
    delete watchWindow_;
    watchWindow_ = new WatchWindow(std::move(games), {}, &window_);
    watchWindow_->move(at);
  } else {
    watchWindow_ = new WatchWindow(std::move(games), {}, &window_);
    watchWindow_->adjustSize();
    placeBeside(*watchWindow_, window_);
  }
  watchWindow_->setAttribute(Qt::WA_DeleteOnClose);
  showInFront(*watchWindow_, true);
  return watchWindow_;
}

WatchWindow* ExtraWindows::watchLastGame() {
  if (sessionKept_.empty()) return nullptr;
  std::vector<GameRecording> games;
  games.reserve(sessionKept_.size());
  for (const SessionGame& kept : sessionKept_) games.push_back(kept.recording);
  return watch(std::move(games));
}

void ExtraWindows::popUpMenuFromKeys() {
  if (menu_ != nullptr && menu_->isVisible()) return;
  // At the widget with the keys, or amid the table.
  QWidget* at = window_.focusWidget() != nullptr ? window_.focusWidget() : window_.centralWidget();
  QMenu* menu = contextMenu();
  menu->popup(at->mapToGlobal(at->rect().center()));
  // Opened by a key, it opens on its first entry, which a screen reader reads: once it is on
  // the screen, or the entry's focus is told before the menu is there.
  QTimer::singleShot(0, menu, [menu] {
    if (!menu->isVisible()) return;
    menu->setActiveAction(nullptr);  // the entry of the last time is told again
    menu->setActiveAction(menu->actions().constFirst());
  });
}

QMenu* ExtraWindows::contextMenu() {
  if (menu_ == nullptr) {
    menu_ = new QMenu(&window_);
    menu_->setObjectName(QStringLiteral("extrasMenu"));
    // Qt's focus never left the widget under the menu, so it tells no focus as the menu goes:
    // a screen reader would stay on the menu's entry, and say nothing the next time it opens.
    connect(menu_, &QMenu::aboutToHide, this, [this] {
      QTimer::singleShot(0, this, [this] {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != &window_ || !QAccessible::isActive()) return;
        QAccessibleEvent back(focus, QAccessible::Focus);
        QAccessible::updateAccessibility(&back);
      });
    });
    menu_->addAction(rules_);
    menu_->addAction(stats_);
    menu_->addAction(hint_);
    menu_->addAction(result_);
    menu_->addAction(practice_);
    menu_->addMenu(speedMenu_);
    menu_->addSeparator();
    menu_->addAction(about_);
  }
  hint_->setChecked(hintWanted());
  result_->setChecked(resultWanted());
  practice_->setChecked(practiceWanted());
  return menu_;
}

HistoryKeeper& ExtraWindows::history() {
  // Made, and the file opened, the first time a game ends or 成績 opens.
  if (!history_) {
    history_ = std::make_unique<HistoryKeeper>(History::defaultFolder());
    connect(history_.get(), &HistoryKeeper::problem, this, [this](const QString& problem) { tell(problem); });
    connect(history_.get(), &HistoryKeeper::replayRead, this, [this](const KeptReplay& replay) {
      if (replay.id != replayWanted_ || reviewWindow_ == nullptr) return;
      replayWanted_ = 0;
      if (replay.problem != ReplayProblem::None || replay.games.empty()) {
        reviewWindow_->showProblem(replay.problem);
      } else {
        reviewWindow_->showGame(replay.games, reviewWindow_->title());
      }
    });
    connect(history_.get(), &HistoryKeeper::recentReplaysRead, this,
            [this](const std::optional<std::vector<KeptReplay>>& replays) { learnFromRecent(replays); });
    connect(history_.get(), &HistoryKeeper::placeRead, this, [this](const HistoryPlaceRead& read) {
      lastPlace_ = read;
      if (resultWindow_ != nullptr && resultWindow_->isVisible()) {
        showPlace();
        // Read after the window opened: told on its own.
        if (lastResult_ && lastPlace_->total == lastResult_->game.total())
          window_.announcer().say(resultWindow_->placeText(), QStringLiteral("place"));
      }
    });
  }
  return *history_;
}

void ExtraWindows::showRules() {
  // Its key table says all the tip said, and more: the tip goes rather than lie under it.
  if (tip_ != nullptr) tip_->close();
  if (rulesWindow_ == nullptr) rulesWindow_ = new RulesWindow(&window_);
  prepare(*rulesWindow_);
  rulesWindow_->show();
  rulesWindow_->raise();
  rulesWindow_->activateWindow();
}

void ExtraWindows::showStats() {
  if (statsWindow_ == nullptr) {
    statsWindow_ = new StatsWindow(history(), &window_);
    connect(statsWindow_, &StatsWindow::reviewWanted, this, &ExtraWindows::showKeptReview);
    connect(statsWindow_, &StatsWindow::learnRecentWanted, this, &ExtraWindows::showLearnRecent);
  } else {
    statsWindow_->refresh();
  }
  prepare(*statsWindow_);
  statsWindow_->show();
  statsWindow_->raise();
  statsWindow_->activateWindow();
}

QString ExtraWindows::aboutText() {
  const QString kekka =
      QDir::current().absoluteFilePath(QString::fromLatin1(kResultsFileName.data(), kResultsFileName.size()));
  return QStringLiteral(
             "<h3>%1</h3>"
             "<p>バージョン %2</p>"
             "<p>ライセンス：MIT（LICENSE ファイル）<br>"
             "カードの絵は、このゲームのために描いたゲーム自身のものです。</p>"
             "<p>Qt %3</p>"
             "<p>結果ファイル：%4<br>成績：%5</p>")
      .arg(toQString(kAppTitle), toQString(kVersion), QString::fromLatin1(qVersion()), kekka.toHtmlEscaped(),
           History::defaultPath().toHtmlEscaped());
}

void ExtraWindows::showAbout() {
  if (aboutWindow_ == nullptr) {
    // Its size is its text's: no maximise button, and a 閉じる of its own.
    aboutWindow_ = new QWidget(&window_, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    aboutWindow_->setObjectName(QStringLiteral("aboutWindow"));
    aboutWindow_->setWindowTitle(QStringLiteral("バージョン情報"));
    setAccessibleRole(aboutWindow_, QAccessible::Dialog);
    aboutWindow_->setAccessibleDescription(plainWords(aboutText()));
    auto* label = new QLabel(aboutText(), aboutWindow_);
    label->setObjectName(QStringLiteral("aboutText"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMargin(16);
    auto* close = new QPushButton(QStringLiteral("閉じる"), aboutWindow_);
    close->setObjectName(QStringLiteral("aboutClose"));
    connect(close, &QPushButton::clicked, aboutWindow_, &QWidget::close);
    auto* layout = new QVBoxLayout(aboutWindow_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label);
    layout->addWidget(close, 0, Qt::AlignRight);
    close->setFocus();
  }
  prepare(*aboutWindow_);
  aboutWindow_->show();
  aboutWindow_->raise();
  aboutWindow_->activateWindow();  // Esc closes it at once
}

void ExtraWindows::toggleHint() {
  setHintWanted(!hintWanted());
  // In the wait for Change the hint itself comes or goes; elsewhere a short note says it, in
  // the place beside the table that the first start's tip takes (the tip goes: H is learnt).
  if (waitingForChange()) return;
  if (tip_ != nullptr) tip_->close();
  if (hintNotice_ == nullptr)
    hintNotice_ = new NoteWindow(&window_, QStringLiteral("hintNotice"), QStringLiteral("ヒントの設定"));
  hintNotice_->showText(hintWanted() ? QStringLiteral("ヒントを表示します<br><small>カードが配られ、Change "
                                                      "を待つ間に出ます</small>")
                                     : QStringLiteral("ヒントを表示しません"),
                        kNoticeMs);
}

bool ExtraWindows::hintWanted() {
  if (hintSetting_ < 0) hintSetting_ = SettingsFile().boolValue(kHintGroup, kHintKey).value_or(false) ? 1 : 0;
  return hintSetting_ == 1;
}

void ExtraWindows::setHintWanted(bool wanted) {
  hintSetting_ = wanted ? 1 : 0;
  SettingsFile().setBoolValue(kHintGroup, kHintKey, wanted);
  hint_->setChecked(wanted);
  updateHint();
}

bool ExtraWindows::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_) {
    if (event->type() == QEvent::Paint) {
      table_->removeEventFilter(this);
      // After the whole repaint pass, once the frame is out.
      QTimer::singleShot(0, this, [this] { takeSavedSpeed(); });
    }
    return QObject::eventFilter(watched, event);
  }
  if (watched == &window_) {
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
      popUpMenuFromKeys();
      return true;
    }
    if (event->type() == QEvent::Move) {
      if (hintWindow_ != nullptr && hintWindow_->isVisible()) hintWindow_->follow();
      if (hintNotice_ != nullptr && hintNotice_->isVisible()) hintNotice_->follow();
      if (historyNote_ != nullptr && historyNote_->isVisible()) historyNote_->follow();
    }
    return QObject::eventFilter(watched, event);
  }
  if (event->type() == QEvent::EnabledChange) updateHint();
  return QObject::eventFilter(watched, event);
}

bool ExtraWindows::waitingForChange() {
  return window_.widget(Widget::ChangeButton)->isEnabled() && !window_.game().ended();
}

void ExtraWindows::updateHint() {
  if (waitingForChange() && hintWanted()) {
    if (hintWindow_ == nullptr) hintWindow_ = new HintWindow(window_.game(), &window_);
    if (hintNotice_ != nullptr) hintNotice_->hide();  // the hint stands where the note did
    hintWindow_->showFor();
  } else if (hintWindow_ != nullptr) {
    hintWindow_->hide();
  }
}

void ExtraWindows::gameEnded(const GameSummary& game, const SessionGame& kept) {
  lastResult_ = GameResult{game, recordWritten_, judge_.gameEnded(), practiceGame_};
  practiceGame_ = false;
  lastKept_ = kept;
  // A game of another session starts the chain afresh: a session plays again from its load.
  if (!sessionKept_.empty() && sessionKept_.front().session != kept.session) sessionKept_.clear();
  sessionKept_.push_back(kept);
  recordWritten_.reset();
  lastPlace_.reset();
  resultDue_ = true;
  recordComing_ = false;
  // A game of which the window judged no play has no judgement to keep.
  const bool judged = lastResult_->judged && lastResult_->judged->plays > 0;
  history().gameEnded(game, judged ? lastResult_->judged : std::nullopt, kept, lastResult_->practice);
  // Asked now, behind the game's landing: read by the time the final bonus's window closes.
  if (resultWanted()) history().place(game.total());
}

void ExtraWindows::showResult() {
  if (!resultDue_ || !lastResult_) return;
  resultDue_ = false;
  if (!resultWanted()) return;
  if (resultWindow_ == nullptr) {
    resultWindow_ = new ResultWindow(&window_);
    connect(resultWindow_, &ResultWindow::rulesWanted, this, &ExtraWindows::showRules);
    connect(resultWindow_, &ResultWindow::statsWanted, this, &ExtraWindows::showStats);
    connect(resultWindow_, &ResultWindow::reviewWanted, this, &ExtraWindows::showReview);
    connect(resultWindow_, &ResultWindow::learnWanted, this, &ExtraWindows::showLearnLastGame);
    // START as the table's own key presses it: refused, as it would be, while START waits.
    connect(resultWindow_, &ResultWindow::nextGameWanted, this,
            [this] { window_.driver().input(InputKind::Start); });
    auto* watchKey = new QShortcut(QKeySequence(Qt::Key_W), resultWindow_);
    connect(watchKey, &QShortcut::activated, this, [this] { watchLastGame(); });
  }
  resultWindow_->setResult(*lastResult_);
  // What befell the history at this game's end, or a note of it still beside the table, is
  // told here, not in a window of its own beside this one.
  if (historyNote_ != nullptr && historyNote_->isVisible()) {
    historyNote_->hide();
    if (resultNote_.isEmpty()) resultNote_ = notedProblem_;
  }
  resultWindow_->setNote(resultNote_);
  resultNote_.clear();
  showPlace();
  resultWindow_->narrowTo(0);
  prepare(*resultWindow_, true, [this](int width) { resultWindow_->narrowTo(width); });
  // A START meanwhile (the final bonus's window also goes with the next deal): the keys are
  // the play's. A window that takes the keys is read as it opens; one that does not is told.
  const bool takeKeys = !window_.game().startLocked();
  showInFront(*resultWindow_, takeKeys);
  if (!takeKeys) {
    window_.announcer().say(QStringLiteral("ゲーム結果：") + resultWindow_->headlineText() +
                                QStringLiteral("。") + resultWindow_->placeText(),
                            QStringLiteral("result"));
  }
}

ReviewWindow& ExtraWindows::reviewWindow(const QString& title) {
  if (reviewWindow_ == nullptr) {
    reviewWindow_ = new ReviewWindow(&window_);
    connect(reviewWindow_, &ReviewWindow::watchWanted, this,
            [this](const std::vector<GameRecording>& games) { watch(games); });
    connect(reviewWindow_, &ReviewWindow::learnWanted, this, &ExtraWindows::showLearn);
  }
  reviewWindow_->showLoading(title);
  prepare(*reviewWindow_);
  reviewWindow_->show();
  reviewWindow_->raise();
  reviewWindow_->activateWindow();  // the arrows step through the plays at once
  return *reviewWindow_;
}

void ExtraWindows::showReview() {
  replayWanted_ = 0;
  ReviewWindow& review = reviewWindow(QStringLiteral("最後のゲーム"));
  if (sessionKept_.empty()) {
    review.showProblem(ReplayProblem::NoReplay);
    return;
  }
  std::vector<GameRecording> games;
  games.reserve(sessionKept_.size());
  for (const SessionGame& game : sessionKept_) games.push_back(game.recording);
  review.showGame(std::move(games), QStringLiteral("最後のゲーム"));
}

LearnWindow& ExtraWindows::learnWindow(const QString& title) {
  ++learnAsks_;
  if (learnWindow_ == nullptr) learnWindow_ = new LearnWindow(&window_);
  learnWindow_->showLoading(title);
  prepare(*learnWindow_);
  learnWindow_->show();
  learnWindow_->raise();
  learnWindow_->activateWindow();  // 1, 2, 3 and Enter at once
  return *learnWindow_;
}

void ExtraWindows::showLearn(const GameReview& review, const QString& title) {
  learnWindow(title).showGame(review, title);
}

void ExtraWindows::showLearnLastGame() {
  const QString title = QStringLiteral("最後のゲーム");
  learnWindow(title);
  if (sessionKept_.empty()) {
    learnWindow_->showProblem(ReviewWindow::problemText(ReplayProblem::NoReplay));
    return;
  }
  std::vector<GameRecording> games;
  games.reserve(sessionKept_.size());
  for (const SessionGame& game : sessionKept_) games.push_back(game.recording);
  const int ask = learnAsks_;
  reviewOffThread(this, std::move(games), [this, ask, title](const Reviewed& result) {
    if (ask != learnAsks_ || learnWindow_ == nullptr) return;
    if (result.review)
      learnWindow_->showGame(*result.review, title);
    else
      learnWindow_->showProblem(ReviewWindow::problemText(result.problem));
  });
}

void ExtraWindows::showLearnRecent() {
  learnWindow(recentTitle());
  recentAsk_ = learnAsks_;
  history().readRecentReplays(kRecentGames);
}

QString ExtraWindows::recentTitle() { return QStringLiteral("最近の %1 ゲーム").arg(kRecentGames); }

void ExtraWindows::learnFromRecent(const std::optional<std::vector<KeptReplay>>& replays) {
  const int ask = recentAsk_;
  recentAsk_ = 0;
  if (ask == 0 || ask != learnAsks_ || learnWindow_ == nullptr) return;
  if (!replays) {
    learnWindow_->showProblem(ReviewWindow::problemText(ReplayProblem::Unreadable));
    return;
  }
  std::vector<std::vector<GameRecording>> games;
  for (const KeptReplay& replay : *replays) {
    if (replay.problem == ReplayProblem::None && !replay.games.empty()) games.push_back(replay.games);
  }
  if (games.empty()) {
    learnWindow_->showProblem(QStringLiteral("振り返りできるゲームがありません"));
    return;
  }
  reviewOffThread(this, std::move(games), [this, ask](const std::vector<Reviewed>& reviewed) {
    if (ask != learnAsks_ || learnWindow_ == nullptr) return;
    // The costliest plays of all the games, shown as they were played: oldest game first.
    std::vector<PlayReview> plays;
    for (const Reviewed& one : reviewed) {
      if (!one.review) continue;
      for (const PlayReview& play : one.review->plays) {
        if (play.costly()) plays.push_back(play);
      }
    }
    std::vector<std::size_t> byCost(plays.size());
    std::iota(byCost.begin(), byCost.end(), std::size_t{0});
    std::stable_sort(byCost.begin(), byCost.end(),
                     [&plays](std::size_t a, std::size_t b) { return plays[a].cost > plays[b].cost; });
    byCost.resize(std::min(byCost.size(), static_cast<std::size_t>(kRecentPlays)));
    std::sort(byCost.begin(), byCost.end());
    std::vector<PlayReview> kept;
    for (const std::size_t i : byCost) kept.push_back(plays[i]);
    learnWindow_->showPlays(std::move(kept), recentTitle());
  });
}

void ExtraWindows::showKeptReview(qint64 id, const QString& title) {
  reviewWindow(title);
  // Read behind the games waiting to land; replayRead brings them.
  replayWanted_ = id;
  history().readReplay(id);
}

// The last place read, if it is the last game's.
void ExtraWindows::showPlace() {
  if (lastPlace_ && lastResult_ && lastPlace_->total == lastResult_->game.total())
    resultWindow_->setPlace(*lastPlace_);
}

bool ExtraWindows::resultWanted() {
  if (resultSetting_ < 0)
    resultSetting_ = SettingsFile().boolValue(kResultGroup, kResultKey).value_or(true) ? 1 : 0;
  return resultSetting_ == 1;
}

void ExtraWindows::setResultWanted(bool wanted) {
  resultSetting_ = wanted ? 1 : 0;
  SettingsFile().setBoolValue(kResultGroup, kResultKey, wanted);
  result_->setChecked(wanted);
}

bool ExtraWindows::practiceWanted() {
  if (practiceSetting_ < 0)
    practiceSetting_ = SettingsFile().boolValue(kPracticeGroup, kPracticeKey).value_or(false) ? 1 : 0;
  return practiceSetting_ == 1;
}

void ExtraWindows::setPracticeWanted(bool wanted) {
  practiceSetting_ = wanted ? 1 : 0;
  SettingsFile().setBoolValue(kPracticeGroup, kPracticeKey, wanted);
  practice_->setChecked(wanted);
}

bool ExtraWindows::changeAllowed() {
  if (!practiceWanted() || !waitingForChange() || window_.driver().modal()) return true;
  const GameState& state = window_.game().state();
  if (!state.holdsEnabled()) return true;
  const std::array<bool, 3> holds{state.holdMarks[0] != 0, state.holdMarks[1] != 0, state.holdMarks[2] != 0};
  const PlayJudgement judged = judgePlay(state, holds, &odds_);
  const double cost = -judged.skill();
  if (cost < costlyFrom(judged.bestExpectation)) return true;

  if (practiceNote_ == nullptr) {
    practiceNote_ = new QDialog(&window_, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    practiceNote_->setObjectName(QStringLiteral("practiceNote"));
    practiceNote_->setWindowTitle(QStringLiteral("練習"));
    auto* text = new QLabel(practiceNote_);
    text->setObjectName(QStringLiteral("practiceText"));
    text->setMargin(12);
    auto* goOn = new QPushButton(QStringLiteral("このまま交換"), practiceNote_);
    goOn->setObjectName(QStringLiteral("practiceChange"));
    goOn->setToolTip(QStringLiteral("この持ち方で交換する（Enter キー）"));
    goOn->setDefault(true);
    auto* back = new QPushButton(QStringLiteral("選び直す"), practiceNote_);
    back->setObjectName(QStringLiteral("practiceBack"));
    back->setToolTip(QStringLiteral("ホールドを選び直す（Esc キー）"));
    back->setAutoDefault(false);
    connect(goOn, &QPushButton::clicked, practiceNote_, &QDialog::accept);
    connect(back, &QPushButton::clicked, practiceNote_, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(goOn);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(practiceNote_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(text);
    layout->addLayout(buttons);
  }
  const QString words = QStringLiteral("この持ち方は期待値で %1 点低くなります").arg(expectedPoints(cost));
  practiceNote_->findChild<QLabel*>(QStringLiteral("practiceText"))->setText(words);
  practiceNote_->setAccessibleDescription(words);
  practiceNote_->findChild<QPushButton*>(QStringLiteral("practiceChange"))->setFocus();
  placeBeside(*practiceNote_, window_);
  // Game time stands still while the player thinks, as in a message box: the Change that
  // goes through is kept at the game time it reached the game, and the game plays again.
  const ModalScope still(&window_.driver());
  return practiceNote_->exec() == QDialog::Accepted;
}

int ExtraWindows::speed() const { return window_.driver().speed(); }

void ExtraWindows::setSpeed(int speed) {
  speedChosen_ = true;
  window_.driver().setSpeed(speed);
  SettingsFile().setIntValue(kSpeedGroup, kSpeedKey, speed);
  showSpeed();
}

void ExtraWindows::takeSavedSpeed() {
  if (speedChosen_) return;
  // A value that is none of the menu's speeds (another version's, or the player's typing) is 標準.
  const int saved = SettingsFile().intValue(kSpeedGroup, kSpeedKey).value_or(1);
  window_.driver().setSpeed(std::find(kSpeeds.begin(), kSpeeds.end(), saved) != kSpeeds.end() ? saved : 1);
  showSpeed();
}

// The driver's speed, checked in the menu.
void ExtraWindows::showSpeed() {
  for (QAction* a : speedMenu_->actions()) a->setChecked(a->data().toInt() == speed());
}

void ExtraWindows::tell(const QString& problem) {
  if (problem.isEmpty()) return;
  // Where the player looks at the history, it says so there; else a note beside the table
  // says it once, without taking the keys or stopping the game; at a game's end ゲーム結果,
  // which is about to open or is open, says it.
  if (statsWindow_ != nullptr && statsWindow_->isVisible()) {
    statsWindow_->tell(problem);
    return;
  }
  if (told_) return;
  told_ = true;
  if ((resultDue_ || recordComing_) && resultWanted()) {
    resultNote_ = problem;
    return;
  }
  if (resultWindow_ != nullptr && resultWindow_->isVisible()) {
    resultWindow_->setNote(problem);
    resultWindow_->narrowTo(0);
    placeBeside(*resultWindow_, window_, [this](int width) { resultWindow_->narrowTo(width); });
    return;
  }
  if (historyNote_ == nullptr)
    historyNote_ = new NoteWindow(&window_, QStringLiteral("historyNote"), QStringLiteral("成績の記録"));
  notedProblem_ = problem;
  historyNote_->showText(
      QStringLiteral("<b>成績の記録について</b><br>%1<br>ゲームはこのまま続けられます。")
          .arg(withPathBreaks(problem.toHtmlEscaped()).replace(QLatin1Char('\n'), QStringLiteral("<br>"))),
      kHistoryNoteMs);
}

}  // namespace ayaboshi::ui
