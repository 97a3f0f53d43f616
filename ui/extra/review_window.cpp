/*
 * Builds the review window and works out the reviews it shows. showGame keeps the session's
 * recordings, counts the request and passes them to reviewOffThread, which replays and judges them
 * on a pool thread with a cache of its own and hands a Reviewed back on the window's thread.
 * reviewed then fills the summary, chooses the plays to step through and shows the first. After
 * each change to review_, shown_ or at_, showStatus, fillPlay and describe run again, so the
 * buttons, the visible parts and the accessible description follow that state. The helpers at the
 * top turn hold masks, faces and slots into pictures and words.
 */
#include "review_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QSaveFile>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "accessibility.h"
#include "odds.h"
#include "picture_box.h"
#include "placement.h"
#include "texts.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

namespace {

// Sizes of the picture area only; cardLabel adds the hold frame on every side, so a dealt label is
// 66 by 96 and a drawn one 42 by 60.
constexpr QSize kDealtSize(60, 90);
constexpr QSize kDrawnSize(36, 54);
// Cards drawn at twice the pixels they take, or the screen's density if higher: sharp at 200 %.
constexpr qreal kCardDensity = 2.0;
// Holds of equal expectation are all best: the judge counts a tie as a best hold.
constexpr double kTie = 1e-9;
// Slot names indexed 0 to 2, shared by the header row, holdName and cardsInWords, so all three
// name the slots alike.
const std::array<QString, 3> kPlaces{QStringLiteral("左"), QStringLiteral("中央"), QStringLiteral("右")};

// Bit n of a mask means slot n is held: mask 5 is left and right held, centre not. Masks 0 to 7
// are the indices into a play's expected values.
std::array<bool, 3> holdsOf(int mask) { return {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0}; }
// The inverse of holdsOf: {true, false, true} gives 1 | 4 = 5, the same index the table and the
// cost line use.
int maskOf(const std::array<bool, 3>& holds) {
  return (holds[0] ? 1 : 0) | (holds[1] ? 2 : 0) | (holds[2] ? 4 : 0);
}

// 「左・右」, 「なし」 for none.
QString holdName(const std::array<bool, 3>& holds) {
  // Slots are listed left to right, so mask 6 reads 中央・右.
  QStringList held;
  for (std::size_t slot = 0; slot < holds.size(); ++slot) {
    if (holds[slot]) held << kPlaces[slot];
  }
  return held.isEmpty() ? QStringLiteral("なし") : held.join(QStringLiteral("・"));
}

QString cardName(FaceIndex face) { return PictureBox::describe(Picture::face(face)); }

// 「左 楓、中央 楓、右 義弘」
QString cardsInWords(const std::array<FaceIndex, 3>& faces) {
  QStringList cards;
  for (std::size_t slot = 0; slot < faces.size(); ++slot)
    cards << kPlaces[slot] + QLatin1Char(' ') + cardName(faces[slot]);
  return cards.join(QStringLiteral("、"));
}

// Plain text, so a card or title is never taken as rich-text markup.
QLabel* textLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  // Read with the window as one text (its description), not line by line a second time.
  setAccessibleRole(label, QAccessible::Paragraph);
  return label;
}

// A card's picture inside a frame that shows whether it was held.
constexpr int kHoldFrame = 3;

// The label is fixed at the picture size plus kHoldFrame on each side, so the border drawn for a
// held card never shrinks the picture or moves the layout.
QLabel* cardLabel(QWidget* parent, QSize size) {
  auto* label = new QLabel(parent);
  label->setFixedSize(size + QSize(2 * kHoldFrame, 2 * kHoldFrame));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// The picture size is recovered by taking the frame back off the label's fixed size, so this must
// stay in step with cardLabel. An unheld card clears the style sheet and leaves the frame's space
// empty.
void showCard(QLabel* label, FaceIndex face, bool held = false) {
  const QSize size = label->size() - QSize(2 * kHoldFrame, 2 * kHoldFrame);
  label->setPixmap(
      PictureBox::rendered(Picture::face(face), size, std::max(kCardDensity, label->devicePixelRatioF())));
  label->setStyleSheet(
      held ? QStringLiteral("QLabel { border: %1px solid palette(highlight); }").arg(kHoldFrame) : QString());
  label->setAccessibleName(cardName(face));
}

}  // namespace

// The watcher is a child of context, so if context is destroyed first the watcher goes with it.
// The finished connection has context as its receiver, so done runs on context's thread and never
// after context is gone.
void reviewOffThread(QObject* context, std::vector<std::vector<GameRecording>> games,
                     std::function<void(const std::vector<Reviewed>&)> done) {
  auto* watcher = new QFutureWatcher<std::vector<Reviewed>>(context);
  QObject::connect(watcher, &QFutureWatcher<std::vector<Reviewed>>::finished, context,
                   [watcher, done = std::move(done)] {
                     // deleteLater rather than delete: the watcher is still emitting finished. The
                     // result is read before control returns to the event loop, where the deletion
                     // happens.
                     watcher->deleteLater();
                     done(watcher->result());
                   });
  // Every play of every game of the session is played again and judged exactly: seconds for
  // a long session, so never on the thread that runs the table's clock. A cache of its own:
  // the window's judge uses its cache meanwhile.
  watcher->setFuture(QtConcurrent::run([games = std::move(games)] {
    // One Reviewed per inner list, in the order given.
    std::vector<Reviewed> out(games.size());
    OddsCache cache;
    for (std::size_t i = 0; i < games.size(); ++i) {
      out[i].review = reviewGame(games[i], &out[i].problem, &cache);
      // When reviewGame gives no review but names no problem, NotExact is recorded, so the window
      // always has a reason to show.
      if (!out[i].review && out[i].problem == ReviewProblem::None) out[i].problem = ReviewProblem::NotExact;
    }
    return out;
  }));
}

// Wraps the one game as a list of one and unwraps the one result, so both overloads share the
// thread code. front() has an entry because exactly one list was pushed.
void reviewOffThread(QObject* context, std::vector<GameRecording> games,
                     std::function<void(const Reviewed&)> done) {
  std::vector<std::vector<GameRecording>> one;
  one.push_back(std::move(games));
  reviewOffThread(context, std::move(one), [done = std::move(done)](const std::vector<Reviewed>& reviewed) {
    done(reviewed.front());
  });
}

// kCostlyPlayShare is a fraction shown as a percentage: a share of 0.25 would read 25 %.
QString costlyPlayWords() {
  return QStringLiteral("最善の期待値の %1 % 以上、かつ %2 点以上損をしたプレイ")
      .arg(QString::number(kCostlyPlayShare * 100), QString::number(kCostlyPlayFloor));
}

// Every widget is made here once; fillPlay only changes their contents. With CustomizeWindowHint
// and only the title, system menu and close hints, no minimise or maximise button is shown.
ReviewWindow::ReviewWindow(QWidget* owner)
    // Its size is its contents': no maximise button.
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      summary_(textLabel(this, "reviewSummary")),
      status_(textLabel(this, "reviewStatus")),
      play_(new QWidget(this)),
      position_(textLabel(play_, "reviewPosition")),
      kind_(textLabel(play_, "reviewKind")),
      cost_(textLabel(play_, "reviewCost")),
      points_(textLabel(play_, "reviewPoints")),
      holds_(new QTableWidget(8, 3, play_)),
      previous_(new QPushButton(QStringLiteral("← 前へ"), this)),
      next_(new QPushButton(QStringLiteral("次へ →"), this)),
      watch_(new QPushButton(QStringLiteral("再生 (W)"), this)),
      export_(new QPushButton(QStringLiteral("リプレイを書き出す…"), this)),
      learn_(new QPushButton(QStringLiteral("ミスから学ぶ (L)"), this)),
      costlyOnly_(new QCheckBox(QStringLiteral("損をしたプレイだけ"), this)) {
  setObjectName(QStringLiteral("reviewWindow"));
  setWindowTitle(QStringLiteral("振り返り"));
  setAccessibleRole(this, QAccessible::Dialog);
  previous_->setObjectName(QStringLiteral("reviewPrevious"));
  next_->setObjectName(QStringLiteral("reviewNext"));
  costlyOnly_->setObjectName(QStringLiteral("reviewCostlyOnly"));
  costlyOnly_->setToolTip(costlyPlayWords() + QStringLiteral("だけを順に見ます"));
  // Problem texts are long sentences; wrapping keeps them within the play's width set below.
  status_->setWordWrap(true);
  QFont bold = position_->font();
  bold.setBold(true);
  position_->setFont(bold);
  QFont big = summary_->font();
  big.setPointSizeF(big.pointSizeF() * 1.15);
  summary_->setFont(big);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // The dealt cards, a column each, with the holds chosen and the best under them.
  auto* cards = new QGridLayout;
  // Grid rows: 0 slot names, 1 dealt cards, 2 chosen marks, 3 best marks. Column 0 holds the row
  // headers, and column 4 takes the stretch so the cards pack to the left.
  cards->setHorizontalSpacing(10);
  cards->setVerticalSpacing(2);
  auto* chosenHeader = textLabel(play_, "reviewChosenHeader");
  chosenHeader->setText(QStringLiteral("選んだ"));
  auto* bestHeader = textLabel(play_, "reviewBestHeader");
  bestHeader->setText(QStringLiteral("最善"));
  cards->addWidget(chosenHeader, 2, 0);
  cards->addWidget(bestHeader, 3, 0);
  // The redrawn cards sit in their own row under the cost line, not in the grid.
  auto* drawnRow = new QHBoxLayout;
  drawnRow->setSpacing(4);
  auto* drawnHeader = textLabel(play_, "reviewDrawnHeader");
  drawnHeader->setText(QStringLiteral("引き直した結果"));
  drawnRow->addWidget(drawnHeader);
  for (int slot = 0; slot < 3; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    auto* place = textLabel(play_, "reviewPlace");
    place->setText(kPlaces[s]);
    cards->addWidget(place, 0, slot + 1, Qt::AlignHCenter);
    dealt_[s] = cardLabel(play_, kDealtSize);
    dealt_[s]->setObjectName(QStringLiteral("reviewDealt%1").arg(slot));
    cards->addWidget(dealt_[s], 1, slot + 1, Qt::AlignHCenter);
    chosen_[s] = textLabel(play_, "reviewChosen");
    best_[s] = textLabel(play_, "reviewBest");
    cards->addWidget(chosen_[s], 2, slot + 1, Qt::AlignHCenter);
    cards->addWidget(best_[s], 3, slot + 1, Qt::AlignHCenter);
    drawn_[s] = cardLabel(play_, kDrawnSize);
    drawn_[s]->setObjectName(QStringLiteral("reviewDrawn%1").arg(slot));
    drawnRow->addWidget(drawn_[s]);
  }
  drawnRow->addStretch(1);
  cards->setColumnStretch(4, 1);

  // Every hold with its expectation, best first: a table of eight rows, all in sight.
  holds_->setObjectName(QStringLiteral("reviewHolds"));
  // The third column has no header; it carries the 選んだ and 最善 marks.
  holds_->setHorizontalHeaderLabels(
      {QStringLiteral("ホールド"), QStringLiteral("期待値"), QStringLiteral("")});
  holds_->setAccessibleName(QStringLiteral("ホールドごとの期待値"));
  holds_->verticalHeader()->hide();
  holds_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  holds_->setSelectionMode(QAbstractItemView::NoSelection);
  // The arrows step through the plays, never through the table.
  holds_->setFocusPolicy(Qt::NoFocus);
  // With the scroll bars off and the fixed size worked out below, all eight rows and three columns
  // are in sight at once.
  holds_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  holds_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  holds_->setWordWrap(false);
  {
    // Each column is as wide as its widest possible text, in the body or header font, plus two
    // digit widths of padding. The expectation column is sized from the text of -kPointsLimit
    // points.
    const QFontMetrics body(holds_->font());
    const QFontMetrics head(holds_->horizontalHeader()->font());
    const int padding = body.horizontalAdvance(QLatin1Char('0')) * 2;
    const QStringList widest{QStringLiteral("左・中央・右"),
                             expectedPoints(-static_cast<double>(kPointsLimit)) + QStringLiteral(" 点"),
                             QStringLiteral("選んだ・最善")};
    int width = 0;
    for (int c = 0; c < 3; ++c) {
      const int w = std::max(body.horizontalAdvance(widest[c]), head.horizontalAdvance(widest[c])) + padding;
      holds_->setColumnWidth(c, w);
      width += w;
    }
    // The last section fills whatever space the fixed size leaves after the three computed widths.
    holds_->horizontalHeader()->setStretchLastSection(true);
    // Row height is the font height plus 6. The table is the column widths by the header plus
    // eight rows, with the frame added on both sides of each.
    const int row = body.height() + 6;
    for (int r = 0; r < 8; ++r) holds_->setRowHeight(r, row);
    holds_->verticalHeader()->setDefaultSectionSize(row);
    holds_->setFixedSize(width + 2 * holds_->frameWidth(), holds_->horizontalHeader()->sizeHint().height() +
                                                               8 * row + 2 * holds_->frameWidth());
  }

  auto* left = new QVBoxLayout;
  auto* top = new QHBoxLayout;
  top->addWidget(position_);
  top->addSpacing(12);
  top->addWidget(kind_);
  top->addStretch(1);
  left->addLayout(top);
  left->addLayout(cards);
  left->addSpacing(4);
  left->addWidget(cost_);
  left->addLayout(drawnRow);
  left->addWidget(points_);
  left->addStretch(1);
  // The play area: the words and cards on the left, the holds table on the right, held at the top.
  auto* playLayout = new QHBoxLayout(play_);
  playLayout->setContentsMargins(0, 0, 0, 0);
  playLayout->setSpacing(16);
  playLayout->addLayout(left);
  playLayout->addWidget(holds_, 0, Qt::AlignTop);

  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("reviewClose"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  connect(previous_, &QPushButton::clicked, this, [this] { step(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { step(1); });
  watch_->setObjectName(QStringLiteral("reviewWatch"));
  export_->setObjectName(QStringLiteral("reviewExport"));
  watch_->setToolTip(QStringLiteral("このゲームをもう一度、別のウィンドウで再生します"));
  export_->setToolTip(QStringLiteral("ayaboshi-sim replay で再生できるスクリプトとして保存します"));
  // Shared by the button and the W key. The key fires even while the button is disabled, so the
  // review is checked here. The whole session's recordings are sent, not only the reviewed game.
  const auto watch = [this] {
    if (review_) emit watchWanted(games_);
  };
  connect(watch_, &QPushButton::clicked, this, watch);
  connect(export_, &QPushButton::clicked, this, [this] { exportReplay(); });
  learn_->setObjectName(QStringLiteral("reviewLearn"));
  // The same condition that enables the button, checked again because the L shortcut ignores the
  // button's state.
  const auto learn = [this] {
    if (review_ && review_->costlyPlays() > 0) emit learnWanted(*review_, title_);
  };
  connect(learn_, &QPushButton::clicked, this, learn);
  // Turning the filter on or off rebuilds shown_, keeping the current play where it can, then
  // redraws and announces.
  connect(costlyOnly_, &QCheckBox::toggled, this, [this] {
    choosePlays();
    showPlay();
    describe(true);
  });
  // Window-wide shortcuts. The holds table takes no focus, so the arrow keys always reach them.
  const auto key = [this](Qt::Key k, auto slot) {
    connect(new QShortcut(QKeySequence(k), this), &QShortcut::activated, this, slot);
  };
  key(Qt::Key_Left, [this] { step(-1); });
  key(Qt::Key_Right, [this] { step(1); });
  key(Qt::Key_Home, [this] { toFirst(); });
  key(Qt::Key_End, [this] { toLast(); });
  key(Qt::Key_W, watch);
  key(Qt::Key_L, learn);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(previous_);
  buttons->addWidget(next_);
  buttons->addSpacing(12);
  buttons->addWidget(costlyOnly_);
  buttons->addStretch(1);
  buttons->addWidget(learn_);
  buttons->addWidget(watch_);
  buttons->addWidget(export_);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  // The window takes its layout's size hint whenever parts show or hide, and the player cannot
  // resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(summary_);
  layout->addWidget(status_);
  layout->addWidget(play_);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // The status stands in the play's place, as wide as the play would be.
  status_->setMinimumWidth(play_->sizeHint().width());
  close->setFocus();
  // Before any review: the buttons are disabled, the play area is hidden, and the empty status
  // holds the window's width.
  showStatus(QString());
}

// None gives an empty text. The return after the switch covers values outside the listed cases.
QString ReviewWindow::problemText(ReplayProblem problem) {
  switch (problem) {
    case ReplayProblem::None: return {};
    case ReplayProblem::NoReplay:
      return QStringLiteral("このゲームは記録が古く、振り返りできません（リプレイなし）");
    case ReplayProblem::Damaged: return QStringLiteral("このゲームの記録が壊れていて、振り返りできません");
    case ReplayProblem::NewerFormat:
      return QStringLiteral("このゲームは新しい版のゲームで記録されたので、この版では振り返りできません");
    case ReplayProblem::EarlierGameMissing:
      return QStringLiteral(
          "起動してからこのゲームまでに遊んだゲームの記録がそろっていないので、振り返りできません");
    case ReplayProblem::Unreadable: return QStringLiteral("成績のファイルを読めないので、振り返りできません");
  }
  return {};
}

// Every review problem other than None gets the same sentence.
QString ReviewWindow::problemText(ReviewProblem problem) {
  if (problem == ReviewProblem::None) return {};
  return QStringLiteral("記録からこのゲームをそのとおりに遊び直せなかったので、振り返りできません");
}

// Counting the request here makes a review still running for an earlier request drop its answer.
// review_ and shown_ are cleared before showStatus, so the buttons disable and the play area
// hides.
void ReviewWindow::showLoading(const QString& title) {
  ++asks_;  // what comes for an earlier game is not this one's
  title_ = title;
  setWindowTitle(title.isEmpty() ? QStringLiteral("振り返り") : QStringLiteral("振り返り — ") + title);
  review_.reset();
  shown_.clear();
  loading_ = true;
  showStatus(QStringLiteral("読み込み中…"));
}

void ReviewWindow::showGame(std::vector<GameRecording> games, const QString& title) {
  showLoading(title);
  // Copied before the move, so watching and exporting use the same recordings the review is made
  // from.
  games_ = games;
  // The answer is shown only if no request came after it: asked as 3, then another game opened
  // (asks_ 4), the answer for 3 is dropped.
  const int ask = asks_;
  reviewOffThread(this, std::move(games), [this, ask](const Reviewed& result) {
    if (ask == asks_) reviewed(result);
  });
}

void ReviewWindow::showProblem(ReplayProblem problem) {
  ++asks_;
  loading_ = false;
  review_.reset();
  shown_.clear();
  // A None passed in is shown as NoReplay, so the window always gives a reason.
  showStatus(problemText(problem == ReplayProblem::None ? ReplayProblem::NoReplay : problem));
}

void ReviewWindow::reviewed(const Reviewed& result) {
  loading_ = false;
  review_ = result.review;
  if (!review_) {
    showStatus(problemText(result.problem));
    return;
  }
  const GameReview& r = *review_;
  const GameJudgement& j = r.judged;
  summary_->setText(QStringLiteral("合計 %1 点　腕 %2　運 %3　正解率 %4（%5 回中 %6 回）\n"
                                   "損をしたプレイ %7 回（%8）")
                        .arg(number(r.summary.total()), signedPoints(j.skill), signedPoints(j.luck),
                             accuracyPercent(j.accuracy()), number(j.plays), number(j.bestHolds),
                             number(r.costlyPlays()), costlyPlayWords()));
  // showLoading emptied shown_, so choosePlays finds no current play and starts from the first
  // play it keeps.
  at_ = 0;
  // Must come before showStatus, which redraws the play from shown_ and at_.
  choosePlays();
  showStatus(QString());
  describe(true);
}

// problem is written on every failure, so it must not be null. QSaveFile writes to a temporary
// file and replaces path only on commit; a failed open or a short write leaves the old file as it
// was.
bool ReviewWindow::writeReplay(const QString& path, QString* problem) const {
  if (!review_) {
    *problem = QStringLiteral("書き出せるゲームがありません。");
    return false;
  }
  // The script covers the session's games up to the reviewed one, as the review played them.
  const std::string script = recordingScript(games_);
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) &&
      file.write(script.data(), static_cast<qint64>(script.size())) == static_cast<qint64>(script.size()) &&
      file.commit())
    return true;
  *problem = QStringLiteral("%1 に書き出せませんでした（%2）。")
                 .arg(QDir::toNativeSeparators(path), file.errorString());
  // Reached when the open, the write or the commit fails; errorString gives the file's own reason.
  return false;
}

// Does nothing without a review. An empty path means the dialog was cancelled.
void ReviewWindow::exportReplay() {
  if (!review_) return;
  const QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("リプレイを書き出す"),
                                   QDir::home().filePath(QStringLiteral("ayaboshi-replay.txt")));
  if (path.isEmpty()) return;
  QString problem;
  if (writeReplay(path, &problem)) {
    QMessageBox::information(this, QStringLiteral("リプレイを書き出す"),
                             QStringLiteral("%1 に書き出しました。\nayaboshi-sim replay で再生できます。")
                                 .arg(QDir::toNativeSeparators(path)));
  } else {
    QMessageBox::warning(this, QStringLiteral("リプレイを書き出す"), problem);
  }
}

// The common refresh: button states, which parts show, the play and the accessible description,
// all from review_.
void ReviewWindow::showStatus(const QString& text) {
  watch_->setEnabled(review_.has_value());
  export_->setEnabled(review_.has_value());
  const bool costly = review_ && review_->costlyPlays() > 0;
  learn_->setEnabled(costly);
  // A game played without a costly play: the button says there is nothing to learn.
  learn_->setText(review_ && !costly ? QStringLiteral("損をしたプレイはありません")
                                     : QStringLiteral("ミスから学ぶ (L)"));
  status_->setText(text);
  // With no review the status shows even when empty, so its minimum width keeps the window as wide
  // as the play.
  status_->setVisible(!text.isEmpty() || !review_);
  summary_->setVisible(review_.has_value());
  play_->setVisible(review_.has_value());
  // describe(false) updates the description without announcing it.
  showPlay();
  describe(false);
}

void ReviewWindow::choosePlays() {
  // Read before shown_ is cleared; -1 when no play was shown.
  const int was = playIndex();
  shown_.clear();
  if (!review_) return;
  const auto& plays = review_->plays;
  for (int i = 0; i < static_cast<int>(plays.size()); ++i) {
    if (!costlyOnly_->isChecked() || plays[static_cast<std::size_t>(i)].costly()) shown_.push_back(i);
  }
  // The play shown stays, or the first shown after it, or the last.
  const auto it = std::lower_bound(shown_.begin(), shown_.end(), std::max(was, 0));
  at_ = it == shown_.end() ? std::max(0, shownPlays() - 1) : static_cast<int>(it - shown_.begin());
}

int ReviewWindow::playIndex() const {
  // -1 whenever at_ is outside shown_, including when shown_ is empty.
  return at_ >= 0 && at_ < shownPlays() ? shown_[static_cast<std::size_t>(at_)] : -1;
}

// No change means no redraw and no announcement, so Right on the last play stays silent.
void ReviewWindow::step(int by) {
  if (shown_.empty()) return;
  const int to = std::clamp(at_ + by, 0, shownPlays() - 1);
  if (to == at_) return;
  at_ = to;
  showPlay();
  describe(true);
}

// Both go through step, so they redraw and announce the same way, and stay silent when already
// there.
void ReviewWindow::toFirst() { step(-at_); }
void ReviewWindow::toLast() { step(shownPlays() - 1 - at_); }

// Activating the layouts now gives the window its new fixed size at once, so keepOnOwnersScreen
// works with the size that will show.
void ReviewWindow::showPlay() {
  fillPlay();
  // Grown with the play's words: still wholly on the screen.
  if (isVisible() && parentWidget() != nullptr) {
    play_->layout()->activate();
    layout()->activate();
    keepOnOwnersScreen(*this, *parentWidget());
  }
}

void ReviewWindow::fillPlay() {
  const int index = playIndex();
  // Set before the review check, so both arrows disable when there is no review.
  previous_->setEnabled(index >= 0 && at_ > 0);
  next_->setEnabled(index >= 0 && at_ + 1 < shownPlays());
  costlyOnly_->setEnabled(review_.has_value());
  if (!review_) return;
  const int count = static_cast<int>(review_->plays.size());
  const bool parts = index >= 0;
  // With no play to show, every direct child of the play area but the position and kind lines is
  // hidden, leaving only the message.
  for (QWidget* w : play_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w != position_ && w != kind_) w->setVisible(parts);
  }
  if (!parts) {
    // A review with no play shown: either the game had no plays, or the costly filter left none.
    position_->setText(count == 0 ? QStringLiteral("プレイがありません")
                                  : QStringLiteral("損をしたプレイはありません"));
    kind_->clear();
    return;
  }
  const PlayReview& p = review_->plays[static_cast<std::size_t>(index)];
  position_->setText(QStringLiteral("%1 / %2 プレイ").arg(p.number).arg(count));
  QStringList kind;
  if (p.bonusPlay) kind << QStringLiteral("ボーナスプレイ");
  // While filtering, the play's place among the costly plays, e.g. 損をしたプレイ 2 / 3.
  if (costlyOnly_->isChecked())
    kind << QStringLiteral("損をしたプレイ %1 / %2").arg(at_ + 1).arg(shownPlays());
  kind_->setText(kind.join(QStringLiteral("　")));
  // The largest of the play's expectations, the value every 最善 mark and the cost line compare
  // against.
  const double bestExpectation = *std::max_element(p.expected.begin(), p.expected.end());
  for (std::size_t slot = 0; slot < 3; ++slot) {
    showCard(dealt_[slot], p.dealt[slot], p.holds[slot]);
    showCard(drawn_[slot], p.drawn[slot]);
    chosen_[slot]->setText(p.holds[slot] ? QStringLiteral("ＨＯＬＤ") : QStringLiteral("—"));
    best_[slot]->setText(p.bestHolds[slot] ? QStringLiteral("ＨＯＬＤ") : QStringLiteral("—"));
  }
  // The chosen hold's expectation, indexed by its mask.
  const double chosenExpectation = p.expected[static_cast<std::size_t>(maskOf(p.holds))];
  cost_->setText(p.cost > 0.0 ? QStringLiteral("損 %1 点\n（選んだホールドの期待値 %2 点、最善 %3 点）")
                                    .arg(expectedPoints(p.cost), expectedPoints(chosenExpectation),
                                         expectedPoints(bestExpectation))
                              : QStringLiteral("損 0 点\n一番よいホールドです（期待値 %1 点）")
                                    .arg(expectedPoints(chosenExpectation)));
  points_->setText(QStringLiteral("この回の点　%1 点").arg(number(p.points)));

  // Masks 0 to 7 sorted by expectation, highest first. The sort is stable, so equal expectations
  // keep mask order: mask 0 before mask 7.
  std::array<int, 8> order{};
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&p](int a, int b) {
    return p.expected[static_cast<std::size_t>(a)] > p.expected[static_cast<std::size_t>(b)];
  });
  const int chosenMask = maskOf(p.holds);
  for (int row = 0; row < 8; ++row) {
    const int mask = order[static_cast<std::size_t>(row)];
    const double value = p.expected[static_cast<std::size_t>(mask)];
    QStringList marks;
    if (mask == chosenMask) marks << QStringLiteral("選んだ");
    // Every row within kTie of the best is marked 最善, so several rows can carry it when holds tie.
    if (value >= bestExpectation - kTie) marks << QStringLiteral("最善");
    const std::array<QString, 3> cells{holdName(holdsOf(mask)), expectedPoints(value) + QStringLiteral(" 点"),
                                       marks.join(QStringLiteral("・"))};
    for (int column = 0; column < 3; ++column) {
      // New items every time a play is shown; the table takes ownership of each.
      auto* item = new QTableWidgetItem(cells[static_cast<std::size_t>(column)]);
      item->setTextAlignment(column == 1 ? Qt::AlignRight | Qt::AlignVCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
      if (mask == chosenMask) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        // The chosen hold's row is bold on the alternate base colour, whether or not it is best.
        item->setBackground(palette().color(QPalette::AlternateBase));
      }
      holds_->setItem(row, column, item);
    }
  }
}

// The sentences are joined with 。. The cost text is simplified so its line break becomes a space.
QString ReviewWindow::playWords() const {
  const int index = playIndex();
  if (!review_ || index < 0) return position_->text();
  const PlayReview& p = review_->plays[static_cast<std::size_t>(index)];
  QStringList words{position_->text()};
  if (!kind_->text().isEmpty()) words << kind_->text();
  words << QStringLiteral("配られたカード：") + cardsInWords(p.dealt)
        << QStringLiteral("選んだホールド：") + holdName(p.holds)
        << QStringLiteral("最善のホールド：") + holdName(p.bestHolds) << cost_->text().simplified()
        << QStringLiteral("引き直した結果：") + cardsInWords(p.drawn) << points_->text();
  return words.join(QStringLiteral("。"));
}

// The description is always brought up to date; an announcement is made only when tell is set and
// the window is active.
void ReviewWindow::describe(bool tell) {
  QString words = status_->isHidden() ? QString() : status_->text();
  // With a review the status is left out; the summary and the play's words make up the
  // description.
  if (review_) words = summary_->text().simplified() + QStringLiteral("。") + playWords();
  setAccessibleDescription(words);
  // A play stepped to is told; the window's description is read only as it opens.
  if (!tell || !isActiveWindow()) return;
  if (Announcer* announcer = announcerOf(this))
    announcer->say(review_ && playIndex() >= 0 ? playWords() : words, QStringLiteral("review"));
}

}  // namespace ayaboshi::ui
