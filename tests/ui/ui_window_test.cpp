// The main window on the offscreen platform: every widget where the layout table puts it
// with the game's creation values, and a play clicked through in real time.
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include "box_answerer.h"
#include "final_bonus_window.h"
#include "fit_label.h"
#include "layout.h"
#include "main_window.h"
#include "picture_box.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString nameOf(Widget w) { return qstr(widgetInfo(w).name); }

PictureBox* card(MainWindow& window, int slot) {
  return qobject_cast<PictureBox*>(window.widget(image1(slot)));
}

QString textOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  return {};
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
  void everyWidgetMatchesTheGame() {
    MainWindow window(RandomSource::seeded(1));
    // The final-bonus window exists only when the game makes it; make it directly.
    window.port().windowCreated(Window::Form2);
    QVERIFY(window.port().finalBonusWindow() != nullptr);

    for (std::size_t i = 0; i < kWidgetCount; ++i) {
      const auto w = static_cast<Widget>(i);
      const WidgetInfo& creation = kWidgets[i];
      const WidgetLayout& layout = layoutOf(w);
      const Screen::WidgetState expected =
          creation.window == Window::Main ? window.game().screen().state(w)
                                          : Screen::WidgetState{std::string(creation.text), creation.visible,
                                                                creation.enabled, false, creation.picture};
      const QString name = nameOf(w);
      QWidget* widget = window.findChild<QWidget*>(name);
      QVERIFY2(widget != nullptr, qPrintable(name));
      QCOMPARE(widget, window.port().widget(w));

      const PixelRect px = pixels(layout.box);
      QCOMPARE(widget->geometry(), QRect(px.x, px.y, px.width, px.height));
      QVERIFY2(widget->isHidden() == !expected.visible, qPrintable(name));
      QVERIFY2(widget->isEnabled() == expected.enabled, qPrintable(name));

      switch (creation.kind) {
        case WidgetKind::Label: {
          auto* label = qobject_cast<FitLabel*>(widget);
          QVERIFY2(label != nullptr, qPrintable(name));
          QCOMPARE(label->text(), qstr(expected.text));
          QCOMPARE(label->designPointSize(), layout.pointSize);
          QCOMPARE(label->font().families().value(0), QStringLiteral("IPAPGothic"));
          const Qt::Alignment across = layout.align == Align::Center  ? Qt::AlignHCenter
                                       : layout.align == Align::Right ? Qt::AlignRight
                                                                      : Qt::AlignLeft;
          QCOMPARE(label->alignment(), across | Qt::AlignTop);
          const bool opaque = layout.look == Look::Banner || layout.look == Look::Opaque;
          QVERIFY2(label->autoFillBackground() == opaque, qPrintable(name));
          QCOMPARE(label->backgroundRole(),
                   layout.look == Look::Banner ? QPalette::Button : QPalette::Window);
          const QColor ink = layout.look == Look::Magenta ? QColor(255, 0, 255) : QColor(Qt::black);
          QCOMPARE(label->palette().color(QPalette::WindowText), ink);
          break;
        }
        case WidgetKind::Button:
          QVERIFY(qobject_cast<QPushButton*>(widget) != nullptr);
          QCOMPARE(textOf(widget), qstr(expected.text));
          if (layout.pointSize > 0) QCOMPARE(widget->font().pointSizeF(), layout.pointSize);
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
    window.port().windowDestroyed(Window::Form2);
  }

  // The conversion from twips, checked against boxes worked out by hand.
  void boxesInPixels_data() {
    QTest::addColumn<int>("widget");
    QTest::addColumn<QRect>("box");
    QTest::newRow("Label30") << int(Widget::Label30) << QRect(0, 16, 313, 41);
    QTest::newRow("Image4") << int(Widget::Image4) << QRect(528, 8, 124, 68);
    QTest::newRow("Image1(1)") << int(Widget::Image1_1) << QRect(240, 88, 154, 229);
    QTest::newRow("Command2") << int(Widget::Command2) << QRect(640, 120, 113, 193);
    QTest::newRow("Label5") << int(Widget::Label5) << QRect(72, 440, 657, 41);
    QTest::newRow("Option1(8)") << int(Widget::Option1_8) << QRect(552, 184, 25, 25);
    QTest::newRow("Label11") << int(Widget::Label11) << QRect(560, 488, 177, 33);
    QTest::newRow("Form2.Label3") << int(Widget::Form2Label3) << QRect(320, 280, 145, 41);
    QTest::newRow("Form2.Command1") << int(Widget::Form2Command1) << QRect(136, 328, 177, 65);
  }
  void boxesInPixels() {
    QFETCH(int, widget);
    QFETCH(QRect, box);
    const PixelRect px = pixels(layoutOf(static_cast<Widget>(widget)).box);
    QCOMPARE(QRect(px.x, px.y, px.width, px.height), box);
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
    QCOMPARE(window.centralWidget()->palette().color(QPalette::Window), QColor(255, 224, 192));

    auto* quit = window.findChild<QAction*>(QStringLiteral("syur"));
    QVERIFY(quit != nullptr);
    QCOMPARE(quit->text(), QStringLiteral("終了"));
    QVERIFY(window.menuBar()->actions().contains(quit));

    QCOMPARE(window.widget(Widget::Command2)->nextInFocusChain(), window.widget(Widget::Command3));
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
      QVERIFY2(depth(w) < depth(Widget::Command2) && depth(w) < depth(Widget::Command3),
               qPrintable(nameOf(w)));
    }
    for (const Widget over : {Widget::Label17, Widget::Label18, Widget::Label20, label24(0), option1(8)}) {
      for (int slot = 0; slot < kSlotCount; ++slot) QVERIFY(depth(over) > depth(image1(slot)));
    }
  }

  // A pot of ten digits and a long score still show whole: the font gives way, not the text.
  void longTextsShrinkToTheirBox_data() {
    QTest::addColumn<int>("widget");
    QTest::addColumn<QString>("text");
    QTest::newRow("pot") << int(Widget::Label43) << QStringLiteral("1000000000");
    QTest::newRow("bewitched pot") << int(Widget::Label45) << QStringLiteral("-1000000000");
    QTest::newRow("score") << int(Widget::Label11) << QStringLiteral("-2147483648");
    QTest::newRow("caption") << int(Widget::Label30) << QStringLiteral("楓伝説 Progressive");
  }
  void longTextsShrinkToTheirBox() {
    QFETCH(int, widget);
    QFETCH(QString, text);
    MainWindow window(RandomSource::seeded(1));
    const auto w = static_cast<Widget>(widget);
    auto* label = qobject_cast<FitLabel*>(window.widget(w));
    window.port().setText(w, text.toStdString());
    QCOMPARE(label->text(), text);
    QVERIFY(QFontMetricsF(label->font()).horizontalAdvance(text) <= label->width());
    window.port().setText(w, "1");
    QCOMPARE(label->font().pointSizeF(), layoutOf(w).pointSize);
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

  // START, the deal, a hold and the change, clicked in the window on the real clock.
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
    auto* start = qobject_cast<QPushButton*>(window.widget(Widget::Command2));
    auto* change = qobject_cast<QPushButton*>(window.widget(Widget::Command3));

    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(!start->isEnabled());
    QVERIFY(window.driver().timerActive());
    // One card every 500 ms; outside bonus plays the middle is 楓 and the right 義弘.
    QTRY_VERIFY_WITH_TIMEOUT(card(window, 2)->picture().bank == Picture::Bank::Face, 2500);
    QCOMPARE(card(window, 0)->picture().bank, Picture::Bank::Face);
    QCOMPARE(card(window, 1)->picture(), Picture::face(kind::Kaede));
    QCOMPARE(card(window, 2)->picture(), Picture::face(kind::Yoshihiro));
    QVERIFY(change->isEnabled());
    const Picture held = card(window, 0)->picture();

    QTest::mouseClick(card(window, 0), Qt::LeftButton);
    QCOMPARE(textOf(window.widget(label2(0))), QStringLiteral("[ＨＯＬＤ]"));
    QCOMPARE(textOf(window.widget(label2(1))), QString());

    QTest::mouseClick(change, Qt::LeftButton);
    QVERIFY(!change->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!textOf(window.widget(Widget::Label5)).isEmpty(), 4000);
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
