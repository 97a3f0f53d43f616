// 再生: a kept game played again on a table of its own, exactly as it went, at 1×, 2×, 4× or
// 8×, or a play at a time, pausable. Its game, random source, clock and port are its own: it
// never touches the player's game, writes no results file and keeps nothing in the history.
#pragma once

#include <QWidget>
#include <span>
#include <vector>

#include "game_driver.h"
#include "recording.h"

class QButtonGroup;
class QLabel;
class QPushButton;

namespace ayaboshi::ui {

class MainWindow;

class WatchWindow : public QWidget {
  Q_OBJECT

 public:
  // `games`: the session's games up to and including the one to watch. The earlier ones run
  // at once here; the last plays from its start when the window shows. Tests inject a clock.
  explicit WatchWindow(std::vector<GameRecording> games, GameDriver::Clock clock = {},
                       QWidget* parent = nullptr);
  ~WatchWindow() override;

  MainWindow& table() const { return *table_; }
  GameDriver& driver() const;
  // The kept games ran as they were kept so far.
  bool exact() const;
  // The watched game has ended, and its total.
  bool finished() const { return finished_; }
  int32_t total() const { return total_; }

  void setSpeed(int speed);
  void setPaused(bool paused);
  // Runs until the next play has settled (START can be pressed again) or the game is over,
  // then pauses there.
  void nextPlay();

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  QWidget* buildControls();
  void showState();

  std::vector<GameRecording> games_;
  MainWindow* table_;
  bool ran_ = false;      // the earlier games ran as kept
  bool started_ = false;  // the clock runs from the first show
  bool finished_ = false;
  int32_t total_ = 0;
  QButtonGroup* speeds_ = nullptr;
  QPushButton* pause_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* state_ = nullptr;
};

}  // namespace ayaboshi::ui
