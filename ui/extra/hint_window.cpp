/*
 * Works out the ヒント for the current play and shows it in a tool window beside its owner that never
 * takes the focus. describe() gets the hold odds for the play and drops each hold that does not
 * raise the best expectation. It then names the slots still held. showFor() rebuilds that text on
 * every call, puts it on the label and the accessible description, and has it announced. It places
 * the window beside the owner only when the window first appears; after that, follow() moves it.
 */
#include "hint_window.h"

#include <QLocale>
#include <QVBoxLayout>

#include "accessibility.h"
#include "odds.h"
#include "placement.h"
#include "texts.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

namespace {

QString points(double value) { return expectedPoints(value) + QStringLiteral(" 点"); }

// The card's name comes from the slot's face before its kind. The charm and the ring have fixed
// names. A face above BonusFaceBase is named 楓 with its bonus multiplier. Any other face takes the
// name of its kind.
QString cardName(CardKind k, const GameState& s, int slot) {
  const FaceIndex face = s.slotFaces[static_cast<std::size_t>(slot)];
  if (face == face::Charm) return QStringLiteral("おまじない");
  if (face == face::Ring) return QStringLiteral("リング");
  if (face > face::BonusFaceBase)
    return QStringLiteral("楓 ×%1").arg(bonusFace(face - face::BonusFaceBase).value);
  return toQString(kKinds[static_cast<std::size_t>(k)].name);
}

}  // namespace

QString HintWindow::describe(const GameState& s) {
  const HoldOdds odds = holdOdds(currentPlay(s), s.slotKinds);
  const HoldChoice& best = odds.best;
  const double none = odds.of({false, false, false});
  static constexpr const char* kSlots[] = {"左", "中央", "右"};
  // A card that comes back the same whether held or not (楓 in the middle of an ordinary
  // play) is not named: only the holds that change the expectation.
  std::array<bool, 3> needed = best.holds;
  // Each held slot is tried without its hold. If the expectation stays within 1e-9 of the best,
  // the hold is dropped for good, so later slots are tested against the smaller set. Example: with
  // best {true,true,false}, if {false,true,false} scores as well, the left hold goes and the
  // middle is then tested against holding nothing.
  for (std::size_t slot = 0; slot < needed.size(); ++slot) {
    if (!needed[slot]) continue;
    std::array<bool, 3> without = needed;
    without[slot] = false;
    if (odds.of(without) >= best.expectedPoints - 1e-9) needed = without;
  }
  QStringList held;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (needed[static_cast<std::size_t>(slot)]) {
      held << QStringLiteral("%1（%2）")
                  .arg(QString::fromUtf8(kSlots[slot]),
                       cardName(s.slotKinds[static_cast<std::size_t>(slot)], s, slot));
    }
  }
  // An empty list means holding nothing is already best, and the line reads なし.
  return QStringLiteral(
             "<b>ホールドするカード</b>：%1<br>この回の期待値：<b>%2</b><br>何もホールドしない場合：%3")
      .arg(held.isEmpty() ? QStringLiteral("なし") : held.join(QStringLiteral("・")),
           points(best.expectedPoints), points(none));
}

HintWindow::HintWindow(const Game& game, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowDoesNotAcceptFocus),
      game_(game),
      label_(new QLabel(this)) {
  setObjectName(QStringLiteral("hintWindow"));
  setWindowTitle(QStringLiteral("ヒント"));
  // The keys stay with the main window: the hint never takes the focus.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleRole(this, QAccessible::Dialog);
  label_->setTextFormat(Qt::RichText);
  label_->setMargin(10);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label_);
}

void HintWindow::showFor() {
  text_ = describe(game_.state());
  label_->setText(text_);
  // Said beside the cards: the hint never takes the keys from them.
  const QString words = plainWords(text_);
  setAccessibleDescription(words);
  if (Announcer* announcer = announcerOf(this))
    announcer->say(QStringLiteral("ヒント：") + words, QStringLiteral("hint"));
  adjustSize();
  // Only a hidden window is placed before it shows; a visible one keeps its place even though
  // adjustSize may have changed its size.
  if (!isVisible()) {
    follow();
    show();
  }
}

void HintWindow::follow() {
  if (parentWidget() != nullptr) placeBeside(*this, *parentWidget());
}

}  // namespace ayaboshi::ui
