// ayaboshi-sim replay: runs a script of clicks against the real game on a virtual clock and
// prints the trace of everything the player could see.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game.h"
#include "invariants.h"
#include "port.h"
#include "random_source.h"
#include "trace_port.h"

namespace ayaboshi {

// The bounds of a script: the whole file, and one line of it.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20U;
inline constexpr std::size_t kMaxScriptLineBytes = 65536;

// What a script may click, by the names the trace gives them (kWidgets).
inline constexpr Widget kScriptClickTargets[] = {Widget::StartButton, Widget::ChangeButton,
                                                 Widget::Card0,       Widget::Card1,
                                                 Widget::Card2,       Widget::FinalBonusClose};

struct ScriptCommand {
  enum class Kind : uint8_t { Seed, Randoms, Answers, Click, Quit, Close, Until, Dump, Reseeding };
  Kind kind = Kind::Dump;
  int64_t line = 0;
  int64_t time = 0;                     // Click, Quit, Close, Until
  Widget widget = Widget::StartButton;  // Click: one of kScriptClickTargets
  Window window = Window::Main;         // Close
  uint64_t seed = 0;                    // Seed; Reseeding: the live source's state
  std::vector<float> randoms;           // Randoms
  std::vector<MessageAnswer> answers;   // Answers
};

struct ScriptError {
  int64_t line = 0;  // 0: the file as a whole
  std::string message;
};

// Reads the whole script; the first malformed line is an error and nothing runs. A token
// quoted in a message is cut short and escaped.
std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(std::string_view text);
// Reads the script file, bounded (kMaxScriptBytes), and parses it: a folder, a device, a
// FIFO with no writer or a read error is an error at line 0, as is a file over the bound.
std::variant<std::vector<ScriptCommand>, ScriptError> loadScript(const std::string& path);

// Sees a replay as it runs: the checks of the random-sequence test and the fuzzer. The clock
// as every observer sees it (afterTick: after every timer tick), and after every command;
// `reached`: a click or a close got through to the game (an ignored click did not).
class ReplayWatcher : public ClockObserver {
 public:
  virtual void afterCommand(const Game&, const ScriptCommand&, bool /*reached*/) {}
  // Every record the game has the results file take.
  virtual void recordWritten(std::string_view /*contents*/) {}
};

// The game's invariants checked after every tick and every command of a replay.
class InvariantWatcher final : public ReplayWatcher {
 public:
  void afterTick(const Game& game, TimerId /*id*/) override { checker_.check(game); }
  void afterCommand(const Game& game, const ScriptCommand& command, bool reached) override;
  void recordWritten(std::string_view contents) override { checker_.recordWritten(contents); }

  const std::optional<std::string>& fault() const { return checker_.fault(); }
  const std::string& faultKind() const { return checker_.faultKind(); }
  int64_t events() const { return checker_.events(); }
  const InvariantTracker& tracker() const { return checker_.tracker(); }

 private:
  InvariantChecker checker_;
};

// One replay in progress: the game on the virtual clock, its trace and its scripted chance.
class ReplaySession : private ClockObserver {
 public:
  // An empty resultsDir keeps the records off the disk (the watcher still sees them).
  ReplaySession(std::ostream& out, const std::string& resultsDir, ReplayWatcher* watcher = nullptr);
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;

  // Runs one command; a command after the program has ended does nothing. False then.
  bool run(const ScriptCommand& command);
  bool ended() const { return port_.exited(); }
  const Game& game() const { return game_; }
  // For tests that set up a situation directly before the script runs.
  GameState& mutableState() { return game_.mutableState(); }

 private:
  // The game has one clock observer: the trace sees the timers, the watcher every tick.
  void timerChanged(TimerId id, bool enabled, int32_t interval) override;
  void afterTick(const Game& game, TimerId id) override;

  RandomSource random_;
  TracePort port_;
  Game game_;
  ReplayWatcher* watcher_;
};

// Runs a parsed script, trace to out, the results file into resultsDir.
void runScript(const std::vector<ScriptCommand>& script, std::ostream& out,
               const std::string& resultsDir = ".");

// The command: exit status 0, or 2 for a script that cannot be read or run.
int replayMain(std::string_view path, std::ostream& out, std::ostream& err);

}  // namespace ayaboshi
