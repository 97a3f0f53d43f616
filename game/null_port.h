// A port with no screen at all: every message box gets its default answer and the results
// file goes nowhere. For measuring the engine and sampling its draws, and the base of the
// headless ports that only listen to the game's reports.
#pragma once

#include "port.h"

namespace ayaboshi {

class NullPort : public Port {
 public:
  int64_t gamesEnded = 0;

  void setText(Widget, std::string_view) override {}
  bool showsNumbers() const override { return false; }
  void setVisible(Widget, bool) override {}
  void setEnabled(Widget, bool) override {}
  void setPicture(Widget, Picture) override {}
  void setValue(Widget, bool) override {}
  void windowCreated(Window) override {}
  void windowDestroyed(Window) override {}
  void setWindowOpen(Window, bool) override {}
  MessageAnswer messageBox(const MessageBox& box) override { return defaultAnswer(box.buttons); }
  WriteError writeResultsFile(const GameRecord&) override { return WriteError::None; }
  void exitProgram() override {}
  void gameEnded(const GameSummary&) override { ++gamesEnded; }
};

}  // namespace ayaboshi
