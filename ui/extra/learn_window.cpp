/*
 * Quizzes the player on the costly plays of a finished game. For each play, the player holds some
 * of the three dealt cards and confirms. The window then says whether the choice reached the best
 * expectation and lists all eight holds ranked by expected points. showPlays() keeps only the
 * costly plays and sets their order. toggle, confirm, again and next change the choice, the
 * answered flag and the position, then redraw through showPlay() and refresh the accessible text
 * through describe(). Each play's first answer is kept by its index in plays_, so a reorder does
 * not lose it, and the hits are counted at the end.
 */
#include "learn_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "accessibility.h"
#include "odds.h"
#include "picture_box.h"
#include "placement.h"
#include "texts.h"

namespace ayaboshi::ui {

namespace {

constexpr QSize kCardSize(60, 90);
// Cards drawn at twice the pixels they take, or the screen's density if higher: sharp at 200 %.
constexpr qreal kCardDensity = 2.0;
// Left, middle and right match slot indices 0 to 2 and bits 1, 2 and 4 of a hold mask.
const std::array<QString, 3> kPlaces{QStringLiteral("左"), QStringLiteral("中央"), QStringLiteral("右")};

// Bit 0 holds the left card, bit 1 the middle and bit 2 the right, so mask 5 holds left and right.
// Masks 0 to 7 index PlayReview::expected.
std::array<bool, 3> holdsOf(int mask) { return {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0}; }
int maskOf(const std::array<bool, 3>& holds) {
  return (holds[0] ? 1 : 0) | (holds[1] ? 2 : 0) | (holds[2] ? 4 : 0);
}

// 「左・右」, 「なし」 for none.
QString holdName(const std::array<bool, 3>& holds) {
  QStringList held;
  for (std::size_t slot = 0; slot < holds.size(); ++slot) {
    if (holds[slot]) held << kPlaces[slot];
  }
  return held.isEmpty() ? QStringLiteral("なし") : held.join(QStringLiteral("・"));
}

QString cardName(FaceIndex face) { return PictureBox::describe(Picture::face(face)); }

// Plain text, so play figures and names are never read as rich-text markup.
QLabel* textLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  // Read with the window as one text (its description), not line by line a second time.
  setAccessibleRole(label, QAccessible::Paragraph);
  return label;
}

}  // namespace

QString LearnWindow::nothingText() { return QStringLiteral("損をしたプレイはありません"); }

// A hold counts as best when noBetter finds the best expectation no higher than the hold's own. A
// hold that ties the best is therefore right even if it differs from bestHolds.
bool LearnWindow::bestHold(const PlayReview& play, const std::array<bool, 3>& holds) {
  return noBetter(play.bestExpectation(), play.expected[static_cast<std::size_t>(maskOf(holds))]);
}

LearnWindow::LearnWindow(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      status_(textLabel(this, "learnStatus")),
      play_(new QWidget(this)),
      counter_(textLabel(play_, "learnCounter")),
      conditions_(textLabel(play_, "learnConditions")),
      answer_(textLabel(play_, "learnAnswer")),
      holds_(new QTableWidget(8, 3, play_)),
      worstFirst_(new QCheckBox(QStringLiteral("損の大きい順 (O)"), this)),
      confirm_(new QPushButton(QStringLiteral("これで決める (Enter)"), this)),
      again_(new QPushButton(QStringLiteral("もう一度 (A)"), this)),
      next_(new QPushButton(QStringLiteral("次へ (N)"), this)) {
  setObjectName(QStringLiteral("learnWindow"));
  setWindowTitle(QStringLiteral("ミスから学ぶ"));
  setAccessibleRole(this, QAccessible::Dialog);
  status_->setWordWrap(true);
  answer_->setWordWrap(true);
  QFont bold = counter_->font();
  bold.setBold(true);
  counter_->setFont(bold);
  worstFirst_->setObjectName(QStringLiteral("learnWorstFirst"));
  // Checked from the start, so the first order puts the costliest plays first.
  worstFirst_->setChecked(true);
  worstFirst_->setToolTip(QStringLiteral("外すと、遊んだ順に並べます"));
  confirm_->setObjectName(QStringLiteral("learnConfirm"));
  again_->setObjectName(QStringLiteral("learnAgain"));
  next_->setObjectName(QStringLiteral("learnNext"));

  auto* cards = new QGridLayout;
  cards->setHorizontalSpacing(12);
  cards->setVerticalSpacing(2);
  for (int slot = 0; slot < 3; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    cards_[s] = new QCheckBox(play_);
    cards_[s]->setObjectName(QStringLiteral("learnCard%1").arg(slot));
    cards_[s]->setIconSize(kCardSize);
    cards_[s]->setText(QStringLiteral("%1 (%2)").arg(kPlaces[s]).arg(slot + 1));
    // Qt flips the box before this runs. Putting it back to choice_ keeps it true even when
    // toggle() returns early after an answer; otherwise toggle's showPlay() sets it from the new
    // choice.
    connect(cards_[s], &QCheckBox::clicked, this, [this, slot] {
      // The box shows the choice, not its own state: toggle() sets it.
      cards_[static_cast<std::size_t>(slot)]->setChecked(choice_[static_cast<std::size_t>(slot)]);
      toggle(slot);
    });
    cards->addWidget(cards_[s], 0, slot, Qt::AlignHCenter);
    holdMarks_[s] = textLabel(play_, "learnHold");
    holdMarks_[s]->setAlignment(Qt::AlignCenter);
    // As wide as HOLD even while empty, so the cards do not shift when a hold mark appears.
    holdMarks_[s]->setMinimumWidth(
        QFontMetrics(holdMarks_[s]->font()).horizontalAdvance(QStringLiteral("HOLD")));
    cards->addWidget(holdMarks_[s], 1, slot, Qt::AlignHCenter);
  }
  // The empty fourth column takes the spare width and keeps the three cards together at the left.
  cards->setColumnStretch(3, 1);

  holds_->setObjectName(QStringLiteral("learnHolds"));
  holds_->setHorizontalHeaderLabels(
      {QStringLiteral("ホールド"), QStringLiteral("期待値"), QStringLiteral("")});
  holds_->setAccessibleName(QStringLiteral("ホールドごとの期待値"));
  holds_->verticalHeader()->hide();
  holds_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  holds_->setSelectionMode(QAbstractItemView::NoSelection);
  holds_->setFocusPolicy(Qt::NoFocus);
  holds_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  holds_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  holds_->setWordWrap(false);
  // Its place kept while the answer is hidden: the window does not jump as the answer shows.
  QSizePolicy keep = holds_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  holds_->setSizePolicy(keep);
  {
    // Each column is as wide as the widest text it can hold, plus two digits of padding: all three
    // places, the expectation of -kPointsLimit, and all three marks. The fixed size fits the
    // header, all eight rows and the frame on both sides, so the table never needs the scroll bars
    // it turns off.
    const QFontMetrics body(holds_->font());
    const int padding = body.horizontalAdvance(QLatin1Char('0')) * 2;
    const QStringList widest{QStringLiteral("左・中央・右"),
                             expectedPoints(-static_cast<double>(kPointsLimit)) + QStringLiteral(" 点"),
                             QStringLiteral("最善・ゲームで選んだ・今回選んだ")};
    int width = 0;
    for (int c = 0; c < 3; ++c) {
      const int w = body.horizontalAdvance(widest[c]) + padding;
      holds_->setColumnWidth(c, w);
      width += w;
    }
    holds_->horizontalHeader()->setStretchLastSection(true);
    const int row = body.height() + 6;
    holds_->verticalHeader()->setDefaultSectionSize(row);
    for (int r = 0; r < 8; ++r) holds_->setRowHeight(r, row);
    holds_->setFixedSize(width + 2 * holds_->frameWidth(), holds_->horizontalHeader()->sizeHint().height() +
                                                               8 * row + 2 * holds_->frameWidth());
  }

  auto* left = new QVBoxLayout;
  left->addWidget(counter_);
  left->addWidget(conditions_);
  left->addLayout(cards);
  left->addWidget(answer_);
  left->addStretch(1);
  auto* playLayout = new QHBoxLayout(play_);
  playLayout->setContentsMargins(0, 0, 0, 0);
  playLayout->setSpacing(16);
  playLayout->addLayout(left);
  playLayout->addWidget(holds_, 0, Qt::AlignTop);

  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("learnClose"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
  connect(again_, &QPushButton::clicked, this, [this] { again(); });
  connect(next_, &QPushButton::clicked, this, [this] { next(); });
  connect(worstFirst_, &QCheckBox::clicked, this, [this](bool checked) { setWorstFirst(checked); });
  // Each shortcut belongs to this window and has the default window context, so it acts only while
  // this window is active.
  const auto key = [this](const QKeySequence& k, auto slot) {
    connect(new QShortcut(k, this), &QShortcut::activated, this, slot);
  };
  // Keys 1, 2 and 3 go straight to toggle() for slots 0 to 2, which is why toggle() announces the
  // change itself.
  for (int slot = 0; slot < 3; ++slot) key(QKeySequence(Qt::Key_1 + slot), [this, slot] { toggle(slot); });
  key(QKeySequence(Qt::Key_C), [this] { confirm(); });
  key(QKeySequence(Qt::Key_A), [this] { again(); });
  key(QKeySequence(Qt::Key_N), [this] { next(); });
  key(QKeySequence(Qt::Key_O), [this] { setWorstFirst(!worstFirst()); });
  // Enter confirms while choosing and goes on once the answer shows.
  auto* enter = new QShortcut(this);
  enter->setKeys({Qt::Key_Return, Qt::Key_Enter});
  connect(enter, &QShortcut::activated, this, [this] {
    // No play shown (loading, finished or none costly): Enter does nothing.
    if (play() == nullptr) return;
    if (answered_)
      next();
    else
      confirm();
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(confirm_);
  buttons->addWidget(again_);
  buttons->addWidget(next_);
  buttons->addSpacing(12);
  buttons->addWidget(worstFirst_);
  buttons->addStretch(1);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  // The window takes its layout's size, growing and shrinking as the status line and the play area
  // show or hide.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(status_);
  layout->addWidget(play_);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // The wrapped status line is at least as wide as the play area. Without this minimum it could
  // lay out narrow and tall while the play area is hidden.
  status_->setMinimumWidth(play_->sizeHint().width());
  answer_->setMinimumWidth(cards->sizeHint().width());
  close->setFocus();
  // With no plays yet, this hides the status line and, through showPlay(), hides the play area and
  // disables every action button.
  showStatus(QString());
}

// Clearing the plays and setting loading_ makes play() null and disables the order box until
// showPlays() or showProblem() ends the loading. An empty title leaves the plain window title.
void LearnWindow::showLoading(const QString& title) {
  setWindowTitle(title.isEmpty() ? QStringLiteral("ミスから学ぶ")
                                 : QStringLiteral("ミスから学ぶ — ") + title);
  plays_.clear();
  order_.clear();
  loading_ = true;
  showStatus(QStringLiteral("読み込み中…"));
}

void LearnWindow::showGame(const GameReview& review, const QString& title) { showPlays(review.plays, title); }

// Reuses showLoading() for the title and the clearing, then ends the loading at once. Plays that
// cost nothing are dropped before they are kept. Every remaining play starts with no first try
// recorded.
void LearnWindow::showPlays(std::vector<PlayReview> plays, const QString& title) {
  showLoading(title);
  loading_ = false;
  std::erase_if(plays, [](const PlayReview& p) { return !p.costly(); });
  plays_ = std::move(plays);
  firstTry_.assign(plays_.size(), std::nullopt);
  order();
  showStatus(plays_.empty() ? nothingText() : QString());
  // Updates the description without speaking it.
  describe(false);
}

// Shows the text in place of any play; the first tries are left as they were.
void LearnWindow::showProblem(const QString& text) {
  loading_ = false;
  plays_.clear();
  order_.clear();
  showStatus(text);
}

// Positions map to indices in plays_. The stable sort keeps plays of equal cost in their stored
// order: costs {3,7,3} give {1,0,2}. Unchecked, the stored order stays. Either way the quiz
// restarts at the first position with no choice and no answer.
void LearnWindow::order() {
  order_.resize(plays_.size());
  std::iota(order_.begin(), order_.end(), 0);
  if (worstFirst()) {
    std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) {
      return plays_[static_cast<std::size_t>(a)].cost > plays_[static_cast<std::size_t>(b)].cost;
    });
  }
  at_ = 0;
  choice_ = {};
  answered_ = false;
}

void LearnWindow::setWorstFirst(bool worstFirst) {
  // Also reached by the O key, so the box is set here to match.
  worstFirst_->setChecked(worstFirst);
  // A new order starts again from its first play; the first tries stay as they were.
  order();
  showPlay();
  describe(true);
}

// Null while loading, with no plays, or once the position has passed the last play. Every action
// checks this before it changes anything.
const PlayReview* LearnWindow::play() const {
  if (loading_ || at_ < 0 || at_ >= playCount()) return nullptr;
  return &plays_[static_cast<std::size_t>(order_[static_cast<std::size_t>(at_)])];
}

// Only plays whose first confirmed answer was right count; false and never-answered plays do not.
int LearnWindow::foundFirst() const {
  return static_cast<int>(std::count(firstTry_.begin(), firstTry_.end(), std::optional<bool>(true)));
}

void LearnWindow::toggle(int slot) {
  // After an answer the choice is frozen, so the answer and the table keep describing the hold
  // that was confirmed.
  if (play() == nullptr || answered_ || slot < 0 || slot > 2) return;
  auto& held = choice_[static_cast<std::size_t>(slot)];
  held = !held;
  showPlay();
  describe(false);
  // Held by a key, the focus elsewhere: the card's own check box says nothing.
  if (isActiveWindow()) {
    if (Announcer* announcer = announcerOf(this))
      announcer->say(cards_[static_cast<std::size_t>(slot)]->accessibleName() +
                         (held ? QStringLiteral(" ホールド") : QStringLiteral(" ホールドしない")),
                     QStringLiteral("learnHold"));
  }
}

void LearnWindow::confirm() {
  const PlayReview* p = play();
  if (p == nullptr || answered_) return;
  answered_ = true;
  // Only the first confirm of each play is kept. A wrong first answer followed by a right one
  // after again() still counts as a miss.
  found_ = bestHold(*p, choice_);
  auto& first = firstTry_[static_cast<std::size_t>(order_[static_cast<std::size_t>(at_)])];
  if (!first) first = found_;
  showPlay();
  describe(true);
}

void LearnWindow::again() {
  // Clears the choice and the answer for the same play; the recorded first try stays.
  if (play() == nullptr || !answered_) return;
  answered_ = false;
  choice_ = {};
  showPlay();
  describe(true);
}

void LearnWindow::next() {
  if (play() == nullptr || !answered_) return;
  // Past the last play, play() turns null. showStatus() then reports the first-try hits out of
  // every play, and its showPlay() hides the play area.
  ++at_;
  answered_ = false;
  choice_ = {};
  showStatus(
      finished()
          ? QStringLiteral("おわり。最初の一回で見つけたのは %1 / %2").arg(foundFirst()).arg(playCount())
          : QString());
  describe(true);
}

// An empty text hides the status line. Every status change also redraws the play area and the
// buttons.
void LearnWindow::showStatus(const QString& text) {
  status_->setText(text);
  status_->setVisible(!text.isEmpty());
  showPlay();
}

void LearnWindow::showPlay() {
  const PlayReview* p = play();
  play_->setVisible(p != nullptr);
  worstFirst_->setEnabled(!plays_.empty() && !loading_);
  confirm_->setEnabled(p != nullptr && !answered_);
  again_->setEnabled(p != nullptr && answered_);
  next_->setEnabled(p != nullptr && answered_);
  // On the last play, the next button says it leads to the result.
  next_->setText(p != nullptr && at_ + 1 == playCount() ? QStringLiteral("結果を見る (N)")
                                                        : QStringLiteral("次へ (N)"));
  if (p == nullptr) return;
  counter_->setText(QStringLiteral("%1 / %2").arg(at_ + 1).arg(playCount()));
  QStringList conditions;
  if (p->bonusPlay) conditions << QStringLiteral("ボーナスプレイ");
  conditions << QStringLiteral("楓伝説プログレッシブポット %1").arg(number(p->progressivePot))
             << QStringLiteral("魔性に魅入られた男のポット %1").arg(number(p->bewitchedPot))
             << QStringLiteral("倍率 ×%1").arg(number(p->savedMultiplier));
  conditions_->setText(conditions.join(QStringLiteral("　")));
  for (std::size_t slot = 0; slot < 3; ++slot) {
    QCheckBox* box = cards_[slot];
    // Rendered at the higher of kCardDensity and the screen's ratio.
    box->setIcon(QIcon(PictureBox::rendered(Picture::face(p->dealt[slot]), kCardSize,
                                            std::max(kCardDensity, devicePixelRatioF()))));
    // The boxes follow choice_, which keeps the click handler's reset consistent.
    box->setChecked(choice_[slot]);
    box->setAccessibleName(kPlaces[slot] + QLatin1Char(' ') + cardName(p->dealt[slot]));
    holdMarks_[slot]->setText(choice_[slot] ? QStringLiteral("HOLD") : QString());
  }
  answer_->setVisible(answered_);
  holds_->setVisible(answered_);
  // Before an answer, the table keeps its old items but stays hidden, keeping its space.
  if (!answered_) {
    answer_->clear();
    return;
  }
  const int bestMask = maskOf(p->bestHolds);
  const double best = p->bestExpectation();
  const double mine = p->expected[static_cast<std::size_t>(maskOf(choice_))];
  answer_->setText(
      found_
          ? QStringLiteral("正解！ 一番よいホールドです（期待値 %1 点）").arg(expectedPoints(mine))
          : QStringLiteral("残念。最善は %1（期待値 %2 点）、選んだ %3 は %4 点")
                .arg(holdName(p->bestHolds), expectedPoints(best), holdName(choice_), expectedPoints(mine)));
  // The eight masks are sorted by expectation, highest first; the stable sort leaves tied masks in
  // ascending order. If expected[5] is highest, the first row reads 左・右.
  std::array<int, 8> rows{};
  std::iota(rows.begin(), rows.end(), 0);
  std::stable_sort(rows.begin(), rows.end(), [p](int a, int b) {
    return p->expected[static_cast<std::size_t>(a)] > p->expected[static_cast<std::size_t>(b)];
  });
  const int gameMask = maskOf(p->holds);
  const int nowMask = maskOf(choice_);
  for (int row = 0; row < 8; ++row) {
    const int mask = rows[static_cast<std::size_t>(row)];
    const double value = p->expected[static_cast<std::size_t>(mask)];
    QStringList marks;
    // 最善 marks bestMask and every hold that ties it, so several rows can carry it.
    if (mask == bestMask || noBetter(best, value)) marks << QStringLiteral("最善");
    // The hold used when the game was played, shown beside the new choice.
    if (mask == gameMask) marks << QStringLiteral("ゲームで選んだ");
    if (mask == nowMask) marks << QStringLiteral("今回選んだ");
    const std::array<QString, 3> cells{holdName(holdsOf(mask)), expectedPoints(value) + QStringLiteral(" 点"),
                                       marks.join(QStringLiteral("・"))};
    for (int column = 0; column < 3; ++column) {
      auto* item = new QTableWidgetItem(cells[static_cast<std::size_t>(column)]);
      item->setTextAlignment(column == 1 ? Qt::AlignRight | Qt::AlignVCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
      // The player's current hold is bold on the alternate background in every column.
      if (mask == nowMask) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        item->setBackground(palette().color(QPalette::AlternateBase));
      }
      holds_->setItem(row, column, item);
    }
  }
  // The answer makes the window larger. The layout is applied first so that keepOnOwnersScreen
  // sees the new size.
  if (isVisible() && parentWidget() != nullptr) {
    layout()->activate();
    keepOnOwnersScreen(*this, *parentWidget());
  }
}

// Reads the table's items back, so it relies on showPlay() having filled them. Every caller of
// describe() runs showPlay() first, and an answer means all eight rows exist. Without a play it
// falls back to the status text.
QString LearnWindow::playWords() const {
  const PlayReview* p = play();
  if (p == nullptr) return statusText();
  QStringList cards;
  for (std::size_t slot = 0; slot < 3; ++slot)
    cards << kPlaces[slot] + QLatin1Char(' ') + cardName(p->dealt[slot]);
  QStringList words{counter_->text(), conditions_->text(),
                    QStringLiteral("配られたカード：") + cards.join(QStringLiteral("、")),
                    QStringLiteral("ホールド：") + holdName(choice_)};
  if (answered_) {
    words << answer_->text();
    QStringList table;
    for (int row = 0; row < holds_->rowCount(); ++row) {
      QString line = holds_->item(row, 0)->text() + QLatin1Char(' ') + holds_->item(row, 1)->text();
      if (!holds_->item(row, 2)->text().isEmpty())
        line += QStringLiteral("（%1）").arg(holds_->item(row, 2)->text());
      table << line;
    }
    words << table.join(QStringLiteral("、"));
  } else {
    words << QStringLiteral("1、2、3 でホールド、Enter で決めます");
  }
  return words.join(QStringLiteral("。"));
}

// The description is always refreshed but spoken only when asked and while this window is active.
void LearnWindow::describe(bool tell) {
  const QString words = playWords();
  setAccessibleDescription(words);
  if (!tell || !isActiveWindow()) return;
  if (Announcer* announcer = announcerOf(this)) announcer->say(words, QStringLiteral("learn"));
}

}  // namespace ayaboshi::ui
