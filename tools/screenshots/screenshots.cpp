// Remakes the README's screenshots from the real windows: a seeded game on a clock moved by
// hand, so a build draws the same pictures every time. Run on the offscreen platform.
//
//   ayaboshi-screenshots OUTDIR [SEED]   writes main-window.png, hint.png, rules.png,
//                                        big-pots.png, quit-box.png, play-result.png,
//                                        final-bonus.png, stats.png, stats-judged.png,
//                                        game-result.png, first-start-tip.png (at 200 %:
//                                        stats-judged@2x.png, game-result@2x.png and
//                                        first-start-tip@2x.png) and cards.png
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "extra_windows.h"
#include "final_bonus_window.h"
#include "hint_window.h"
#include "judge.h"
#include "main_window.h"
#include "picture_box.h"
#include "result_window.h"
#include "rules_window.h"
#include "stats_window.h"
#include "widget_factory.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

// A left card worth holding: the deal of this seed puts a heroine there.
constexpr uint64_t kSeed = 10;

// The pictures would not be the game's: a test runner counts this as skipped.
constexpr int kNoFont = 77;

int fail(const char* what) {
  std::fprintf(stderr, "ayaboshi-screenshots: %s\n", what);
  return 1;
}

bool save(QWidget& widget, const QString& path) {
  const QPixmap shot = widget.grab();
  if (!shot.save(path, "PNG", 0)) return false;  // 0: the tightest compression
  std::printf("%s %dx%d\n", qPrintable(path), shot.width(), shot.height());
  return true;
}

// Two windows in one picture, the second at the first's right, as they stand on screen.
bool saveSideBySide(QWidget& left, QWidget& right, const QString& path) {
  const QPixmap a = left.grab();
  const QPixmap b = right.grab();
  const qreal dpr = a.devicePixelRatio();
  const QSize logical(a.width() / dpr + 12 + b.width() / dpr,
                      std::max(a.height() / dpr, 40 + b.height() / dpr));
  QPixmap both((QSizeF(logical) * dpr).toSize());
  both.setDevicePixelRatio(dpr);
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawPixmap(0, 0, a);
  painter.drawPixmap(QPointF(a.width() / dpr + 12, 40), b);
  painter.end();
  if (!both.save(path, "PNG", 0)) return false;
  std::printf("%s %dx%d\n", qPrintable(path), both.width(), both.height());
  return true;
}

// Every picture of the game in one sheet, at the cards' own size, drawn as the slots draw them.
QImage pictureSheet(qreal dpr) {
  constexpr int kColumns = 8;
  constexpr QSize kCard(150, 225);
  constexpr int kGap = 10;
  constexpr int kCaption = 22;
  std::vector<Picture> pictures;
  for (int16_t i = 0; i < kFaceCount; ++i) pictures.push_back(Picture::face(i));
  pictures.push_back(Picture::back());
  for (int16_t i = 0; i < 4; ++i) pictures.push_back(Picture::rate(i));

  const int rows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
  const QSize logical(kGap + kColumns * (kCard.width() + kGap),
                      kGap + rows * (kCard.height() + kCaption + kGap));
  QImage sheet((QSizeF(logical) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(dpr);
  sheet.fill(toColor(kMainBackground));
  QPainter painter(&sheet);
  painter.setFont(layoutFont(9));
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture p = pictures[i];
    const int column = static_cast<int>(i) % kColumns;
    const int row = static_cast<int>(i) / kColumns;
    const QPoint at(kGap + column * (kCard.width() + kGap), kGap + row * (kCard.height() + kCaption + kGap));
    // Rate pictures keep their own proportions, as the rate picture on the main window shows them.
    const QSize size = p.bank == Picture::Bank::Rate ? QSize(124, 68) : kCard;
    painter.drawPixmap(at, PictureBox::rendered(p, size, dpr));
    const QRect caption(at.x(), at.y() + size.height(), kCard.width(), kCaption);
    painter.drawText(caption, Qt::AlignCenter,
                     PictureBox::nameOf(p) + QStringLiteral("  ") + PictureBox::describe(p));
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2 && argc != 3) return fail("usage: ayaboshi-screenshots OUTDIR [SEED]");
  bool seedOk = true;
  const uint64_t seed = argc == 3 ? QByteArray(argv[2]).toULongLong(&seedOk) : kSeed;
  if (!seedOk) return fail("SEED is a whole number");
  // Absolute: the working directory moves to a scratch folder below.
  const QDir out(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
  if (!out.exists() && !QDir().mkpath(out.path())) return fail("cannot make the output folder");

  setUpApplication();  // as the game does
  const QFontInfo used(layoutFont(18));
  std::printf("font %s\n", qPrintable(used.family()));
  if (!layoutFont(18).families().contains(used.family())) {
    fail("none of the game's fonts is installed (fonts-ipafont-gothic)");
    return kNoFont;
  }

  // The game over writes the results file into the working directory: not into the repo.
  QTemporaryDir scratch;
  if (!scratch.isValid() || !QDir::setCurrent(scratch.path())) return fail("no scratch folder");

  // The history and the settings of these games stay in the scratch folder.
  qputenv("XDG_DATA_HOME", QDir(scratch.path()).filePath(QStringLiteral("data")).toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", QDir(scratch.path()).filePath(QStringLiteral("config")).toLocal8Bit());

  qint64 clock = 0;
  MainWindow window(RandomSource::seeded(seed), [&clock] { return clock; });
  auto& extras = *new ExtraWindows(window);
  window.port().setExitAction([] {});
  Game& game = window.game();
  GameDriver& driver = window.driver();
  const auto pass = [&](qint64 ms) {
    clock += ms;
    driver.tick();
  };

  // The game's message boxes get their default answer as soon as they are up; the quit box
  // is drawn, then answered No.
  int boxes = 0;
  bool quitShot = false;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    if (QAbstractButton* no = box->button(QMessageBox::No)) {
      quitShot = save(*box, out.filePath(QStringLiteral("quit-box.png")));
      no->click();
      return;
    }
    ++boxes;
    box->defaultButton()->click();
  });
  answerer.start(5);

  window.show();
  QApplication::processEvents();

  // The first start's tip beside the table, before anything is clicked (it goes with START).
  for (int i = 0; i < 200 && (extras.tipWindow() == nullptr || !extras.tipWindow()->isVisible()); ++i) {
    QThread::msleep(5);
    QApplication::processEvents();
  }
  if (extras.tipWindow() == nullptr) return fail("no first start's tip");
  const QString tipName = window.devicePixelRatioF() > 1.5 ? QStringLiteral("first-start-tip@2x.png")
                                                           : QStringLiteral("first-start-tip.png");
  if (!saveSideBySide(window, *extras.tipWindow(), out.filePath(tipName)))
    return fail("cannot write the first start's tip");

  // Mid-play: the three cards dealt, the left one held, this play's prizes beside their hands.
  if (!driver.input(InputKind::Start)) return fail("START refused");
  pass(1500);
  if (!driver.input(cardInput(0))) return fail("hold refused");
  QApplication::processEvents();
  std::printf("held %s\n", qPrintable(PictureBox::describe(game.screen().state(cardSlot(0)).picture)));
  if (!save(window, out.filePath(QStringLiteral("main-window.png"))))
    return fail("cannot write main-window.png");

  // The hint beside the same play, as the player sees the two windows.
  extras.setHintWanted(true);
  QApplication::processEvents();
  if (extras.hintWindow() == nullptr) return fail("no hint");
  if (!saveSideBySide(window, *extras.hintWindow(), out.filePath(QStringLiteral("hint.png"))))
    return fail("cannot write hint.png");
  extras.setHintWanted(false);
  extras.showRules();
  QApplication::processEvents();
  if (!save(*extras.rulesWindow(), out.filePath(QStringLiteral("rules.png"))))
    return fail("cannot write rules.png");
  extras.rulesWindow()->close();

  // The widest pots a long game reaches, as the game writes them, shrunk clear of their
  // neighbours; then back to this play's own.
  QtPort& port = window.port();
  const std::string pot = game.screen().state(Widget::ProgressivePot).text;
  const std::string bewitched = game.screen().state(Widget::BewitchedPot).text;
  port.setText(Widget::ProgressivePot, "2147483647");
  port.setText(Widget::BewitchedPot, "-168786200");
  QApplication::processEvents();
  if (!save(window, out.filePath(QStringLiteral("big-pots.png")))) return fail("cannot write big-pots.png");
  port.setText(Widget::ProgressivePot, pot);
  port.setText(Widget::BewitchedPot, bewitched);

  // 終了 asks first, in Japanese; No leaves the play as it was.
  if (!driver.input(InputKind::Quit) || !quitShot) return fail("no quit box");

  // This play ends the game, with one トリプルヒロインズ and two ミートパイ記念日 on the record.
  game.mutableState().playsLeft = 0;
  game.mutableState().finalBonusCounts = {1, 0, 2};
  if (!driver.input(InputKind::Change)) return fail("Change refused");
  // The play's result: the hand, the points line and the score, before the game ends.
  for (int i = 0; i < 100 && window.widget(Widget::PlayPoints)->isHidden(); ++i) pass(50);
  QApplication::processEvents();
  if (!save(window, out.filePath(QStringLiteral("play-result.png"))))
    return fail("cannot write play-result.png");
  for (int i = 0; i < 200 && boxes == 0; ++i) pass(100);
  FinalBonusWindow* bonus = window.port().finalBonusWindow();
  if (bonus == nullptr || !bonus->isVisible()) return fail("the game did not end");
  pass(1200);  // the values and the total revealed
  QApplication::processEvents();
  if (!save(*bonus, out.filePath(QStringLiteral("final-bonus.png"))))
    return fail("cannot write final-bonus.png");

  // A few more games for the history, each the last bonus play of an award, so that it ends
  // after one play as a real game does.
  for (int g = 0; g < 7; ++g) {
    boxes = 0;
    for (int i = 0; i < 1200 && !game.screen().clickable(Widget::StartButton); ++i) pass(100);
    game.mutableState().bonusPlaysAwarded = 10;
    game.mutableState().bonusPlaysLeft = 2;
    game.mutableState().finalBonusCounts = {static_cast<int16_t>(g % 3), static_cast<int16_t>(g % 2),
                                            static_cast<int16_t>(g % 4)};
    if (!driver.input(InputKind::Start)) return fail("START refused");
    pass(1500);
    if (!driver.input(InputKind::Change)) return fail("Change refused");
    for (int i = 0; i < 200 && boxes == 0; ++i) pass(100);
    pass(1200);
  }
  extras.showStats();
  // 成績 reads the history on a thread of its own: the picture waits for what it shows.
  for (int i = 0; i < 2000 && extras.statsWindow()->readsUnderway() > 0; ++i) {
    QThread::msleep(5);
    QApplication::processEvents();
  }
  QApplication::processEvents();
  if (!save(*extras.statsWindow(), out.filePath(QStringLiteral("stats.png"))))
    return fail("cannot write stats.png");

  // Games judged as they were played: held as the hint holds, or against it, each short (three
  // ordinary plays and the bonus plays they bring). Beside them the nine-digit best of an older
  // game, kept before games were judged.
  const HistoryRow older = HistoryRow::of(
      GameSummary{finishedGameRecord(123456789), 123453789, 3000, 14, 10, HandRank::TripleHeroines},
      QDateTime::currentDateTimeUtc().addDays(-1));
  extras.history().add(older);
  const auto closeFinalBonus = [&] {
    for (int i = 0; i < 400 && game.scheduler().enabled(TimerId::FinalBonusRevealTimer); ++i) pass(100);
    return driver.input(InputKind::FinalBonusClose);
  };
  if (!closeFinalBonus()) return fail("the final bonus did not close");
  OddsCache odds;
  for (int g = 0; g < 6; ++g) {
    const bool well = g % 2 == 0;
    for (int i = 0; i < 1200 && !game.screen().clickable(Widget::StartButton); ++i) pass(100);
    if (extras.resultWindow() != nullptr) extras.resultWindow()->close();
    game.mutableState().playsLeft = 3;
    boxes = 0;
    for (int i = 0; i < 100000 && window.port().finalBonusWindow() == nullptr; ++i) {
      if (game.screen().clickable(Widget::StartButton)) driver.input(InputKind::Start);
      if (game.screen().clickable(Widget::ChangeButton)) {
        const PlayJudgement hint = judgePlay(game.state(), {}, &odds);
        for (int slot = 0; slot < kSlotCount; ++slot) {
          if (hint.bestHolds[static_cast<std::size_t>(slot)] == well) driver.input(cardInput(slot));
        }
        driver.input(InputKind::Change);
      }
      pass(50);
    }
    if (!closeFinalBonus()) return fail("the final bonus did not close");
    QApplication::processEvents();  // ゲーム結果 comes after the game's step
  }

  // ゲーム結果 of the last of them: the total as kekka.txt got it, its place, 腕 and 運.
  for (int i = 0; i < 2000 && (extras.resultWindow() == nullptr ||
                               extras.resultWindow()->placeText().contains(QStringLiteral("調べています")));
       ++i) {
    QThread::msleep(5);
    QApplication::processEvents();
  }
  if (extras.resultWindow() == nullptr) return fail("no ゲーム結果");
  const bool twice = window.devicePixelRatioF() > 1.5;
  if (!save(*extras.resultWindow(),
            out.filePath(twice ? QStringLiteral("game-result@2x.png") : QStringLiteral("game-result.png"))))
    return fail("cannot write the ゲーム結果 picture");

  // 成績 with them. A picture per scale: the 200 % one is named so.
  extras.statsWindow()->refresh();
  for (int i = 0; i < 2000 && extras.statsWindow()->readsUnderway() > 0; ++i) {
    QThread::msleep(5);
    QApplication::processEvents();
  }
  QApplication::processEvents();
  if (!save(*extras.statsWindow(),
            out.filePath(twice ? QStringLiteral("stats-judged@2x.png") : QStringLiteral("stats-judged.png"))))
    return fail("cannot write stats-judged.png");

  const QImage sheet = pictureSheet(window.devicePixelRatioF());
  const QString sheetPath = out.filePath(QStringLiteral("cards.png"));
  if (!sheet.save(sheetPath, "PNG", 0)) return fail("cannot write cards.png");
  std::printf("%s %dx%d\n", qPrintable(sheetPath), sheet.width(), sheet.height());
  return 0;
}
