/*
 * Reads replay scripts into ScriptCommands and runs them against the game on a virtual clock.
 * parseScript cuts the text into lines and words, and parseLine turns each line into a command or
 * an error message. Timed commands must not go back in time. loadScript adds the file-size bound,
 * and replayMain reports errors as path:line. ReplaySession owns the random source, the trace port
 * and the game, in that member order, because each is built from the ones before it. run carries
 * out one command at a time, moving the clock before each timed input and then telling the
 * watcher.
 */
#include "replay.h"

#include <charconv>
#include <ostream>

#include "folder.h"
#include "input_file.h"
#include "printable.h"
#include "results_file.h"

namespace ayaboshi {

namespace {

// Only widgets listed in kScriptClickTargets may be clicked. A known widget outside that list
// gives nullopt, the same as an unknown name.
std::optional<Widget> clickTarget(std::string_view name) {
  const auto widget = widgetNamed(name);
  if (!widget) return std::nullopt;
  for (const Widget target : kScriptClickTargets) {
    if (target == *widget) return widget;
  }
  return std::nullopt;
}

// Splits on spaces and tabs only, and a run of separators yields no empty word. "  at\t10  click
// X" gives four words, and a blank line gives none.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The whole text must be consumed, so "12x" and "" both fail, as does an out-of-range value.
// from_chars takes no leading '+', and no '-' for an unsigned type.
template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> randomValue(std::string_view text) {
  const auto value = number<float>(text);
  // The negated test also rejects NaN, since every comparison with NaN is false. "inf" fails the <
  // 1 bound.
  if (!value || !(*value >= 0.0F && *value < 1.0F)) return std::nullopt;
  return value;
}

std::optional<MessageAnswer> answer(std::string_view text) {
  if (text == "ok") return MessageAnswer::Ok;
  if (text == "yes") return MessageAnswer::Yes;
  if (text == "no") return MessageAnswer::No;
  return std::nullopt;
}

// One line into a command, or the reason it is malformed.
std::variant<ScriptCommand, std::string> parseLine(const std::vector<std::string_view>& w) {
  ScriptCommand c;
  // w is never empty here, because parseScript skips lines that have no words.
  const std::string_view verb = w[0];
  if (verb == "seed") {
    if (w.size() != 2) return std::string("seed takes one number");
    const auto seed = number<uint64_t>(w[1]);
    if (!seed) return "seed is not a whole number: " + quotedToken(w[1]);
    c.kind = ScriptCommand::Kind::Seed;
    c.seed = *seed;
    return c;
  }
  if (verb == "reseeding") {
    if (w.size() != 2) return std::string("reseeding takes one number");
    const auto state = number<uint64_t>(w[1]);
    if (!state) return "reseeding is not a whole number: " + quotedToken(w[1]);
    c.kind = ScriptCommand::Kind::Reseeding;
    c.seed = *state;
    return c;
  }
  if (verb == "r") {
    // One r line may queue several values. A single bad value rejects the whole line.
    if (w.size() < 2) return std::string("r takes one or more values in [0, 1)");
    c.kind = ScriptCommand::Kind::Randoms;
    for (std::size_t i = 1; i < w.size(); ++i) {
      const auto r = randomValue(w[i]);
      if (!r) return "not a value in [0, 1): " + quotedToken(w[i]);
      c.randoms.push_back(*r);
    }
    return c;
  }
  if (verb == "answer") {
    if (w.size() < 2) return std::string("answer takes ok, yes or no");
    c.kind = ScriptCommand::Kind::Answers;
    for (std::size_t i = 1; i < w.size(); ++i) {
      const auto a = answer(w[i]);
      if (!a) return "not an answer (ok, yes, no): " + quotedToken(w[i]);
      c.answers.push_back(*a);
    }
    return c;
  }
  if (verb == "dump") {
    if (w.size() != 1) return std::string("dump takes nothing");
    c.kind = ScriptCommand::Kind::Dump;
    return c;
  }
  if (verb == "until") {
    // A wrong word count gives nullopt and therefore the same message as a bad or negative time.
    const auto t = w.size() == 2 ? number<int64_t>(w[1]) : std::nullopt;
    if (!t || *t < 0) return std::string("until takes a time in ms");
    c.kind = ScriptCommand::Kind::Until;
    c.time = *t;
    return c;
  }
  if (verb == "at") {
    // The time is read first. The forms after it all need exactly four words, and any other shape
    // reaches the message at the end of this block.
    const auto t = w.size() >= 2 ? number<int64_t>(w[1]) : std::nullopt;
    if (!t || *t < 0) return std::string("at takes a time in ms");
    c.time = *t;
    if (w.size() == 4 && w[2] == "click") {
      const auto target = clickTarget(w[3]);
      if (!target) return "nothing to click by that name: " + quotedToken(w[3]);
      c.kind = ScriptCommand::Kind::Click;
      c.widget = *target;
      return c;
    }
    if (w.size() == 4 && w[2] == "menu" && w[3] == "syur") {
      c.kind = ScriptCommand::Kind::Quit;
      return c;
    }
    const auto window = w.size() == 4 && w[2] == "close" ? windowNamed(w[3]) : std::nullopt;
    if (window) {
      c.kind = ScriptCommand::Kind::Close;
      c.window = *window;
      return c;
    }
    return std::string("at T takes click NAME, menu syur, or close Main|Form2");
  }
  return "unknown command: " + quotedToken(verb);
}

}  // namespace

// lineNumber counts every physical line, blank and comment lines included, so error positions
// match the file. Only Click, Quit, Close and Until are ordered in time. Equal times pass, so "at
// 100" may follow "until 100", and seeds, values, answers and dumps may go anywhere.
std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(std::string_view text) {
  std::vector<ScriptCommand> script;
  int64_t lineNumber = 0;
  int64_t lastTime = 0;
  while (!text.empty()) {
    ++lineNumber;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A final line without '\n' is still read. A trailing '\n' leaves text empty, so "a\nb\n"
    // gives two lines, not three.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The bound is checked before the '\r' is stripped, so a CRLF line counts its '\r'.
    if (line.size() > kMaxScriptLineBytes) {
      return ScriptError{lineNumber, "line longer than " + std::to_string(kMaxScriptLineBytes) + " bytes"};
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto w = words(line);
    // A line is a comment when its first word begins with '#'. "seed 1 # note" is not a comment
    // and fails the word count.
    if (w.empty() || w[0].front() == '#') continue;
    auto parsed = parseLine(w);
    // The first malformed line ends the parse, and nothing from earlier lines is returned.
    if (auto* message = std::get_if<std::string>(&parsed)) return ScriptError{lineNumber, *message};
    auto& command = std::get<ScriptCommand>(parsed);
    command.line = lineNumber;
    const bool timed =
        command.kind == ScriptCommand::Kind::Click || command.kind == ScriptCommand::Kind::Quit ||
        command.kind == ScriptCommand::Kind::Close || command.kind == ScriptCommand::Kind::Until;
    if (timed) {
      if (command.time < lastTime) {
        return ScriptError{lineNumber, "time goes back: " + std::to_string(command.time) + " after " +
                                           std::to_string(lastTime)};
      }
      lastTime = command.time;
    }
    script.push_back(std::move(command));
  }
  return script;
}

// Every session starts from seed 1, so a script without a seed line still plays the same way each
// time.
ReplaySession::ReplaySession(std::ostream& out, const std::string& resultsDir, ReplayWatcher* watcher)
    : random_(RandomSource::seeded(1)), port_(out, resultsDir), game_(port_, random_), watcher_(watcher) {
  // With a watcher, every record goes to it first, and is written to disk only when a directory
  // was given. With no watcher and an empty directory, records are dropped. Otherwise the port
  // keeps its own handling.
  if (watcher_ != nullptr) {
    port_.sendRecordsTo([this, keep = !resultsDir.empty(), dir = resultsDir](std::string_view contents) {
      watcher_->recordWritten(contents);
      return keep ? storage::replaceFileAtomically(dir, kResultsFileName, contents) : WriteError::None;
    });
  } else if (resultsDir.empty()) {
    port_.sendRecordsTo([](std::string_view) { return WriteError::None; });
  }
  // The port is attached and this session registered as clock observer before load. The opening
  // snapshot is printed after load.
  port_.attach(game_.screen(), game_.scheduler());
  game_.observeClock(this);
  game_.load();
  port_.printSnapshot();
}

// The game has a single clock observer, so this session relays timer changes to the trace and
// ticks to the watcher.
void ReplaySession::timerChanged(TimerId id, bool enabled, int32_t interval) {
  port_.timerChanged(id, enabled, interval);
}

void ReplaySession::afterTick(const Game& game, TimerId id) {
  if (watcher_ != nullptr) watcher_->afterTick(game, id);
}

// reached stays true for commands that are not inputs. After advanceTo, exited is checked again,
// since a timer firing during the wait can end the program, and the input is then skipped.
bool ReplaySession::run(const ScriptCommand& c) {
  if (port_.exited()) return false;
  bool reached = true;
  switch (c.kind) {
    // random_ is replaced wholesale, so values queued on the scripted source are lost.
    case ScriptCommand::Kind::Seed: random_.setSeed(c.seed); break;
    // The window's own source from then on: values queued before it are dropped with the
    // scripted source.
    case ScriptCommand::Kind::Reseeding: random_ = RandomSource::reseeding(c.seed); break;
    case ScriptCommand::Kind::Randoms:
      for (const float r : c.randoms) random_.queue(r);
      break;
    case ScriptCommand::Kind::Answers:
      for (const MessageAnswer a : c.answers) port_.queueAnswer(a);
      break;
    case ScriptCommand::Kind::Until: game_.advanceTo(c.time); break;
    case ScriptCommand::Kind::Click: {
      game_.advanceTo(c.time);
      if (port_.exited()) break;
      if (c.widget == Widget::StartButton) {
        reached = game_.clickStart();
      } else if (c.widget == Widget::ChangeButton) {
        reached = game_.clickChange();
      } else if (c.widget == Widget::FinalBonusClose) {
        reached = game_.clickFinalBonusClose();
      } else {
        // Every other target left in kScriptClickTargets is a card, so value() holds for any
        // command parseLine produced.
        reached = game_.clickCard(slotOfCard(c.widget).value());
      }
      // The trace notes a click the game did not take, by the widget's trace name.
      if (!reached) port_.ignoredClick(widgetInfo(c.widget).name);
      break;
    }
    case ScriptCommand::Kind::Quit:
      game_.advanceTo(c.time);
      // A quit counts as reached only when the program is still running and chooseQuit accepts it.
      reached = !port_.exited() && game_.chooseQuit();
      break;
    case ScriptCommand::Kind::Close:
      game_.advanceTo(c.time);
      if (port_.exited()) break;
      if (c.window == Window::Main) {
        // Closing the main window always counts as reached.
        game_.closeMainWindow();
      } else {
        reached = game_.closeFinalBonusWindow();
      }
      break;
    case ScriptCommand::Kind::Dump: port_.dump(game_.state()); break;
  }
  // After the program has ended, the watcher hears nothing more, not even about the command that
  // ended it.
  if (watcher_ != nullptr && !port_.exited()) watcher_->afterCommand(game_, c, reached);
  return !port_.exited();
}

// Maps each reached input to the checker's Input. The check itself runs after every command,
// whether reached or not, including waits and seeds.
void InvariantWatcher::afterCommand(const Game& game, const ScriptCommand& c, bool reached) {
  using Kind = ScriptCommand::Kind;
  if (reached && c.kind == Kind::Click) {
    if (c.widget == Widget::StartButton) {
      checker_.reached(Input::Start);
    } else if (c.widget == Widget::ChangeButton) {
      checker_.reached(Input::Change);
    } else if (c.widget == Widget::FinalBonusClose) {
      checker_.reached(Input::FinalBonusButton);
    } else {
      checker_.reached(Input::Card);
    }
  }
  if (reached && c.kind == Kind::Quit) checker_.reached(Input::Quit);
  if (reached && c.kind == Kind::Close) {
    checker_.reached(c.window == Window::Main ? Input::MainClose : Input::FinalBonusCloseBox);
  }
  checker_.check(game);
}

// No watcher is attached, and the first command that finds or leaves the program ended stops the
// loop.
void runScript(const std::vector<ScriptCommand>& script, std::ostream& out, const std::string& resultsDir) {
  ReplaySession session(out, resultsDir);
  for (const ScriptCommand& c : script) {
    if (!session.run(c)) break;
  }
}

// A size above the bound is reported in MiB. 64 << 20 shifted right by 20 prints "longer than 64
// MiB".
std::variant<std::vector<ScriptCommand>, ScriptError> loadScript(const std::string& path) {
  const storage::InputFile input = storage::readInputFile(path, kMaxScriptBytes);
  switch (input.status) {
    case storage::InputFile::Status::Read: return parseScript(input.contents);
    case storage::InputFile::Status::TooLarge:
      return ScriptError{0, "longer than " + std::to_string(kMaxScriptBytes >> 20U) + " MiB: not read"};
    case storage::InputFile::Status::Unreadable: break;
  }
  return ScriptError{0, "cannot read the script: " + input.reason};
}

// Errors are printed as "ayaboshi-sim: PATH:LINE: message", with the line left out when it is 0
// and the path escaped. A script that parses exits 0 however the game went, and its results file
// goes to the current directory.
int replayMain(std::string_view path, std::ostream& out, std::ostream& err) {
  auto parsed = loadScript(std::string(path));
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    err << "ayaboshi-sim: " << printable(path);
    if (error->line > 0) err << ':' << error->line;
    err << ": " << error->message << '\n';
    return 2;
  }
  runScript(std::get<std::vector<ScriptCommand>>(parsed), out);
  return 0;
}

}  // namespace ayaboshi
