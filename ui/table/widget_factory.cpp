#include "widget_factory.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "accessibility.h"
#include "fit_label.h"
#include "picture_box.h"

namespace ayaboshi::ui {

namespace {

QLabel* createLabel(const WidgetInfo& info, const WidgetLayout& layout, QWidget* parent) {
  auto* label = new FitLabel(toQString(info.text), layoutFont(layout.pointSize), parent);
  label->setTextFormat(Qt::PlainText);  // game text is never markup
  label->setAlignment(toAlignment(layout.align) | Qt::AlignTop);
  label->setMargin(0);
  label->setIndent(0);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText,
                   layout.look == Look::Magenta ? toColor(kMagentaText) : QColor(Qt::black));
  label->setPalette(palette);
  Span clear = clearSpan(layout.widget);
  const PixelRect box = pixels(layout.box);
  if (layout.widget == Widget::PointsMultiplier) {
    // The multiplier sits in the gap of "×   …   で": clear of the ink of both signs.
    const WidgetLayout& line = layoutOf(Widget::PointsLine);
    const QString caption = toQString(widgetInfo(Widget::PointsLine).text);
    const QFontMetricsF metrics(layoutFont(line.pointSize));
    const int x = pixels(line.box).x;
    clear.left = std::max(clear.left,
                          x + static_cast<int>(std::ceil(metrics.boundingRect(caption.left(1)).right())) + 1);
    clear.right =
        std::min(clear.right, x + static_cast<int>(metrics.horizontalAdvance(caption.chopped(1))) - 1);
  }
  if (clear.left != box.x || clear.right != box.x + box.width)
    label->setClearSpan(clear.left - box.x, clear.right - box.x);
  switch (layout.look) {
    case Look::Banner:
      label->setBackgroundRole(QPalette::Button);
      label->setAutoFillBackground(true);
      break;
    case Look::Opaque:
      label->setBackgroundRole(QPalette::Window);
      label->setAutoFillBackground(true);
      break;
    case Look::Transparent:
    case Look::Magenta: break;
  }
  return label;
}

QRadioButton* createLight(QWidget* parent) {
  auto* light = new QRadioButton(parent);
  // A roulette light: the game lights exactly one, the player cannot touch them.
  light->setAutoExclusive(false);
  light->setAttribute(Qt::WA_TransparentForMouseEvents);
  light->setBackgroundRole(QPalette::Window);
  light->setAutoFillBackground(true);
  // Read as a lamp that is lit or not, never as a box to tick; it runs too fast to be told
  // of each step.
  setAccessibleRole(light, QAccessible::StaticText);
  markRestless(light);
  return light;
}

// What each number and light is, in the words of the captions beside it.
QString spokenWhat(Widget w) {
  if (w >= Widget::RouletteCaption0 && w <= Widget::RouletteCaption8)
    return QStringLiteral("ルーレット %1 番目の目")
        .arg(static_cast<int>(w) - static_cast<int>(Widget::RouletteCaption0) + 1);
  if (w >= Widget::RouletteLight0 && w <= Widget::RouletteLight8) {
    const int i = static_cast<int>(w) - static_cast<int>(Widget::RouletteLight0);
    return QStringLiteral("ルーレット %1 番目（%2）のランプ")
        .arg(i + 1)
        .arg(toQString(widgetInfo(rouletteCaption(i)).text));
  }
  switch (w) {
    case Widget::ProgressivePot: return QStringLiteral("楓伝説プログレッシブポット");
    case Widget::PlaysLeft: return QStringLiteral("残りのプレイ回数");
    case Widget::BewitchedPot: return QStringLiteral("魔性に魅入られた男のポット");
    case Widget::PigeonPrize: return QStringLiteral("ハト楓の賞金");
    case Widget::PieDayPrize: return QStringLiteral("ミートパイ記念日の賞金");
    case Widget::TripleHeroinesPrize: return QStringLiteral("トリプルヒロインズの賞金");
    case Widget::GameScore: return QStringLiteral("合計得点");
    case Widget::BonusPlaysLeft: return QStringLiteral("残りのボーナスプレイ回数");
    case Widget::PointsMultiplier: return QStringLiteral("この回の倍率");
    case Widget::PlayPoints: return QStringLiteral("この回のポイント");
    case Widget::FinalTripleHeroinesBonus: return QStringLiteral("トリプルヒロインズの最終ボーナス");
    case Widget::FinalProgressiveBonus: return QStringLiteral("楓伝説の最終ボーナス");
    case Widget::FinalPieDayBonus: return QStringLiteral("ミートパイ記念日の最終ボーナス");
    case Widget::FinalBonusTotal: return QStringLiteral("最終ボーナスの合計");
    default: return {};
  }
}

}  // namespace

QString spokenName(Widget w, const QString& value) {
  const QString what = spokenWhat(w);
  if (what.isEmpty() || value.isEmpty()) return what;
  return what + QStringLiteral("：") + value;
}

QString spokenName(Widget w, bool lit) {
  return spokenName(w, lit ? QStringLiteral("点灯") : QStringLiteral("消灯"));
}

void speakValue(Widget w, QWidget* widget, const QString& value) {
  const QString name = spokenName(w, value);
  if (!name.isEmpty()) widget->setAccessibleName(name);
}

void speakValue(Widget w, QWidget* widget, bool lit) {
  const QString name = spokenName(w, lit);
  if (!name.isEmpty()) widget->setAccessibleName(name);
}

QFont layoutFont(double pointSize) {
  QFont font;
  font.setFamilies(
      {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP")});
  if (pointSize > 0) font.setPointSizeF(pointSize);
  return font;
}

QColor toColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

Qt::Alignment toAlignment(Align align) {
  switch (align) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
  }
  return Qt::AlignLeft;
}

QWidget* createWidget(Widget w, QWidget* parent) {
  const WidgetInfo& info = widgetInfo(w);
  const WidgetLayout& layout = layoutOf(w);
  QWidget* widget = nullptr;
  switch (info.kind) {
    case WidgetKind::Label: widget = createLabel(info, layout, parent); break;
    case WidgetKind::Button:
      widget = new FitButton(toQString(info.text), layoutFont(layout.pointSize), parent);
      break;
    case WidgetKind::Picture: widget = new PictureBox(info.picture, parent); break;
    case WidgetKind::Option: widget = createLight(parent); break;
  }
  // Form2's widgets are "Form2.Label2(0)" for the trace; the window's name is its own.
  widget->setObjectName(toQString(info.name));
  const PixelRect r = pixels(layout.box);
  widget->setGeometry(r.x, r.y, r.width, r.height);
  // The forms place every widget by hand. Fixed, a widget's new text no longer asks its
  // parent, which has no layout, to lay out again: one posted event less per pot step.
  widget->setFixedSize(r.width, r.height);
  if (info.kind == WidgetKind::Picture || info.kind == WidgetKind::Option)
    widget->setFont(layoutFont(layout.pointSize));
  widget->setEnabled(info.enabled);
  if (!info.visible) widget->hide();
  // The progressive pot counts up by itself after a win.
  if (w == Widget::ProgressivePot || w == Widget::BewitchedPot) markRestless(widget);
  if (info.kind == WidgetKind::Option) {
    speakValue(w, widget, false);
  } else {
    speakValue(w, widget, toQString(info.text));
  }
  return widget;
}

void stackByLayer(Window window, const std::array<QWidget*, kWidgetCount>& widgets) {
  for (const Layer layer : {Layer::Base, Layer::Overlay, Layer::Top}) {
    for (std::size_t i = 0; i < kWidgetCount; ++i) {
      if (kWidgets[i].window == window && kLayout[i].layer == layer && widgets[i] != nullptr)
        widgets[i]->raise();
    }
  }
}

}  // namespace ayaboshi::ui
