// The game's main window: the widgets of the main form at their places, wired to the game
// through the driver, which keeps the game's clock.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <span>

#include "game.h"
#include "game_driver.h"
#include "qt_port.h"
#include "random_source.h"

namespace ayaboshi::ui {

class Announcer;
class FinalBonusWindow;
class TableNews;

// A clock reading that the real random source starts from.
uint64_t steadyNanoseconds();

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The player's table, or a kept game's played again: a table inside another window that
  // only shows. Nothing the player does reaches its game, no box stops it (each is answered
  // as the kept game's player answered it: No to the quit), nothing is written and no game
  // is kept; playAgain runs its games.
  enum class Role { Playing, Watching };

  // Tests inject a seeded source and their own clock; the load step of a player's table runs
  // here.
  explicit MainWindow(RandomSource random = RandomSource::reseeding(steadyNanoseconds()),
                      GameDriver::Clock clock = {}, QWidget* parent = nullptr, Role role = Role::Playing);
  ~MainWindow() override;

  Role role() const { return role_; }
  // Watching, with the source of the games' session: the load, every game but the last at
  // once (the table then stands as it stood when the last began), and the last set to play
  // on the driver from its start, the driver started there. False, and the table as far as
  // it went, when the kept games do not run as they were kept.
  bool playAgain(std::span<const GameRecording> games);
  // Watching: the final bonus's window, while the game shows it, at its place over the table.
  void placeFinalBonus();

  Game& game() { return game_; }
  GameDriver& driver() { return driver_; }
  QtPort& port() { return port_; }
  // A game is over and its record written: its summary and its recording, to keep.
  void setGameEndedListener(std::function<void(const GameSummary&, const SessionGame&)> listener) {
    gameEnded_ = std::move(listener);
  }
  QWidget* widget(Widget w) const { return port_.widget(w); }
  // Asked before the player's Change (its button and key) goes to the game: false keeps the
  // holds and the play waits. Empty, as at first, lets every Change through untouched.
  void setChangeGate(std::function<bool()> gate) { changeGate_ = std::move(gate); }
  // Says to a screen reader what changes without the player's doing.
  Announcer& announcer() const { return *announcer_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The menu bar's tooltips, and the application icon once the first frame is painted.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenu();
  void buildClientArea();
  void wireInputs();
  void wireKeys();
  void nameForScreenReaders();
  FinalBonusWindow* makeFinalBonusWindow();
  void onlyShow();
  void change();

  // Declared in this order: the game holds the source and the port, the driver the game;
  // the news hear the port until the port goes.
  std::unique_ptr<TableNews> news_;
  std::function<void(const GameSummary&, const SessionGame&)> gameEnded_;
  std::function<bool()> changeGate_;
  Role role_;
  RandomSource random_;
  // Every input of the session, handed over a game at a time.
  SessionRecorder recorder_{random_.state()};
  QtPort port_;
  Game game_;
  GameDriver driver_;
  std::array<QWidget*, kWidgetCount> widgets_{};
  Announcer* announcer_ = nullptr;
};

// What the game sets on the application before its window: the name and the game's
// Japanese Gothic at the system's size for the menu, the message boxes and 閉じる.
void setUpApplication();

}  // namespace ayaboshi::ui
