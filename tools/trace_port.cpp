/*
 * Writes each observable change of the game as one trace line, prefixed with the virtual clock's
 * time. Nothing prints until printSnapshot sets live_, and attach must come before it because the
 * snapshot reads the screen. After that, each widget setter prints one line, and timers_ keeps
 * each timer's last printed state so that timerChanged prints only what differs. Message boxes
 * take their answers from a queue, and a record goes to the sink when one is set, else to the
 * results file.
 */
#include "trace_port.h"

#include <filesystem>
#include <utility>

#include "folder.h"
#include "results_file.h"

namespace ayaboshi {

TracePort::TracePort(std::ostream& out, std::string resultsDir)
    : out_(out), resultsDir_(std::move(resultsDir)) {
  // The remembered state starts disabled, at each timer's interval from the game's table.
  for (std::size_t i = 0; i < kTimerCount; ++i) timers_[i].interval = Game::kTimerTable[i].interval;
}

// Before attach there is no clock, so lines are stamped 0.
std::ostream& TracePort::line() { return out_ << (clock_ != nullptr ? clock_->now() : 0) << ' '; }

// Only '"', '\' and '\n' are escaped; every other character, '\r' included, passes unchanged. For
// example, a"b becomes "a\"b".
std::string TracePort::quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

// Goes through the public setters, so each property prints only once live_ is set. The kind picks
// the properties: a label prints text and visible, a button adds enabled, a picture prints picture
// and visible, an option prints visible and value.
void TracePort::printWidget(Widget w) {
  const WidgetInfo& info = widgetInfo(w);
  const Screen::WidgetState& s = screen_->state(w);
  switch (info.kind) {
    case WidgetKind::Label:
      setText(w, s.text);
      setVisible(w, s.visible);
      break;
    case WidgetKind::Button:
      setText(w, s.text);
      setVisible(w, s.visible);
      setEnabled(w, s.enabled);
      break;
    case WidgetKind::Picture:
      setPicture(w, s.picture);
      setVisible(w, s.visible);
      break;
    case WidgetKind::Option:
      setVisible(w, s.visible);
      setValue(w, s.value);
      break;
  }
}

// Prints the remembered state, not the clock's.
void TracePort::printTimer(TimerId id) {
  const TimerSeen& t = timers_[static_cast<std::size_t>(id)];
  line() << Game::timer(id).traceName << " enabled " << (t.enabled ? 1 : 0) << '\n';
  line() << Game::timer(id).traceName << " interval " << t.interval << '\n';
}

// live_ must be set first; otherwise every setter reached through printWidget would return
// silently. FinalBonusRevealTimer is left out here: it is printed when its window is created.
void TracePort::printSnapshot() {
  live_ = true;
  line() << "Main open 1\n";
  line() << "Form2 open 0\n";
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    if (kWidgets[i].window == Window::Main) printWidget(static_cast<Widget>(i));
  }
  for (std::size_t i = 0; i < kTimerCount; ++i) {
    if (static_cast<TimerId>(i) != TimerId::FinalBonusRevealTimer) printTimer(static_cast<TimerId>(i));
  }
}

void TracePort::setText(Widget w, std::string_view text) {
  if (!live_) return;
  line() << widgetInfo(w).name << " text " << quoted(text) << '\n';
}

void TracePort::setVisible(Widget w, bool visible) {
  if (!live_) return;
  line() << widgetInfo(w).name << " visible " << (visible ? 1 : 0) << '\n';
}

void TracePort::setEnabled(Widget w, bool enabled) {
  if (!live_) return;
  line() << widgetInfo(w).name << " enabled " << (enabled ? 1 : 0) << '\n';
}

void TracePort::setPicture(Widget w, Picture picture) {
  if (!live_) return;
  line() << widgetInfo(w).name << " picture " << pictureName(picture) << '\n';
}

void TracePort::setValue(Widget w, bool lit) {
  if (!live_) return;
  line() << widgetInfo(w).name << " value " << (lit ? 1 : 0) << '\n';
}

// Also needs clock_, which attach sets together with screen_. The reveal timer's real state is
// read from the clock and remembered, so a later timerChanged compares against what was printed.
void TracePort::windowCreated(Window window) {
  if (window != Window::FinalBonus || screen_ == nullptr) return;
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    if (kWidgets[i].window == Window::FinalBonus) printWidget(static_cast<Widget>(i));
  }
  TimerSeen& t = timers_[static_cast<std::size_t>(TimerId::FinalBonusRevealTimer)];
  t = {clock_->enabled(TimerId::FinalBonusRevealTimer), clock_->interval(TimerId::FinalBonusRevealTimer)};
  printTimer(TimerId::FinalBonusRevealTimer);
}

void TracePort::windowDestroyed(Window) {}

void TracePort::setWindowOpen(Window window, bool open) {
  if (!live_) return;
  line() << windowName(window) << " open " << (open ? 1 : 0) << '\n';
}

MessageAnswer takeQueuedAnswer(std::deque<MessageAnswer>& answers, const MessageBox& box) {
  if (answers.empty()) return defaultAnswer(box.buttons);
  const MessageAnswer queued = answers.front();
  answers.pop_front();
  // An Ok box takes only Ok, and a yes/no box takes any answer but Ok.
  const bool fits =
      box.buttons == MessageButtons::Ok ? queued == MessageAnswer::Ok : queued != MessageAnswer::Ok;
  return fits ? queued : defaultAnswer(box.buttons);
}

MessageAnswer TracePort::messageBox(const MessageBox& box) {
  const MessageAnswer answer = takeQueuedAnswer(answers_, box);
  // Indexed by the answer's enum value, so this order must follow MessageAnswer's.
  static constexpr std::string_view kAnswers[] = {"ok", "yes", "no"};
  line() << "msgbox " << quoted(box.text) << " title " << quoted(box.title) << " buttons "
         << (box.buttons == MessageButtons::Ok ? "ok" : "yesno") << " -> "
         << kAnswers[static_cast<int>(answer)] << '\n';
  return answer;
}

WriteError TracePort::writeResultsFile(const GameRecord& record) {
  const WriteError error = recordSink_
                               ? recordSink_(record.text)
                               : storage::replaceFileAtomically(resultsDir_, kResultsFileName, record.text);
  // A failed write prints no line, whether it went to the sink or the file.
  if (error == WriteError::None) line() << "file " << kResultsFileName << '\n';
  return error;
}

bool TracePort::resultsFileExists() const {
  // An empty folder is false without touching the file system.
  if (resultsDir_.empty()) return false;
  std::error_code error;
  // The error_code overload turns a failing check into false instead of an exception.
  return std::filesystem::is_regular_file(resultsDir_ + "/" + std::string(kResultsFileName), error);
}

void TracePort::ignoredClick(std::string_view target) { line() << "ignored click " << target << '\n'; }

void TracePort::dump(const GameState& state) {
  forEachField(state, [this](std::string_view name, const std::string& value) {
    line() << "state " << name << ' ' << value << '\n';
  });
}

void TracePort::exitProgram() {
  line() << "exit\n";
  exited_ = true;
}

void TracePort::timerChanged(TimerId id, bool enabled, int32_t interval) {
  // Changes are dropped before the snapshot and after exit, and they are then not remembered
  // either.
  if (exited_ || !live_) return;
  TimerSeen& seen = timers_[static_cast<std::size_t>(id)];
  if (seen.enabled != enabled)
    line() << Game::timer(id).traceName << " enabled " << (enabled ? 1 : 0) << '\n';
  if (seen.interval != interval) line() << Game::timer(id).traceName << " interval " << interval << '\n';
  seen = {enabled, interval};
}

}  // namespace ayaboshi
