#include "table_news.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <array>

#include "accessibility.h"
#include "final_bonus_window.h"
#include "picture_box.h"
#include "qt_port.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

QString slotWords(int slot) {
  static constexpr std::array<std::string_view, kSlotCount> kSlots{"左", "中央", "右"};
  return toQString(kSlots[static_cast<std::size_t>(slot)]);
}

namespace {

int slotOf(Widget w, Widget first) {
  const int i = static_cast<int>(w) - static_cast<int>(first);
  return i >= 0 && i < kSlotCount ? i : -1;
}

bool isBanner(Widget w) {
  return w == Widget::HeroineChanceBanner || w == Widget::ThreeCardChanceBanner ||
         w == Widget::KaedeBonusBanner;
}

}  // namespace

TableNews::TableNews(QtPort& port, Announcer& announcer) : port_(port), announcer_(announcer) {}

QWidget* TableNews::widget(Widget w) const { return port_.widget(w); }

QString TableNews::textOf(Widget w) const {
  if (auto* label = qobject_cast<QLabel*>(widget(w))) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget(w))) return button->text();
  return {};
}

QWidget* TableNews::firstCard() const {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    QWidget* card = widget(cardSlot(slot));
    if (card != nullptr && card->isVisible()) return card;
  }
  return nullptr;
}

void TableNews::moveFocus(QWidget* target, std::initializer_list<Widget> from) {
  if (target == nullptr || !target->isVisible() || !target->isEnabled()) return;
  QWidget* now = target->window()->focusWidget();
  bool movable = now == nullptr;
  for (const Widget w : from) movable = movable || now == widget(w);
  if (movable && now != target) target->setFocus(Qt::OtherFocusReason);
}

void TableNews::textShown(Widget w, const QString& text) {
  if (const int slot = slotOf(w, Widget::HoldCaption0); slot >= 0) {
    auto* card = qobject_cast<PictureBox*>(widget(cardSlot(slot)));
    if (card == nullptr) return;
    const bool held = text == toQString(kHoldCaption);
    card->setHeld(held);
    // A card with the keys says its own change; the others are told.
    if (holdsOpen_ && QApplication::focusWidget() != card)
      announcer_.say(
          card->spokenName() + (held ? QStringLiteral(" ホールド") : QStringLiteral(" ホールド解除")),
          QStringLiteral("hold%1").arg(slot));
    return;
  }
  switch (w) {
    case Widget::HandText:
      sayCards();
      announcer_.say(text, QStringLiteral("hand"));
      break;
    case Widget::PlayPoints:
      sayCards();
      announcer_.say(QStringLiteral("×%1 で %2 ポイント").arg(textOf(Widget::PointsMultiplier), text),
                     QStringLiteral("points"));
      break;
    case Widget::GameScore:
      if (!gameOver_) announcer_.say(QStringLiteral("合計 ") + text, QStringLiteral("score"));
      break;
    case Widget::BonusPlaysLeft:
      announcer_.say(QStringLiteral("ボーナスプレイ残り %1 回").arg(text), QStringLiteral("bonusPlays"));
      break;
    default:
      if (kWidgets[static_cast<std::size_t>(w)].window == Window::FinalBonus) describeFinalBonus();
      break;
  }
}

void TableNews::visibilityShown(Widget w, bool visible) {
  if (visible && isBanner(w)) announcer_.say(textOf(w));
  if (kWidgets[static_cast<std::size_t>(w)].window != Window::FinalBonus) return;
  describeFinalBonus();
  if (visible && w == Widget::FinalBonusTotal)
    announcer_.say(spokenName(w, textOf(w)), QStringLiteral("finalBonus"));
}

void TableNews::disabling(Widget w) {
  // START with the keys lets them go to nothing rather than on to the first card, still face
  // down: the cards take them when the deal is done.
  if (w == Widget::StartButton && widget(w) != nullptr && widget(w)->hasFocus()) widget(w)->clearFocus();
}

void TableNews::hiding(Widget w) {
  // A card that goes with the keys lets them go to nothing, not on to the next card: the
  // cards hide one after another under a banner or the roulette, and each would be read.
  if (slotOf(w, Widget::Card0) >= 0 && widget(w) != nullptr && widget(w)->hasFocus()) widget(w)->clearFocus();
}

void TableNews::enabledShown(Widget w, bool enabled) {
  if (w == Widget::StartButton) {
    if (enabled) {
      sayCards();
      // The play has settled: the next thing to press is START.
      moveFocus(widget(Widget::StartButton),
                {Widget::Card0, Widget::Card1, Widget::Card2, Widget::ChangeButton});
    } else {
      holdsOpen_ = true;
      gameOver_ = false;
      announcer_.interrupt();
    }
  } else if (w == Widget::ChangeButton) {
    if (enabled) {
      // The deal is done: the holds come next. The cards are read after the card with the
      // keys, which a screen reader reads first, so that the whole deal is heard last.
      moveFocus(firstCard(), {Widget::StartButton, Widget::ChangeButton});
      sayCards();
    } else {
      holdsOpen_ = false;
      announcer_.interrupt();
    }
  }
}

void TableNews::pictureShown(Widget w, Picture picture) {
  if (w == Widget::ProgressiveRate) {
    if (auto* box = qobject_cast<PictureBox*>(widget(w)))
      announcer_.say(box->spokenName(), QStringLiteral("rate"));
    return;
  }
  const int slot = slotOf(w, Widget::Card0);
  if (slot < 0 || picture.bank != Picture::Bank::Face) return;
  if (auto* card = qobject_cast<PictureBox*>(widget(w))) cards_ << card->spokenName();
}

void TableNews::sayCards() {
  if (cards_.isEmpty()) return;
  announcer_.say(cards_.join(QStringLiteral("、")));
  cards_.clear();
}

void TableNews::holdSaidByFocus(int slot) { announcer_.withdraw(QStringLiteral("hold%1").arg(slot)); }

void TableNews::rouletteStopped(int stop) {
  announcer_.say(QStringLiteral("ルーレット %1").arg(textOf(rouletteCaption(stop))),
                 QStringLiteral("roulette"));
}

void TableNews::finalBonusMade() {
  sayCards();
  gameOver_ = true;
}

void TableNews::describeFinalBonus() {
  if (FinalBonusWindow* window = port_.finalBonusWindow()) window->describeForScreenReaders();
}

}  // namespace ayaboshi::ui
