// The game's port on Qt widgets: each Widget is a real QWidget, the final-bonus window comes
// and goes when the game says, message boxes are application-modal and stop game time.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include <QDir>

#include "folder.h"
#include "port.h"

namespace ayaboshi::ui {

class FinalBonusWindow;
class GameDriver;
class TableNews;

class QtPort final : public Port {
 public:
  using FinalBonusFactory = std::function<FinalBonusWindow*()>;

  void setDriver(GameDriver* driver) { driver_ = driver; }
  void setMainWindow(QWidget* window) { mainWindow_ = window; }
  // Makes the final-bonus window, hidden and wired to the game, when the game creates it.
  void setFinalBonusFactory(FinalBonusFactory factory) { finalBonusFactory_ = std::move(factory); }
  // What ends the process once the windows are closed; tests that have no event loop to
  // leave replace it.
  void setExitAction(std::function<void()> action) { exitAction_ = std::move(action); }
  // Hears of every finished game, after its record is written: the history keeps it.
  void setGameEndedListener(std::function<void(const GameSummary&)> listener) {
    gameEnded_ = std::move(listener);
  }
  // Hears of each write of the results file: the record just before it goes (so that the
  // history can keep the game first) and how the write went.
  void setResultsWriteListener(std::function<void(const GameRecord& record)> before,
                               std::function<void(WriteError)> after) {
    beforeResultsWrite_ = std::move(before);
    afterResultsWrite_ = std::move(after);
  }
  // Hears of each Change pressed and each play settled: the judge of the player's holds.
  void setPlayListeners(std::function<void(const GameState&, const std::array<bool, 3>&)> changed,
                        std::function<void(int32_t)> settled) {
    changePressed_ = std::move(changed);
    playSettled_ = std::move(settled);
  }
  // Hears when the game takes the final-bonus window away (its close, or the next play's deal).
  void setFinalBonusClosedListener(std::function<void()> listener) {
    finalBonusClosed_ = std::move(listener);
  }

  // A second port told of every widget, window, box and record the game sends this one,
  // after the window has shown it: a test's trace of the live game. It hears each box with
  // the player's answer, handed to `answered` just before, and only the records written.
  void setTap(Port* tap, std::function<void(MessageAnswer)> answered = {}) {
    tap_ = tap;
    tapAnswered_ = std::move(answered);
  }
  // A kept game played again: the boxes are answered at once as its player answered them (No
  // to the quit, the only box with a choice, since a Yes ends the program), the results file
  // is not written, and the final bonus's window is shown by `shower` (open or not), which
  // keeps it from taking the keys.
  void setWatching(bool watching) { watching_ = watching; }
  bool watching() const { return watching_; }
  void setFinalBonusShower(std::function<void(bool open)> shower) { finalBonusShower_ = std::move(shower); }

  // Hears of every change shown, to tell a screen reader what the table says by itself.
  void setNews(TableNews* news) { news_ = news; }

  void bind(Widget w, QWidget* widget) { widgets_[static_cast<std::size_t>(w)] = widget; }
  QWidget* widget(Widget w) const { return widgets_[static_cast<std::size_t>(w)]; }
  FinalBonusWindow* finalBonusWindow() const;

  void setText(Widget w, std::string_view text) override;
  void setVisible(Widget w, bool visible) override;
  void setEnabled(Widget w, bool enabled) override;
  void setPicture(Widget w, Picture picture) override;
  void setValue(Widget w, bool lit) override;
  void windowCreated(Window window) override;
  void windowDestroyed(Window window) override;
  void setWindowOpen(Window window, bool open) override;
  MessageAnswer messageBox(const MessageBox& box) override;
  WriteError writeResultsFile(const GameRecord& record) override;
  std::string resultsFilePath() const override;
  bool resultsFileExists() const override;
  void exitProgram() override;
  void gameEnded(const GameSummary& summary) override {
    if (gameEnded_) gameEnded_(summary);
  }
  void changePressed(const GameState& state, const std::array<bool, 3>& holds) override {
    if (changePressed_) changePressed_(state, holds);
  }
  void playSettled(int32_t points) override {
    if (playSettled_) playSettled_(points);
  }
  void rouletteStopped(int16_t stop) override;

 private:
  void dropFinalBonusWindow();

  std::array<QPointer<QWidget>, kWidgetCount> widgets_{};
  GameDriver* driver_ = nullptr;
  TableNews* news_ = nullptr;
  QPointer<QWidget> mainWindow_;
  QPointer<FinalBonusWindow> finalBonus_;
  FinalBonusFactory finalBonusFactory_;
  std::function<void()> exitAction_;
  std::function<void(const GameSummary&)> gameEnded_;
  std::function<void(const GameRecord&)> beforeResultsWrite_;
  std::function<void(WriteError)> afterResultsWrite_;
  std::function<void(const GameState&, const std::array<bool, 3>&)> changePressed_;
  std::function<void(int32_t)> playSettled_;
  std::function<void()> finalBonusClosed_;
  Port* tap_ = nullptr;
  std::function<void(MessageAnswer)> tapAnswered_;
  std::function<void(bool)> finalBonusShower_;
  bool watching_ = false;
  // The working folder as the game started in it, held open: the record goes there by this
  // descriptor whatever the folder's name, and a folder removed meanwhile is told apart.
  storage::Folder resultsFolder_ = storage::Folder::workingFolder();
  // Its name as the player knows it, for messages.
  QString resultsFolderPath_ = QDir::currentPath();
};

}  // namespace ayaboshi::ui
