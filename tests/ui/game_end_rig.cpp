// The game with its extra windows, offscreen on a hand-moved clock, ending games for the kill
// tests: it says where it has got to on its standard output and is killed there by the test.
//   game_end_rig ended  ends one game (a B record) and says "ended" once the game has reported
//                       it, then waits
//   game_end_rig limit  plays into the payout limit (an A record) and says "over" while the game
//                       over box is up, between the record and the game's report, then waits
//   game_end_rig loop   ends game after game, saying "game N" after each, until it is killed
//   game_end_rig stats  opens 成績 as a new start would and prints what it shows: "last TEXT"
//                       and "row RECORD" for each game of its table, newest first
// Games go to the history in $XDG_DATA_HOME/ayaboshi and the record to kekka.txt here.
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QThread>
#include <cstdio>
#include <cstring>

#include "box_answerer.h"
#include "extra_windows.h"
#include "hand_clock_rig.h"
#include "rules.h"
#include "stats_window.h"

using namespace ayaboshi;

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

[[noreturn]] void waitToBeKilled() {
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ayaboshi"));
  if (argc != 2) return 2;
  const char* mode = argv[1];
  ShownRig rig;
  if (std::strcmp(mode, "ended") == 0) {
    BoxAnswerer boxes(QMessageBox::Ok);
    playTheLastPlay(rig, 5000, 2);
    say("ended");
    waitToBeKilled();
  }
  if (std::strcmp(mode, "limit") == 0) {
    BoxAnswerer boxes(QMessageBox::Ok, [](QMessageBox& box) {
      if (box.text() == QStringLiteral("おわりです")) {
        say("over");
        waitToBeKilled();
      }
    });
    playTheLastPlay(rig, kPayoutLimit + 1000000, 5);  // clear of what one play can lose
    return 1;                                         // the game over box never came
  }
  if (std::strcmp(mode, "loop") == 0) {
    BoxAnswerer boxes(QMessageBox::Ok);
    for (int game = 0;; ++game) {
      // A score of its own for each game, so that each record is told apart.
      playTheLastPlay(rig, 1000000 * (game % 1000) + static_cast<int32_t>(::getpid() % 1000) * 1000, 2);
      std::printf("game %d\n", game);
      std::fflush(stdout);
    }
  }
  if (std::strcmp(mode, "stats") == 0) {
    auto* extras = rig.window.findChild<ui::ExtraWindows*>();
    extras->showStats();
    ui::StatsWindow* stats = extras->statsWindow();
    // Up to a minute: a busy machine may take long, and the test's own timeout is longer.
    for (int i = 0; i < 12000 && stats->lastGame()->text().contains(QStringLiteral("読んでいます")); ++i) {
      QApplication::processEvents();
      QThread::msleep(5);
    }
    std::printf("last %s\n", qPrintable(stats->lastGame()->text()));
    for (int row = 0; row < stats->model()->rowCount(); ++row)
      std::printf("row %s\n", qPrintable(stats->model()->index(row, 1).data().toString()));
    return 0;
  }
  return 2;
}
