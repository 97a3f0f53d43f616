// Playing from the keyboard: the keys drive the game exactly as the clicks do (refused where
// a click is refused, blocked by a message box) and leave every caption as it was; and what a
// screen reader is told about the cards.
#include <QAccessible>
#include <QAction>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "accessibility.h"
#include "box_answerer.h"
#include "card_catalogue.h"
#include "final_bonus_window.h"
#include "hand_clock_rig.h"
#include "main_window.h"
#include "picture_box.h"
#include "replay_check.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

struct Rig : ShownRig {
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&window, key, modifiers);
  }
  QString text(Widget w) const {
    if (auto* label = qobject_cast<QLabel*>(window.widget(w))) return label->text();
    return qobject_cast<QAbstractButton*>(window.widget(w))->text();
  }
  bool enabled(Widget w) const { return window.widget(w)->isEnabled(); }
  void deal() {
    press(Qt::Key_S);
    pass(1500);
  }
};

const QString kHold = QStringLiteral("[ＨＯＬＤ]");

QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());
    setUpApplication();  // the game's fonts and Qt's Japanese, as main() has them
  }

  void startKeys_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("S") << Qt::Key_S << Qt::KeyboardModifiers();
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
  }
  void startKeys() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.press(key, modifiers);
    QVERIFY(!rig.enabled(Widget::StartButton));
    QVERIFY(rig.game().startLocked());
    rig.pass(1500);
    QCOMPARE(rig.picture(1), Picture::face(kind::Kaede));
    QVERIFY(rig.enabled(Widget::ChangeButton));
    // The same key again is a click on a disabled START: nothing is dealt again.
    const auto dealt = rig.game().state().slotFaces;
    rig.press(key, modifiers);
    rig.pass(1500);
    QVERIFY(rig.game().state().slotFaces == dealt);
    QVERIFY(rig.enabled(Widget::ChangeButton));
  }

  // 1, 2 and 3 hold the left, middle and right card, and take the hold back, once the deal
  // has begun; keypad digits too.
  void holdKeys_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    for (int slot = 0; slot < kSlotCount; ++slot) {
      QTest::addRow("%d", slot + 1) << slot << Qt::KeyboardModifiers();
      QTest::addRow("keypad %d", slot + 1) << slot << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
  }
  void holdKeys() {
    QFETCH(int, slot);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    const auto key = static_cast<Qt::Key>(Qt::Key_1 + slot);

    rig.press(key, modifiers);  // before START the card is a back: no hold
    QCOMPARE(rig.text(holdCaption(slot)), QString());
    QCOMPARE(rig.game().state().holdMarks[static_cast<std::size_t>(slot)], 0);

    rig.press(Qt::Key_S);
    rig.clock += 1500;  // the deal is overdue: the key delivers it first, as a click does
    rig.press(key, modifiers);
    QCOMPARE(rig.picture(2), Picture::face(kind::Yoshihiro));
    for (int other = 0; other < kSlotCount; ++other)
      QCOMPARE(rig.text(holdCaption(other)), other == slot ? kHold : QString());
    QCOMPARE(rig.game().state().holdMarks[static_cast<std::size_t>(slot)], 1);
    rig.press(key, modifiers);
    QCOMPARE(rig.text(holdCaption(slot)), QString());
    QCOMPARE(rig.game().state().holdMarks[static_cast<std::size_t>(slot)], 0);
  }

  void changeKey() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.press(Qt::Key_C);  // Change is disabled before the deal
    QVERIFY(!rig.enabled(Widget::ChangeButton));
    QCOMPARE(rig.game().state().cardsToChange, 0);

    rig.deal();
    rig.press(Qt::Key_1);
    const Picture held = rig.picture(0);
    rig.press(Qt::Key_C);
    QVERIFY(!rig.enabled(Widget::ChangeButton));
    QCOMPARE(rig.game().state().cardsToChange, 2);
    // Pressed again while the change runs: refused, as a click on the disabled button is.
    rig.press(Qt::Key_C);
    QCOMPARE(rig.game().state().cardsToChange, 2);
    rig.pass(500);
    QCOMPARE(rig.picture(1), Picture::back());
    QCOMPARE(rig.picture(0), held);
  }

  // Shortcuts, not mnemonics: no caption gains a marker or changes at all.
  void captionsStayAsTheyAre() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.deal();
    rig.press(Qt::Key_2);
    QCOMPARE(rig.text(Widget::StartButton), QStringLiteral("START"));
    QCOMPARE(rig.text(Widget::ChangeButton), QStringLiteral("Change"));
    auto* quit = rig.window.findChild<QAction*>(QStringLiteral("syur"));
    QCOMPARE(quit->text(), QStringLiteral("終了"));
    QCOMPARE(rig.window.menuBar()->actions().constFirst(), quit);  // first, as it was
  }

  // Ctrl+Q asks like the menu command, from either window; No leaves the game running.
  void quitKey_data() {
    QTest::addColumn<bool>("fromFinalBonusWindow");
    QTest::addColumn<bool>("yes");
    QTest::newRow("main window, No") << false << false;
    QTest::newRow("main window, Yes") << false << true;
    QTest::newRow("final-bonus window, Yes") << true << true;
  }
  void quitKey() {
    QFETCH(bool, fromFinalBonusWindow);
    QFETCH(bool, yes);
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QWidget* target = &rig.window;
    if (fromFinalBonusWindow) {
      rig.window.port().windowCreated(Window::FinalBonus);
      rig.window.port().setWindowOpen(Window::FinalBonus, true);
      target = rig.window.port().finalBonusWindow();
      target->activateWindow();
      QTRY_COMPARE(QApplication::activeWindow(), target);
    }
    QStringList texts;
    BoxAnswerer boxes(yes ? QMessageBox::Yes : QMessageBox::No,
                      [&](QMessageBox& box) { texts << box.text(); });
    QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(texts, QStringList{QStringLiteral("終了しますか？")});
    QCOMPARE(rig.game().ended(), yes);
    QCOMPARE(rig.exits, yes ? 1 : 0);
  }

  // Enter and Esc in the final-bonus window are a click on 閉じる: refused while the values
  // are revealed, closing it after; ゲーム結果 then has the keys, the same key closes it, and
  // S and Enter reach START in the main window at once.
  void finalBonusKeys_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Esc") << Qt::Key_Escape << Qt::KeyboardModifiers();
  }
  void finalBonusKeys() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Rig rig;
    testing::LiveTrace trace(rig.window);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    BoxAnswerer boxes(QMessageBox::No);  // 終了しますか？ No; おわりです OK
    rig.deal();
    rig.press(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!rig.game().ended());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&rig.window));
    // The whole game by its keys: C on the cards as dealt, S for every play after.
    for (int i = 0; i < 20000 && rig.window.port().finalBonusWindow() == nullptr; ++i) {
      if (rig.enabled(Widget::ChangeButton)) rig.press(Qt::Key_C);
      if (rig.enabled(Widget::StartButton) && !rig.game().startLocked()) rig.press(Qt::Key_S);
      rig.pass(100);
    }
    QPointer<FinalBonusWindow> bonus = rig.window.port().finalBonusWindow();
    QVERIFY(bonus != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(bonus));

    QTest::keyClick(bonus, key, modifiers);  // mid-reveal: refused, as the click is
    QVERIFY(bonus != nullptr && bonus->isVisible());
    rig.pass(1200);
    QTest::keyClick(bonus, key, modifiers);
    QTRY_VERIFY(bonus == nullptr);
    const auto resultWindow = [&] { return rig.window.findChild<QWidget*>(QStringLiteral("resultWindow")); };
    QTRY_VERIFY(resultWindow() != nullptr && resultWindow() == QApplication::activeWindow());
    QWidget* result = resultWindow();
    QTest::keyClick(result, key, modifiers);
    QTRY_VERIFY(!result->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&rig.window));
    // The game gives START back in its own time.
    for (int i = 0; i < 300 && !rig.enabled(Widget::StartButton); ++i) rig.pass(100);
    QVERIFY(rig.enabled(Widget::StartButton));
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&rig.window));
    rig.press(Qt::Key_S);
    QVERIFY(rig.game().startLocked());
    VERIFY_PLAYS_AGAIN(rig.extras(), SourceKind::Seeded, &trace);
  }

  // The keys go where the player's next move is, and only the keys: nowhere while the cards
  // are dealt, to the first card once they are, to a card whose key holds it, to START once
  // the play has settled. Through a roulette and into the bonus plays.
  void focusFollowsThePlay() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    const auto focus = [&] { return QApplication::focusWidget(); };
    QWidget* start = rig.window.widget(Widget::StartButton);
    for (int play = 0; play < 3; ++play) {
      for (int i = 0; i < 400 && !rig.enabled(Widget::StartButton); ++i) rig.pass(100);
      QCOMPARE(focus(), start);
      rig.press(Qt::Key_1);  // no hold before the deal: the keys stay on START
      QCOMPARE(focus(), start);
      rig.press(Qt::Key_S);
      QCOMPARE(focus(), nullptr);
      for (int i = 0; i < 40 && !rig.enabled(Widget::ChangeButton); ++i) rig.pass(100);
      QCOMPARE(focus(), rig.window.widget(Widget::Card0));
      rig.press(Qt::Key_3);
      QCOMPARE(focus(), rig.window.widget(Widget::Card2));
      QVERIFY(qobject_cast<PictureBox*>(rig.window.widget(Widget::Card2))->held());
      rig.press(Qt::Key_C);
      QCOMPARE(focus(), rig.window.widget(Widget::Card2));
    }
  }

  // The mouse finds the keys too: START, Change, each card and 終了 name theirs.
  void tooltipsNameTheKeys() {
    Rig rig;
    const auto tip = [&](Widget w) { return rig.window.widget(w)->toolTip(); };
    QVERIFY(tip(Widget::StartButton).contains(QStringLiteral("S キー")));
    QVERIFY(tip(Widget::StartButton).contains(QStringLiteral("Enter キー")));
    QVERIFY(tip(Widget::ChangeButton).contains(QStringLiteral("C キー")));
    for (int slot = 0; slot < kSlotCount; ++slot)
      QVERIFY2(tip(cardSlot(slot)).contains(QStringLiteral("%1 キー").arg(slot + 1)),
               qPrintable(tip(cardSlot(slot))));
    auto* quit = rig.window.findChild<QAction*>(QStringLiteral("syur"));
    QVERIFY(quit->toolTip().contains(QStringLiteral("Ctrl+Q")));
  }

  // The quit box in Japanese, as a Japanese desktop shows it, and wide enough for its title.
  void quitBoxInJapanese() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QStringList buttons;
    int width = 0;
    int titleWidth = 0;
    BoxAnswerer boxes(QMessageBox::No, [&](QMessageBox& box) {
      for (QAbstractButton* b : box.buttons()) buttons << b->text().remove(QLatin1Char('&'));
      width = box.width();
      titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle());
    });
    rig.press(Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(boxes.answered(), 1);
    buttons.sort();
    QVERIFY2(buttons.size() == 2 && buttons.join(QLatin1Char(' ')).contains(QStringLiteral("はい")) &&
                 buttons.join(QLatin1Char(' ')).contains(QStringLiteral("いいえ")),
             qPrintable(buttons.join(QLatin1Char(','))));
    QVERIFY2(width >= titleWidth + 100,
             qPrintable(QStringLiteral("%1 for a title of %2").arg(width).arg(titleWidth)));
  }

  // While a message box is up the keys reach the game no more than the clicks do.
  void keysWaitForTheMessageBox() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    bool startedInside = true;
    BoxAnswerer boxes(QMessageBox::No, [&](QMessageBox&) {
      QTest::keyClick(&rig.window, Qt::Key_S);
      startedInside = rig.game().startLocked();
    });
    rig.press(Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(boxes.answered(), 1);
    QVERIFY(!startedInside);
    QVERIFY(rig.enabled(Widget::StartButton));
  }

  // Each card is a hold toggle to a screen reader: named by where it sits and what it shows,
  // checked while it is held, kept up to date; Space on a card with the keys holds it.
  void cardsSpeak() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    const QStringList where{QStringLiteral("左"), QStringLiteral("中央"), QStringLiteral("右")};
    const auto face = [&](int slot) {
      return QAccessible::queryAccessibleInterface(rig.window.widget(cardSlot(slot)));
    };
    for (int slot = 0; slot < kSlotCount; ++slot) {
      QCOMPARE(face(slot)->role(), QAccessible::CheckBox);
      QCOMPARE(face(slot)->text(QAccessible::Name), where[slot] + QStringLiteral(" 裏"));
      QVERIFY(face(slot)->state().checkable && !face(slot)->state().checked);
      QVERIFY(face(slot)->text(QAccessible::Description).contains(QString::number(slot + 1)));
      QVERIFY(!rig.window.widget(holdCaption(slot))->accessibleDescription().isEmpty());
    }
    QVERIFY(!rig.window.widget(Widget::StartButton)->accessibleDescription().isEmpty());
    QVERIFY(!rig.window.widget(Widget::ChangeButton)->accessibleDescription().isEmpty());

    rig.deal();
    QCOMPARE(face(1)->text(QAccessible::Name), QStringLiteral("中央 ") + qstr(kKinds[kind::Kaede].name));
    QCOMPARE(face(2)->text(QAccessible::Name), QStringLiteral("右 ") + qstr(kKinds[kind::Yoshihiro].name));
    rig.press(Qt::Key_3);
    QVERIFY(face(2)->state().checked);
    QCOMPARE(
        QAccessible::queryAccessibleInterface(rig.window.widget(holdCaption(2)))->text(QAccessible::Name),
        kHold);
    QTest::keyClick(rig.window.widget(Widget::Card2), Qt::Key_Space);
    QVERIFY(!face(2)->state().checked);
    QCOMPARE(rig.text(holdCaption(2)), QString());
    face(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(rig.text(holdCaption(0)), kHold);
  }

  // The roulette's lights are lamps to read, not boxes to tick; the rate picture says its rate.
  void lightsAndRateAreReadOnly() {
    Rig rig;
    for (int i = 0; i < kRouletteLights; ++i) {
      QAccessibleInterface* light =
          QAccessible::queryAccessibleInterface(rig.window.widget(rouletteLight(i)));
      QCOMPARE(light->role(), QAccessible::StaticText);
      QVERIFY(!light->state().checkable && !light->state().focusable);
      QVERIFY(light->actionInterface() == nullptr || light->actionInterface()->actionNames().isEmpty());
    }
    QAccessibleInterface* rate =
        QAccessible::queryAccessibleInterface(rig.window.widget(Widget::ProgressiveRate));
    QCOMPARE(rate->role(), QAccessible::Graphic);
    QCOMPARE(rate->text(QAccessible::Name), QStringLiteral("プログレッシブ倍率 ×1"));
  }

  // News waits its turn and goes out whole: what comes at one moment is one message, in the
  // order it came; a number said again before its turn is said once, at its last value; the
  // message is a notification shown to screen readers.
  void announcerSaysInOrderOnce() {
    QWidget window;
    auto* announcer = new Announcer(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spoken(announcer, &Announcer::spoken);
    announcer->say(QStringLiteral("左 楓"));
    announcer->say(QStringLiteral("合計 10"), QStringLiteral("score"));
    announcer->say(QStringLiteral("中央 楓"));
    announcer->say(QStringLiteral("合計 20"), QStringLiteral("score"));
    announcer->say(QString());  // nothing to say
    QVERIFY(announcer->waiting());
    QTRY_COMPARE(spoken.count(), 1);
    QCOMPARE(announcer->said().last(), QStringLiteral("左 楓。合計 20。中央 楓"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(announcer);
    QCOMPARE(face->role(), QAccessible::Notification);
    QCOMPARE(face->text(QAccessible::Name), announcer->said().last());
    QVERIFY(announcer->isVisible() && announcer->size().isEmpty());
    // While the last is read, the next waits; then it goes, alone.
    announcer->say(QStringLiteral("ボーナスプレイ残り 9 回"));
    QVERIFY(announcer->waiting());
    QTRY_COMPARE(spoken.count(), 2);
    QCOMPARE(announcer->said().last(), QStringLiteral("ボーナスプレイ残り 9 回"));
  }

  // What the table shows by itself, told as it comes: the deal as one message, a hold by the
  // mouse, the hand with its points and the score, the banner, the roulette's stop and the
  // bonus plays; the final bonus's window read as it opens and its total told; the score the
  // next game starts from is not news.
  void tableNewsOfAGame() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    Announcer& announcer = rig.window.announcer();
    const auto newsSince = [&](qsizetype from) {
      announcer.flush();
      return announcer.said().mid(from).join(QStringLiteral("。"));
    };
    const auto words = [&](int slot) { return PictureBox::describe(rig.picture(slot)); };
    qsizetype from = announcer.said().size();
    rig.deal();
    QCOMPARE(newsSince(from), QStringLiteral("左 %1、中央 %2、右 %3").arg(words(0), words(1), words(2)));

    from = announcer.said().size();
    QTest::mouseClick(rig.window.widget(Widget::Card2), Qt::LeftButton);
    QCOMPARE(newsSince(from), QStringLiteral("右 %1 ホールド").arg(words(2)));
    // By its key the card takes the keys, and a screen reader says the hold from there.
    rig.press(Qt::Key_3);
    rig.press(Qt::Key_3);
    QCOMPARE(newsSince(from), QStringLiteral("右 %1 ホールド").arg(words(2)));

    from = announcer.said().size();
    rig.press(Qt::Key_C);
    for (int i = 0; i < 400 && !rig.enabled(Widget::StartButton); ++i) rig.pass(100);
    const QString play = newsSince(from);
    for (const QString& expected :
         {rig.text(Widget::HandText),
          QStringLiteral("×%1 で %2 ポイント")
              .arg(rig.text(Widget::PointsMultiplier), rig.text(Widget::PlayPoints)),
          QStringLiteral("合計 %1").arg(rig.text(Widget::GameScore)), rig.text(Widget::KaedeBonusBanner),
          QStringLiteral("ルーレット "),
          QStringLiteral("ボーナスプレイ残り %1 回").arg(rig.text(Widget::BonusPlaysLeft))})
      QVERIFY2(play.contains(expected), qPrintable(expected + QStringLiteral(" in ") + play));
    QVERIFY2(play.indexOf(rig.text(Widget::HandText)) < play.indexOf(QStringLiteral("ルーレット")),
             qPrintable(play));

    from = announcer.said().size();
    BoxAnswerer boxes(QMessageBox::Ok);
    playTheLastPlay(rig, 5000, 2, false);
    FinalBonusWindow* bonus = rig.window.port().finalBonusWindow();
    QVERIFY(bonus != nullptr);
    QCOMPARE(QAccessible::queryAccessibleInterface(bonus)->role(), QAccessible::Dialog);
    const auto value = [&](Widget w) { return qobject_cast<QLabel*>(bonus->widget(w))->text(); };
    QVERIFY2(bonus->accessibleDescription().contains(value(Widget::FinalTripleHeroinesBonus)) &&
                 bonus->accessibleDescription().contains(QStringLiteral("ミートパイ記念日")),
             qPrintable(bonus->accessibleDescription()));
    const QString end = newsSince(from);
    QVERIFY2(end.contains(QStringLiteral("最終ボーナスの合計：") + value(Widget::FinalBonusTotal)),
             qPrintable(end));
    QVERIFY2(!end.contains(QStringLiteral("合計 0")), qPrintable(end));
  }

  // Every number and light says what it is with its value, kept up to date: never a bare
  // "10" for a screen reader.
  void numbersAndLightsSpeak_data() {
    QTest::addColumn<Widget>("widget");
    QTest::addColumn<QString>("what");
    QTest::newRow("plays left") << Widget::PlaysLeft << QStringLiteral("プレイ回数");
    QTest::newRow("bonus plays left") << Widget::BonusPlaysLeft << QStringLiteral("ボーナスプレイ");
    QTest::newRow("progressive pot") << Widget::ProgressivePot << QStringLiteral("プログレッシブ");
    QTest::newRow("bewitched pot") << Widget::BewitchedPot << QStringLiteral("魔性に魅入られた男");
    QTest::newRow("pigeon prize") << Widget::PigeonPrize << QStringLiteral("ハト楓");
    QTest::newRow("pie day prize") << Widget::PieDayPrize << QStringLiteral("ミートパイ記念日");
    QTest::newRow("triple heroines prize")
        << Widget::TripleHeroinesPrize << QStringLiteral("トリプルヒロインズ");
    QTest::newRow("score") << Widget::GameScore << QStringLiteral("合計");
    QTest::newRow("multiplier") << Widget::PointsMultiplier << QStringLiteral("倍率");
    QTest::newRow("play's points") << Widget::PlayPoints << QStringLiteral("ポイント");
    for (int i = 0; i < kRouletteLights; ++i) {
      QTest::addRow("roulette caption %d", i)
          << rouletteCaption(i) << QStringLiteral("ルーレット %1 番目").arg(i + 1);
      QTest::addRow("roulette light %d", i)
          << rouletteLight(i) << QStringLiteral("ルーレット %1 番目").arg(i + 1);
    }
  }
  void numbersAndLightsSpeak() {
    QFETCH(Widget, widget);
    QFETCH(QString, what);
    Rig rig;
    QWidget* target = rig.window.widget(widget);
    const auto checkSpoken = [&](const char* when) {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(target);
      QVERIFY(face != nullptr);
      const QString name = face->text(QAccessible::Name);
      QString value;
      if (auto* light = qobject_cast<QAbstractButton*>(target)) {
        value = light->isChecked() ? QStringLiteral("点灯") : QStringLiteral("消灯");
      } else {
        value = rig.text(widget);
      }
      QVERIFY2(name.contains(what) && name.endsWith(value) && name != value,
               qPrintable(QStringLiteral("%1: %2 (shows %3)").arg(QLatin1String(when), name, value)));
    };
    checkSpoken("at the start");
    // A number with no caption of its own says what it is to the mouse as well.
    for (const Widget bare : {Widget::PlaysLeft, Widget::BonusPlaysLeft, Widget::PointsMultiplier}) {
      if (widget == bare) QVERIFY2(target->toolTip().contains(what), qPrintable(target->toolTip()));
    }
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    // A play up to its roulette, with a light on: most values have changed by then.
    rig.deal();
    rig.press(Qt::Key_C);
    bool lit = false;
    for (int step = 0; step < 400 && !lit; ++step) {
      rig.pass(20);
      for (int i = 0; i < kRouletteLights; ++i)
        lit = lit || qobject_cast<QAbstractButton*>(rig.window.widget(rouletteLight(i)))->isChecked();
    }
    QVERIFY(lit);
    checkSpoken("in the roulette");
    if (qobject_cast<QAbstractButton*>(target) != nullptr) {
      // The next step of the lights: one goes out, another comes on.
      const bool was = qobject_cast<QAbstractButton*>(target)->isChecked();
      for (int step = 0; step < 400 && qobject_cast<QAbstractButton*>(target)->isChecked() == was; ++step)
        rig.pass(20);
      checkSpoken("a step later");
    }
  }

  // Every picture has words of its own: no two faces of different art read alike, and the
  // kinds read as the hand texts name them.
  void everyPictureIsDescribed() {
    QHash<QString, int> faceOf;
    for (int16_t i = 0; i < kFaceCount; ++i) {
      const QString words = PictureBox::describe(Picture::face(i));
      QVERIFY2(!words.isEmpty(), qPrintable(QString::number(i)));
      if (i < kKindCount && i != kind::Kosuke)
        QCOMPARE(words, qstr(kKinds[static_cast<std::size_t>(i)].name));
      const bool goldCopy = i == kFaceCount - 1;  // the same picture as the gold card
      QVERIFY2(goldCopy == faceOf.contains(words), qPrintable(words));
      if (goldCopy) QCOMPARE(faceOf.value(words), int(kind::Kosuke));
      faceOf.insert(words, i);
    }
    QVERIFY(PictureBox::describe(Picture::face(kind::Kosuke)).startsWith(qstr(kKinds[kind::Kosuke].name)));
    QSet<QString> rates;
    for (int16_t i = 0; i < 4; ++i) rates.insert(PictureBox::describe(Picture::rate(i)));
    QCOMPARE(rates.size(), 4);
    QVERIFY(!rates.contains(QString()));
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(KeyboardTest)
#include "ui_keyboard_test.moc"
