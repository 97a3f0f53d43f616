// The two windows on the offscreen platform: every widget as the forms were designed and
// with the game's creation values, the frames, the keyboard order, text that fits its box,
// and a play clicked through in real time.
#include <QAbstractButton>
#include <QAction>
#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "box_answerer.h"
#include "final_bonus_window.h"
#include "fit_label.h"
#include "layout.h"
#include "main_window.h"
#include "picture_box.h"
#include "widget_factory.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString nameOf(Widget w) { return qstr(widgetInfo(w).name); }

QString label16Text() { return qstr(widgetInfo(Widget::PointsLine).text); }

PictureBox* card(MainWindow& window, int slot) {
  return qobject_cast<PictureBox*>(window.widget(cardSlot(slot)));
}

QString textOf(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  return {};
}

// Texts are fitted to their boxes once they are on screen, so put the widget there.
void showOnScreen(MainWindow& window, Widget w) {
  window.show();
  QWidget* target = window.port().widget(w);
  target->window()->show();
  target->show();
}

// Both windows made, `text` written by the game into `w` on screen: the widget it is in.
QWidget* writeOnScreen(MainWindow& window, Widget w, const QString& text) {
  window.port().windowCreated(Window::FinalBonus);
  showOnScreen(window, w);
  window.port().setText(w, text.toStdString());
  return window.port().widget(w);
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Nothing here should write the results file, but if it did, not into the build tree.
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());
  }

  // The game forwards only changes, so every widget must show what the game believes it
  // shows: the main window's after the load step, the final-bonus window's at creation.
  // Places, sizes and looks are asDesigned's, against a transcription of its own.
  void everyWidgetMatchesTheGame() {
    MainWindow window(RandomSource::seeded(1));
    // The final-bonus window exists only when the game makes it; make it directly.
    window.port().windowCreated(Window::FinalBonus);
    QVERIFY(window.port().finalBonusWindow() != nullptr);

    for (std::size_t i = 0; i < kWidgetCount; ++i) {
      const auto w = static_cast<Widget>(i);
      const WidgetInfo& creation = kWidgets[i];
      const Screen::WidgetState expected =
          creation.window == Window::Main ? window.game().screen().state(w)
                                          : Screen::WidgetState{std::string(creation.text), creation.visible,
                                                                creation.enabled, false, creation.picture};
      const QString name = nameOf(w);
      QWidget* widget = window.findChild<QWidget*>(name);
      QVERIFY2(widget != nullptr, qPrintable(name));
      QCOMPARE(widget, window.port().widget(w));
      QVERIFY2(widget->isHidden() == !expected.visible, qPrintable(name));
      QVERIFY2(widget->isEnabled() == expected.enabled, qPrintable(name));

      switch (creation.kind) {
        case WidgetKind::Label:
          QVERIFY2(qobject_cast<FitLabel*>(widget) != nullptr, qPrintable(name));
          QCOMPARE(textOf(widget), qstr(expected.text));
          break;
        case WidgetKind::Button:
          QVERIFY2(qobject_cast<FitButton*>(widget) != nullptr, qPrintable(name));
          QCOMPARE(textOf(widget), qstr(expected.text));
          break;
        case WidgetKind::Picture:
          QVERIFY(qobject_cast<PictureBox*>(widget)->picture() == expected.picture);
          break;
        case WidgetKind::Option: {
          auto* option = qobject_cast<QRadioButton*>(widget);
          QVERIFY(option != nullptr);
          QCOMPARE(option->isChecked(), expected.value);
          // A light of the roulette, never a control of the player.
          QVERIFY(option->testAttribute(Qt::WA_TransparentForMouseEvents));
          QCOMPARE(option->focusPolicy(), Qt::NoFocus);
          QVERIFY(option->text().isEmpty());
          break;
        }
      }
    }
    window.port().windowDestroyed(Window::FinalBonus);
  }

  // The two forms as they were designed, transcribed independently of layout.h: every
  // widget's box in twips, its font size, alignment, look and the text it shows when its
  // window opens (the main window after its load step). Read back from the real windows.
  void asDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<double>("points");  // 0: the toolkit's default size
    QTest::addColumn<QString>("align");  // L, C, R; empty for pictures and option buttons
    QTest::addColumn<QString>("look");   // clear, magenta, banner, opaque; empty: not a label
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    const auto row = [](const QString& name, QRect twips, double points, const QString& align,
                        const QString& look, const QString& text, bool visible = true) {
      QTest::newRow(qPrintable(name)) << name << twips << points << align << look << text << visible;
    };
    const auto hidden = [&](const QString& name, QRect twips, double points, const QString& align,
                            const QString& look,
                            const QString& text) { row(name, twips, points, align, look, text, false); };
    // The main window, top to bottom.
    row("Label30", {0, 240, 4695, 615}, 27.75, "L", "clear", "楓伝説 Progressive");
    row("Label43", {4560, 240, 3615, 735}, 36, "C", "magenta", "10000");
    row("Image4", {7920, 120, 1860, 1020}, 0, "", "", "");
    row("Label19", {9600, 240, 1695, 1095}, 48, "C", "clear", "1");
    const int cardLeft[] = {600, 3600, 6600};
    const int holdLeft[] = {960, 3960, 6960};
    for (int i = 0; i < 3; ++i) {
      row(QStringLiteral("Image1(%1)").arg(i), {cardLeft[i], 1320, 2310, 3435}, 0, "", "", "");
      row(QStringLiteral("Label2(%1)").arg(i), {holdLeft[i], 4800, 1575, 495}, 18, "L", "clear", "");
    }
    row("Command2", {9600, 1800, 1695, 2895}, 24, "C", "", "START");
    row("Command3", {9600, 4920, 1695, 1455}, 24, "C", "", "Change");
    row("Label44(0)", {240, 5520, 2895, 375}, 14.25, "L", "clear", "魔性に魅入られた男");
    row("Label45", {2880, 5520, 1935, 375}, 18, "C", "clear", "-1000");
    row("Label44(2)", {4680, 5520, 2415, 375}, 15.75, "L", "clear", "ハト楓");
    row("Label47", {7200, 5520, 1575, 375}, 18, "C", "clear", "");
    row("Label44(1)", {600, 6000, 2295, 375}, 15.75, "L", "clear", "ミートパイ記念日");
    row("Label46", {3000, 6000, 1575, 375}, 18, "C", "clear", "");
    row("Label44(3)", {4680, 6000, 2415, 375}, 15.75, "L", "clear", "トリプルヒロインズ");
    row("Label48", {7080, 6000, 1575, 375}, 18, "C", "clear", "");
    row("Label5", {1080, 6600, 9855, 615}, 21.75, "C", "clear", "");
    row("Label12", {7560, 7320, 1215, 495}, 18, "L", "clear", "合計");
    row("Label11", {8400, 7320, 2655, 495}, 15.75, "R", "clear", "0");
    // Shown during play.
    hidden("Label17", {120, 2280, 9375, 615}, 21.75, "C", "banner", "ヒロインチャンス");
    hidden("Label18", {240, 2280, 9375, 615}, 21.75, "C", "banner", "３カードチャンス");
    hidden("Label20", {240, 2280, 9375, 615}, 21.75, "C", "banner", "楓ぼーなす");
    const int captionLeft[] = {1560, 2280, 3120, 3960, 4800, 5640, 6480, 7320, 8160};
    const char* captions[] = {"20", "10", "10", "10", "JP", "10", "10", "10", "20"};
    const int lightLeft[] = {1560, 2400, 3240, 4080, 4920, 5760, 6600, 7440, 8280};
    for (int i = 0; i < 9; ++i) {
      hidden(QStringLiteral("Label24(%1)").arg(i), {captionLeft[i], 2160, 495, 495}, 18, "C", "clear",
             QString::fromLatin1(captions[i]));
      hidden(QStringLiteral("Option1(%1)").arg(i), {lightLeft[i], 2760, 375, 375}, 0, "", "", "");
    }
    hidden("Label21", {10080, 1200, 855, 615}, 27.75, "C", "clear", "0");
    hidden("Label16", {480, 7320, 2895, 495}, 18, "L", "clear", "×                    で");
    hidden("Label15", {840, 7320, 2055, 495}, 18, "C", "clear", "0");
    hidden("Label9", {3360, 7320, 2535, 495}, 18, "C", "clear", "0");
    hidden("Label10", {6000, 7320, 1335, 495}, 18, "L", "clear", "ポイント");
    // The final-bonus window.
    row("Form2.Label1(7)", {600, 0, 6015, 615}, 18, "C", "opaque", "最終ボーナス");
    row("Form2.Label1(0)", {240, 960, 3255, 855}, 18, "C", "opaque", "トリプルヒロインズ");
    row("Form2.Label2(0)", {3840, 840, 2775, 855}, 36, "C", "opaque", "0");
    row("Form2.Label1(1)", {240, 1920, 3255, 855}, 18, "C", "opaque", "楓伝説");
    row("Form2.Label2(1)", {3840, 1920, 2775, 855}, 36, "C", "opaque", "0");
    row("Form2.Label1(2)", {240, 3120, 3255, 975}, 18, "C", "opaque", "ミートパイ記念日");
    row("Form2.Label2(2)", {3840, 3120, 2775, 855}, 36, "C", "opaque", "0");
    row("Form2.Label1(6)", {3840, 4200, 735, 495}, 18, "C", "opaque", "＝");
    hidden("Form2.Label3", {4800, 4200, 2175, 615}, 18, "L", "opaque", "0");
    row("Form2.Command1", {2040, 4920, 2655, 975}, 18, "C", "", "閉じる");
  }
  void asDesigned() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(double, points);
    QFETCH(QString, align);
    QFETCH(QString, look);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    MainWindow window(RandomSource::seeded(1));
    window.port().windowCreated(Window::FinalBonus);
    QWidget* widget = window.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);

    // 15 twips to the pixel.
    QCOMPARE(widget->geometry(),
             QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
    QCOMPARE(!widget->isHidden(), visible);
    QCOMPARE(textOf(widget), text);
    if (points > 0) QCOMPARE(widget->property("designPointSize").toDouble(), points);

    const QColor peach(255, 224, 192);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      const Qt::Alignment across = align == "C"   ? Qt::AlignHCenter
                                   : align == "R" ? Qt::AlignRight
                                                  : Qt::AlignLeft;
      QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, across);
      const bool opaque = look == "banner" || look == "opaque";
      QCOMPARE(label->autoFillBackground(), opaque);
      QCOMPARE(label->palette().color(QPalette::WindowText),
               look == "magenta" ? QColor(255, 0, 255) : QColor(Qt::black));
      // Banners in the system's button face; the final-bonus labels in the dialog colour.
      if (look == "banner")
        QCOMPARE(label->palette().color(label->backgroundRole()),
                 QApplication::palette().color(QPalette::Button));
      if (look == "opaque")
        QCOMPARE(label->palette().color(label->backgroundRole()),
                 QApplication::palette().color(QPalette::Window));
      if (look == "clear" || look == "magenta") QCOMPARE(label->palette().color(QPalette::Window), peach);
    } else if (name.startsWith(QStringLiteral("Option1"))) {
      // Only the round mark shows: the rest is the window's own colour.
      QVERIFY(widget->autoFillBackground());
      QCOMPARE(widget->palette().color(widget->backgroundRole()), peach);
    }
    window.port().windowDestroyed(Window::FinalBonus);
  }

  void windowFrameAndMenu() {
    MainWindow window(RandomSource::seeded(1));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("綾星カードゲーム"));
    QCOMPARE(window.centralWidget()->size(), QSize(764, 564));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.centralWidget()->y(), window.menuBar()->height());
    QVERIFY(!(window.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(window.centralWidget()->palette().color(QPalette::Window), QColor(255, 224, 192));
    // The frame in the screen's top-left corner.
    QCOMPARE(window.pos(), QPoint(0, 0));

    auto* quit = window.findChild<QAction*>(QStringLiteral("syur"));
    QVERIFY(quit != nullptr);
    QCOMPARE(quit->text(), QStringLiteral("終了"));
    QVERIFY(window.menuBar()->actions().contains(quit));

    // The final-bonus window: its client area at 15, 23 and of fixed size.
    window.port().windowCreated(Window::FinalBonus);
    window.port().setWindowOpen(Window::FinalBonus, true);
    FinalBonusWindow* bonus = window.port().finalBonusWindow();
    QVERIFY(QTest::qWaitForWindowExposed(bonus));
    QCOMPARE(bonus->windowTitle(), QStringLiteral("ぼーなす"));
    QCOMPARE(bonus->geometry(), QRect(15, 23, 482, 402));
    QCOMPARE(bonus->minimumSize(), bonus->maximumSize());
    QVERIFY(!(bonus->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    QVERIFY(!bonus->isModal());
    QVERIFY(bonus->autoFillBackground());
    QCOMPARE(bonus->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    QCOMPARE(QApplication::focusWidget(), bonus->widget(Widget::FinalBonusClose));
    window.port().windowDestroyed(Window::FinalBonus);
  }

  // The keyboard order: START, Change, the three cards (the holds), then the roulette's
  // lights in their order. The lights never take the focus (the player must not change
  // them); nothing else does either.
  void keyboardOrder() {
    MainWindow window(RandomSource::seeded(1));
    QList<QWidget*> expected{window.widget(Widget::StartButton), window.widget(Widget::ChangeButton)};
    for (int slot = 0; slot < kSlotCount; ++slot) expected << window.widget(cardSlot(slot));
    const qsizetype takers = expected.size();
    for (int i = 0; i < kRouletteLights; ++i) expected << window.widget(rouletteLight(i));
    QList<QWidget*> chain;
    QWidget* w = expected.front();
    do {
      if (expected.contains(w)) chain << w;
      w = w->nextInFocusChain();
    } while (w != expected.front() && chain.size() <= expected.size());
    QCOMPARE(chain, expected);
    for (std::size_t i = 0; i < kWidgetCount; ++i) {
      QWidget* other = window.widget(static_cast<Widget>(i));
      if (other == nullptr || expected.first(takers).contains(other)) continue;
      QVERIFY2(!(other->focusPolicy() & Qt::TabFocus), qPrintable(other->objectName()));
    }
  }

  // The Japanese Gothic is what is really drawn, not whatever the system falls back to.
  void textIsInAJapaneseGothic() {
    const QStringList wanted = layoutFont(18).families();
    const QStringList installed = QFontDatabase::families();
    if (std::none_of(wanted.begin(), wanted.end(), [&](const QString& f) { return installed.contains(f); }))
      QSKIP("no Japanese Gothic installed (fonts-ipafont-gothic)");
    MainWindow window(RandomSource::seeded(1));
    window.port().windowCreated(Window::FinalBonus);
    for (std::size_t i = 0; i < kWidgetCount; ++i) {
      if (kWidgets[i].kind != WidgetKind::Label && kWidgets[i].kind != WidgetKind::Button) continue;
      QWidget* w = window.port().widget(static_cast<Widget>(i));
      QVERIFY2(wanted.contains(QFontInfo(w->font()).family()), qPrintable(w->objectName()));
    }
    window.port().windowDestroyed(Window::FinalBonus);
  }

  // No text the game puts up runs out of its box, across or down: every creation text, the
  // hold caption, and the widest values of the pots, prizes and scores.
  void noTextClips_data() {
    QTest::addColumn<int>("widget");
    QTest::addColumn<QString>("text");
    for (std::size_t i = 0; i < kWidgetCount; ++i) {
      const WidgetInfo& info = kWidgets[i];
      if (info.kind == WidgetKind::Label || info.kind == WidgetKind::Button)
        QTest::newRow(info.name.data()) << int(i) << qstr(info.text);
    }
    for (int slot = 0; slot < kSlotCount; ++slot)
      QTest::addRow("hold %d", slot) << int(holdCaption(slot)) << qstr(kHoldCaption);
    const QString widest = QStringLiteral("-2147483648");
    for (const Widget w : {Widget::ProgressivePot, Widget::BewitchedPot, Widget::PieDayPrize,
                           Widget::PigeonPrize, Widget::TripleHeroinesPrize, Widget::PlayPoints,
                           Widget::GameScore, Widget::FinalTripleHeroinesBonus, Widget::FinalBonusTotal})
      QTest::addRow("%s widest", widgetInfo(w).name.data()) << int(w) << widest;
    QTest::newRow("Label5 long hand") << int(Widget::HandText) << QStringLiteral("姉妹勝負（椿＋義弘＋楓）");
  }
  void noTextClips() {
    QFETCH(int, widget);
    QFETCH(QString, text);
    MainWindow window(RandomSource::seeded(1));
    QWidget* target = writeOnScreen(window, static_cast<Widget>(widget), text);
    QCOMPARE(textOf(target), text);
    const QFontMetricsF metrics(target->font());
    const double room = qobject_cast<FitButton*>(target) != nullptr
                            ? qobject_cast<FitButton*>(target)->captionRoom()
                            : target->width();
    QVERIFY2(metrics.horizontalAdvance(text) <= room,
             qPrintable(QString::number(metrics.horizontalAdvance(text))));
    // Down: the ink, not the line. The labels draw from their top edge, so the baseline sits
    // one ascent below it; digits in a box drawn tight to their size have room to spare. A few
    // kana reach a fraction of a pixel above the ascent: their edge shading may go, not the glyph.
    const QRectF ink = metrics.tightBoundingRect(text).translated(0, metrics.ascent());
    QVERIFY2(ink.top() >= -1 && ink.bottom() <= target->height(),
             qPrintable(QStringLiteral("ink %1 to %2").arg(ink.top()).arg(ink.bottom())));
    window.port().windowDestroyed(Window::FinalBonus);
  }

  // Every number label shows its widest values whole, as drawn at the screen's density (the
  // suite runs again at QT_SCALE_FACTOR=2): the ink stays inside the label's box and clear of
  // the boxes of the neighbours that overlap it; the multiplier stays between × and で.
  void numbersStayClear_data() {
    QTest::addColumn<int>("widget");
    QTest::addColumn<QString>("text");
    const QStringList values{QStringLiteral("2147483647"), QStringLiteral("-2147483648"),
                             QStringLiteral("1000000000"), QStringLiteral("-168786200"),
                             QStringLiteral("10000"),      QStringLiteral("0")};
    for (const Widget w :
         {Widget::ProgressivePot, Widget::BewitchedPot, Widget::PieDayPrize, Widget::PigeonPrize,
          Widget::TripleHeroinesPrize, Widget::PlaysLeft, Widget::BonusPlaysLeft, Widget::PointsMultiplier,
          Widget::PlayPoints, Widget::GameScore, Widget::FinalTripleHeroinesBonus,
          Widget::FinalProgressiveBonus, Widget::FinalPieDayBonus, Widget::FinalBonusTotal}) {
      for (const QString& v : values)
        QTest::addRow("%s %s", widgetInfo(w).name.data(), qPrintable(v)) << int(w) << v;
    }
  }
  void numbersStayClear() {
    QFETCH(int, widget);
    QFETCH(QString, text);
    MainWindow window(RandomSource::seeded(1));
    const auto w = static_cast<Widget>(widget);
    auto* label = qobject_cast<FitLabel*>(writeOnScreen(window, w, text));
    QCOMPARE(label->text(), text);  // the text as the game wrote it

    // The ink, in the label's own logical pixels, from a drawing at the screen's density.
    const qreal dpr = label->devicePixelRatioF();
    QImage image((QSizeF(label->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    label->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const QRgb background = image.pixel(0, 0);
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == background) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
        bottom = std::max(bottom, y);
      }
    }
    QVERIFY2(right >= 0, "nothing drawn");
    const double inkLeft = left / dpr, inkRight = (right + 1) / dpr, inkBottom = (bottom + 1) / dpr;
    const QString where =
        QStringLiteral("ink %1..%2 (bottom %3) at dpr %4").arg(inkLeft).arg(inkRight).arg(inkBottom).arg(dpr);

    // Where it may go: its box less its neighbours' boxes, or the gap of Label16.
    const PixelRect box = pixels(layoutOf(w).box);
    Span clear = clearSpan(w);
    if (w == Widget::PointsMultiplier) {
      const QFontMetricsF points(window.widget(Widget::PointsLine)->font());
      const PixelRect line = pixels(layoutOf(Widget::PointsLine).box);
      const QString caption = label16Text();
      clear.left =
          std::max(clear.left, line.x + int(std::ceil(points.boundingRect(caption.left(1)).right())));
      clear.right = std::min(clear.right, line.x + int(points.horizontalAdvance(caption.chopped(1))));
    }
    QVERIFY2(inkLeft >= clear.left - box.x && inkRight <= clear.right - box.x, qPrintable(where));
    QVERIFY2(inkBottom <= box.height, qPrintable(where));
    window.port().windowDestroyed(Window::FinalBonus);
  }

  // Siblings stack in creation order: the buttons cover every label, and the banners and
  // the roulette cover the card slots they show over.
  void stacking() {
    MainWindow window(RandomSource::seeded(1));
    const QObjectList siblings = window.centralWidget()->children();
    const auto depth = [&](Widget w) { return siblings.indexOf(window.widget(w)); };
    for (std::size_t i = 0; i < kWidgetCount; ++i) {
      const auto w = static_cast<Widget>(i);
      if (kWidgets[i].window != Window::Main || kWidgets[i].kind == WidgetKind::Button) continue;
      QVERIFY2(depth(w) < depth(Widget::StartButton) && depth(w) < depth(Widget::ChangeButton),
               qPrintable(nameOf(w)));
    }
    for (const Widget over : {Widget::HeroineChanceBanner, Widget::ThreeCardChanceBanner,
                              Widget::KaedeBonusBanner, rouletteCaption(0), rouletteLight(8)}) {
      for (int slot = 0; slot < kSlotCount; ++slot) QVERIFY(depth(over) > depth(cardSlot(slot)));
    }
  }

  // A pot of ten digits and a long score still show whole: the font gives way, not the text,
  // and comes back with a short text.
  void longTextsShrinkToTheirBox_data() {
    QTest::addColumn<int>("widget");
    QTest::addColumn<QString>("text");
    QTest::newRow("pot") << int(Widget::ProgressivePot) << QStringLiteral("1000000000");
    QTest::newRow("bewitched pot") << int(Widget::BewitchedPot) << QStringLiteral("-1000000000");
    QTest::newRow("score") << int(Widget::GameScore) << QStringLiteral("-2147483648");
    QTest::newRow("caption") << int(Widget::ProgressiveCaption) << QStringLiteral("楓伝説 Progressive");
  }
  void longTextsShrinkToTheirBox() {
    QFETCH(int, widget);
    QFETCH(QString, text);
    MainWindow window(RandomSource::seeded(1));
    const auto w = static_cast<Widget>(widget);
    auto* label = qobject_cast<FitLabel*>(window.widget(w));
    showOnScreen(window, w);
    window.port().setText(w, text.toStdString());
    QCOMPARE(label->text(), text);
    QVERIFY(QFontMetricsF(label->font()).horizontalAdvance(text) <= label->width());
    const QFont shrunk = label->font();
    window.port().setText(w, "1");
    QCOMPARE(label->font().pointSizeF(), layoutOf(w).pointSize);
    // Back to the long text, and shown anew: the fit it remembers is the one for this text.
    window.port().setText(w, text.toStdString());
    QCOMPARE(label->font(), shrunk);
    label->hide();
    label->show();
    QCOMPARE(label->font(), shrunk);
  }

  void textGivenOffScreenFitsWhenShown() {
    const QString widest = QStringLiteral("-2147483648");
    MainWindow window(RandomSource::seeded(1));
    const auto fits = [&](Widget w) {
      QWidget* label = window.widget(w);
      return QFontMetricsF(label->font()).horizontalAdvance(widest) <= label->width();
    };
    window.port().setText(Widget::ProgressivePot, widest.toStdString());
    window.show();
    QVERIFY(fits(Widget::ProgressivePot));

    window.port().setVisible(Widget::PlayPoints, true);
    window.port().setVisible(Widget::PlayPoints, false);
    window.port().setText(Widget::PlayPoints, widest.toStdString());
    window.port().setVisible(Widget::PlayPoints, true);
    QVERIFY(fits(Widget::PlayPoints));
  }

  // Every picture the game can name is in the resources and renders at the screen's density.
  void everyPictureRendersSharp() {
    std::vector<Picture> pictures{Picture::back()};
    for (int16_t i = 0; i < kFaceCount; ++i) pictures.push_back(Picture::face(i));
    for (int16_t i = 0; i < 4; ++i) pictures.push_back(Picture::rate(i));
    for (const Picture p : pictures) {
      const QString path = PictureBox::resourcePath(p);
      QVERIFY2(QSvgRenderer(path).isValid(), qPrintable(path));
    }
    for (const qreal dpr : {1.0, 1.5, 2.0}) {
      const QPixmap pixmap = PictureBox::rendered(Picture::face(0), QSize(154, 229), dpr);
      QCOMPARE(pixmap.devicePixelRatio(), dpr);
      QCOMPARE(pixmap.size(), QSize(qRound(154 * dpr), qRound(229 * dpr)));
      // Served from the cache the second time.
      QCOMPARE(PictureBox::rendered(Picture::face(0), QSize(154, 229), dpr).cacheKey(), pixmap.cacheKey());
    }
  }

  void aPlayClickedThrough() {
    MainWindow window(RandomSource::seeded(7));
    BoxAnswerer boxes(QMessageBox::No);  // none is expected; never let one block the test
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    std::array<QStringList, kSlotCount> shown;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      connect(card(window, slot), &PictureBox::pictureChanged, this,
              [&shown, slot](const QString& name) { shown[static_cast<std::size_t>(slot)] << name; });
    }
    auto* start = qobject_cast<QPushButton*>(window.widget(Widget::StartButton));
    auto* change = qobject_cast<QPushButton*>(window.widget(Widget::ChangeButton));

    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(!start->isEnabled());
    QVERIFY(window.driver().timerActive());
    QVERIFY(window.driver().timerRemaining() > 0 && window.driver().timerRemaining() <= 500);
    // One card every 500 ms; outside bonus plays the middle is 楓 and the right 義弘.
    QTRY_VERIFY_WITH_TIMEOUT(card(window, 2)->picture().bank == Picture::Bank::Face, 2500);
    QCOMPARE(card(window, 0)->picture().bank, Picture::Bank::Face);
    QCOMPARE(card(window, 1)->picture(), Picture::face(kind::Kaede));
    QCOMPARE(card(window, 2)->picture(), Picture::face(kind::Yoshihiro));
    QVERIFY(change->isEnabled());
    const Picture held = card(window, 0)->picture();

    QTest::mouseClick(card(window, 0), Qt::LeftButton);
    QCOMPARE(textOf(window.widget(holdCaption(0))), QStringLiteral("[ＨＯＬＤ]"));
    QCOMPARE(textOf(window.widget(holdCaption(1))), QString());

    QTest::mouseClick(change, Qt::LeftButton);
    QVERIFY(!change->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!textOf(window.widget(Widget::HandText)).isEmpty(), 4000);
    // The held card never moved; the others went face down and came back.
    QCOMPARE(card(window, 0)->picture(), held);
    QCOMPARE(shown[0].size(), 1);
    for (int slot = 1; slot < kSlotCount; ++slot) {
      const QStringList& s = shown[static_cast<std::size_t>(slot)];
      QCOMPARE(s.size(), 3);
      QCOMPARE(s[1], QStringLiteral("back"));
      QVERIFY(s[2].startsWith(QStringLiteral("face:")));
    }
    QCOMPARE(boxes.answered(), 0);
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(WindowTest)
#include "ui_window_test.moc"
