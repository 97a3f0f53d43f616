// The main window, with the extra windows as the game has them, on a clock the test moves by
// hand.
#pragma once

#include <QtGlobal>

#include "extra_windows.h"
#include "main_window.h"
#include "picture_box.h"
#include "timers.h"

struct HandClockRig {
  // A seeded source by default, the same deals every run; a reseeding one, as the game's own,
  // for games that are to play again from their recordings.
  explicit HandClockRig(ayaboshi::RandomSource random = ayaboshi::RandomSource::seeded(3))
      : window(std::move(random), [this] { return clock; }) {
    // QCoreApplication::exit outside exec() would make every later box return at once.
    window.port().setExitAction([this] { ++exits; });
    new ayaboshi::ui::ExtraWindows(window);  // owned by the window
  }
  qint64 clock = 1000;  // any origin: game time counts from the load
  ayaboshi::ui::MainWindow window;
  int exits = 0;

  ayaboshi::Game& game() { return window.game(); }
  ayaboshi::ui::ExtraWindows& extras() { return *window.findChild<ayaboshi::ui::ExtraWindows*>(); }
  ayaboshi::ui::GameDriver& driver() { return window.driver(); }
  ayaboshi::Picture picture(int slot) const {
    return qobject_cast<ayaboshi::ui::PictureBox*>(window.widget(ayaboshi::cardSlot(slot)))->picture();
  }
  // Moves the clock on and lets the wake-up's handler deliver what is due.
  void pass(qint64 ms) {
    clock += ms;
    driver().tick();
  }
};

// Shown and active, as a player meets it: for keys and the windows the keys open.
struct ShownRig : HandClockRig {
  explicit ShownRig(ayaboshi::RandomSource random = ayaboshi::RandomSource::seeded(3))
      : HandClockRig(std::move(random)) {
    window.show();
    window.activateWindow();
  }
};

// Plays on by the driver's inputs, START and Change on the cards as dealt, until the game
// has ended and the final bonus's values are all shown. Boxes need answering meanwhile.
inline void playToTheEnd(HandClockRig& rig) {
  using ayaboshi::InputKind;
  for (int i = 0; i < 20000 && rig.window.port().finalBonusWindow() == nullptr; ++i) {
    // A refused input never reaches the game, nor its recording.
    rig.driver().input(InputKind::Start);
    rig.driver().input(InputKind::Change);
    rig.pass(50);
  }
  for (int i = 0; i < 400 && rig.game().scheduler().enabled(ayaboshi::TimerId::FinalBonusRevealTimer); ++i)
    rig.pass(100);
}

// Plays one play that ends the game (the last bonus play of an award) with this score before
// it, lets the final bonus's reveal run out and closes its window, as a player would (or
// leaves it open). Boxes need answering meanwhile.
inline void playTheLastPlay(HandClockRig& rig, int32_t score, int16_t bonusPlaysLeft = 2,
                            bool closeFinalBonus = true) {
  ayaboshi::GameState& s = rig.game().mutableState();
  s.gameScore = score;
  s.bonusPlaysAwarded = 10;
  s.bonusPlaysLeft = bonusPlaysLeft;
  s.playsLeft = 1;
  rig.window.driver().input(ayaboshi::InputKind::Start);
  rig.pass(1500);
  rig.window.driver().input(ayaboshi::InputKind::Change);
  using ayaboshi::TimerId;
  for (int i = 0; i < 400 && !rig.game().scheduler().enabled(TimerId::FinalBonusRevealTimer); ++i)
    rig.pass(100);
  for (int i = 0; i < 400 && rig.game().scheduler().enabled(TimerId::FinalBonusRevealTimer); ++i)
    rig.pass(100);
  if (closeFinalBonus) rig.window.driver().input(ayaboshi::InputKind::FinalBonusClose);
}
