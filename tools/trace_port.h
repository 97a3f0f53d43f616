// A port that writes every observable change as one trace line "T TARGET PROPERTY VALUE",
// answers message boxes from a queue and writes the results file in the working directory.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <ostream>

#include "game.h"
#include "game_state.h"
#include "port.h"
#include "scheduler.h"
#include "screen.h"

namespace ayaboshi {

// The answer a replay gives a box: the next queued one, or the default when none is queued or
// the queued one is not one of the box's buttons (it is used up either way).
MessageAnswer takeQueuedAnswer(std::deque<MessageAnswer>& answers, const MessageBox& box);

class TracePort final : public Port, public ClockObserver {
 public:
  explicit TracePort(std::ostream& out, std::string resultsDir = ".");

  // The game's screen and clock, once the game exists.
  void attach(const Screen& screen, const Scheduler& clock) {
    screen_ = &screen;
    clock_ = &clock;
  }
  void queueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
  // Records go to the sink instead of the results file (the trace reads the same).
  using RecordSink = std::function<WriteError(std::string_view)>;
  void sendRecordsTo(RecordSink sink) { recordSink_ = std::move(sink); }
  // Every widget's and timer's state: the first lines of a trace. Changes before it (the
  // load step) are not printed; they show in the snapshot.
  void printSnapshot();
  bool exited() const { return exited_; }
  // The replay's own lines: a click that reached nothing, and every field of the state.
  void ignoredClick(std::string_view target);
  void dump(const GameState& state);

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
  // The trace names the file as the game's folder holds it, the same on every machine.
  bool resultsFileExists() const override;
  void exitProgram() override;
  void timerChanged(TimerId id, bool enabled, int32_t interval) override;

  // Text in double quotes, with '"', '\' and line breaks escaped by '\'.
  static std::string quoted(std::string_view text);

 private:
  std::ostream& line();
  void printWidget(Widget w);
  void printTimer(TimerId id);

  std::ostream& out_;
  const Scheduler* clock_ = nullptr;
  std::string resultsDir_;
  const Screen* screen_ = nullptr;
  std::deque<MessageAnswer> answers_;
  RecordSink recordSink_;
  struct TimerSeen {
    bool enabled = false;
    int32_t interval = 0;
  };
  std::array<TimerSeen, kTimerCount> timers_{};
  bool exited_ = false;
  bool live_ = false;
};

}  // namespace ayaboshi
