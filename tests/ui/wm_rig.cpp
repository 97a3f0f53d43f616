// The game's window opened as main.cpp opens it, for the test under a real window manager: a
// seeded game on a clock that runs RATE times real time and presses START and Change as soon
// as they are enabled, until the game is over. The game itself is untouched: only its clock
// runs fast, and the scheduler delivers every tick in its order however late it looks.
// After the game over the rig presses nothing; it prints "start" when START is pressed again
// (from the keyboard or the mouse), so the test can tell that a key reached it.
// With "hint", the hint is turned on and the rig presses START once and never Change: the
// play waits for Change with the hint beside the main window, and the rig prints "waiting".
// With "keys", the rig presses nothing at all: the test plays by keys alone, as a player who
// does not see the screen does.
//
//   ayaboshi-wm-rig [RATE] [hint|keys]   (default 20)
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extra_windows.h"
#include "final_bonus_window.h"
#include "main_window.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  setUpApplication();
  const qint64 rate = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  QElapsedTimer real;
  real.start();
  // Seed 3: the roulette awards ten bonus plays, the shortest whole game.
  MainWindow window(RandomSource::seeded(3), [&] { return real.elapsed() * rate; });
  auto* extras = new ExtraWindows(window);
  const bool hint = argc > 2 && std::strcmp(argv[2], "hint") == 0;
  if (hint) extras->setHintWanted(true);
  window.show();
  if (argc > 2 && std::strcmp(argv[2], "keys") == 0) return QApplication::exec();

  auto* start = qobject_cast<QPushButton*>(window.widget(Widget::StartButton));
  auto* change = qobject_cast<QPushButton*>(window.widget(Widget::ChangeButton));
  bool over = false;
  bool waiting = false;
  QTimer player;
  QObject::connect(&player, &QTimer::timeout, [&] {
    if (hint) {
      if (!waiting && change->isEnabled()) {
        waiting = true;
        std::printf("waiting\n");
        std::fflush(stdout);
      }
      if (!waiting && start->isEnabled() && !window.driver().modal()) start->click();
      return;
    }
    if (!over && window.port().finalBonusWindow() != nullptr) {
      over = true;
      std::printf("game over\n");
      std::fflush(stdout);
    }
    if (over || window.driver().modal()) return;
    if (start->isEnabled()) start->click();
    if (change->isEnabled()) change->click();
  });
  player.start(10);
  // START pressed after the game over, by whatever road: the game locks it.
  QTimer watch;
  bool wasEnabled = true;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const bool enabled = start->isEnabled();
    if (over && wasEnabled && !enabled && window.game().startLocked()) {
      std::printf("start\n");
      std::fflush(stdout);
    }
    wasEnabled = enabled;
  });
  watch.start(5);
  return QApplication::exec();
}
