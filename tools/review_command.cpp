/*
 * Turns a replay script of player inputs into the game recordings a window session would have
 * kept, then reviews them. scriptRecordings makes two passes. The first refuses commands that are
 * not inputs and finds the source and its state. The second plays the inputs through a Game wired
 * to SessionPort, which queues answers, notes the exit and appends a recording whenever a game
 * ends. reviewMain chains loading, recording, reviewGame and printing, and returns 2 at the first
 * failure. printText and printJson format the resulting GameReview.
 */
#include "review_command.h"

#include <cstdio>
#include <deque>
#include <ostream>
#include <string>

#include "card_catalogue.h"
#include "game.h"
#include "null_port.h"
#include "printable.h"
#include "random_source.h"
#include "trace_port.h"

namespace ayaboshi {

namespace {

// Plays the script's inputs as the window would have taken them, and keeps each game that
// ends, as the window's recorder does.
class SessionPort final : public NullPort {
 public:
  // The random source, recorder and games vector are held by reference and must outlive the port,
  // as they do in scriptRecordings. setGame must come before any game ends, because gameEnded
  // reads the game's clock.
  SessionPort(const RandomSource& random, SessionRecorder& recorder, std::vector<GameRecording>& games)
      : random_(random), recorder_(recorder), games_(games) {}

  void setGame(const Game* game) { game_ = game; }

  void queueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
  bool exited() const { return exited_; }

  // As the replay runner answers: a queued answer that is not one of the box's buttons gives
  // the default.
  MessageAnswer messageBox(const MessageBox& box) override { return takeQueuedAnswer(answers_, box); }
  void exitProgram() override { exited_ = true; }
  void gameEnded(const GameSummary& summary) override {
    NullPort::gameEnded(summary);
    // The recording is closed at the current virtual time and with the random state as it stands
    // when the game ends.
    games_.push_back(recorder_.gameEnded(game_->scheduler().now(), random_.state()).recording);
  }

 private:
  const Game* game_ = nullptr;
  const RandomSource& random_;
  SessionRecorder& recorder_;
  std::vector<GameRecording>& games_;
  std::deque<MessageAnswer> answers_;
  bool exited_ = false;
};

// Gives nullopt for any command that is not a click, quit or close. A close always maps to the
// final-bonus window, because the caller handles a main-window close before it gets here.
std::optional<InputKind> inputOf(const ScriptCommand& c) {
  using Kind = ScriptCommand::Kind;
  if (c.kind == Kind::Quit) return InputKind::Quit;
  if (c.kind == Kind::Close) return InputKind::FinalBonusWindowClose;  // Main is handled apart
  if (c.kind != Kind::Click) return std::nullopt;
  if (c.widget == Widget::StartButton) return InputKind::Start;
  if (c.widget == Widget::ChangeButton) return InputKind::Change;
  if (c.widget == Widget::FinalBonusClose) return InputKind::FinalBonusClose;
  return cardInput(slotOfCard(c.widget).value());
}

// The cards as the review prints them: a kind by its name, any other face by its number.
std::string faceText(FaceIndex face) {
  // Faces 0..kKindCount-1 print by kind name. Any other face, for example -1, prints as "face:-1".
  if (face >= 0 && face < kKindCount) return std::string(kKinds[static_cast<std::size_t>(face)].name);
  return "face:" + std::to_string(face);
}

std::string holdsText(const std::array<bool, 3>& holds) {
  std::string out;
  // One mark per slot from left to right: {true, false, true} gives "○×○".
  for (const bool held : holds) out += held ? "○" : "×";
  return out;
}

// snprintf cuts longer output to fit the 64-byte buffer, and the result ends at its terminator.
std::string number(double value, const char* format) {
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), format, value);
  return buffer.data();
}
// Every bit of the double, so that a reader gets back the very number.
std::string exact(double value) { return number(value, "%.17g"); }

// Joins all N items with the separator between them, none before the first. N of 0 gives an empty
// string.
template <std::size_t N, class T, class F>
std::string list(const std::array<T, N>& values, F&& each, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out += separator;
    out += each(values[i]);
  }
  return out;
}

// Builds the JSON by hand. The first play is preceded by a newline and each later one by a comma
// and newline, and with no plays the array prints as []. Doubles go through exact so that they
// read back bit for bit.
void printJson(const GameReview& review, std::ostream& out) {
  const auto boolText = [](bool b) -> std::string { return b ? "true" : "false"; };
  const auto intText = [](auto n) { return std::to_string(n); };
  out << "{\n  \"plays\": [";
  for (std::size_t i = 0; i < review.plays.size(); ++i) {
    const PlayReview& p = review.plays[i];
    out << (i == 0 ? "\n" : ",\n") << "    {\"number\": " << p.number
        << ", \"bonusPlay\": " << boolText(p.bonusPlay) << ", \"dealt\": [" << list(p.dealt, intText, ", ")
        << "], \"holds\": [" << list(p.holds, boolText, ", ") << "], \"bestHolds\": ["
        << list(p.bestHolds, boolText, ", ") << "], \"expected\": [" << list(p.expected, exact, ", ")
        << "], \"cost\": " << exact(p.cost) << ", \"costly\": " << boolText(p.costly()) << ", \"drawn\": ["
        << list(p.drawn, intText, ", ") << "], \"points\": " << p.points
        << ", \"progressivePot\": " << p.progressivePot << ", \"bewitchedPot\": " << p.bewitchedPot
        << ", \"savedMultiplier\": " << p.savedMultiplier << '}';
  }
  const GameJudgement& j = review.judged;
  out << (review.plays.empty() ? "],\n" : "\n  ],\n") << "  \"game\": {\"record\": \""
      << review.summary.record.kind << "\", \"recordValue\": " << review.summary.record.value
      << ", \"score\": " << review.summary.score << ", \"finalBonus\": " << review.summary.finalBonus
      << ", \"total\": " << review.summary.total() << ", \"judgedPlays\": " << j.plays
      << ", \"bestHolds\": " << j.bestHolds << ", \"points\": " << j.points
      << ", \"skill\": " << exact(j.skill) << ", \"luck\": " << exact(j.luck)
      << ", \"accuracy\": " << exact(j.accuracy()) << ", \"costlyPlays\": " << review.costlyPlays()
      << ", \"costlyShare\": " << exact(kCostlyPlayShare) << ", \"costlyFloor\": " << exact(kCostlyPlayFloor)
      << "}\n}\n";
}

// The header lists the eight hold patterns by mask m, with bit 0 for the left slot. This gives
// ×××, ○××, ×○×, ○○×, ××○, ○×○, ×○○, ○○○, the order in which the header says the expected points
// are listed.
void printText(const GameReview& review, std::ostream& out) {
  const auto face = [](FaceIndex f) { return faceText(f); };
  std::array<std::array<bool, 3>, 8> byHolds{};
  for (std::size_t m = 0; m < byHolds.size(); ++m) byHolds[m] = {(m & 1U) != 0, (m & 2U) != 0, (m & 4U) != 0};
  out << "# holds: ○ held, × changed, left to right; expected points by holds in the order\n#   "
      << list(byHolds, holdsText, " ") << "\n";
  for (const PlayReview& p : review.plays) {
    out << "play " << p.number << (p.bonusPlay ? " (bonus)" : "") << ": dealt " << list(p.dealt, face, " ")
        << "  held " << holdsText(p.holds) << "  best " << holdsText(p.bestHolds) << "  cost "
        << number(p.cost, "%.4f") << (p.costly() ? " (costly)" : "") << "  drawn " << list(p.drawn, face, " ")
        << "  points " << p.points << "\n  expected "
        << list(
               p.expected, [](double e) { return number(e, "%.4f"); }, " ")
        << '\n';
  }
  const GameJudgement& j = review.judged;
  // Luck is printed with its sign, and accuracy as a percentage: an accuracy of 0.75 prints as
  // 75.0%.
  out << "total " << review.summary.total() << " (score " << review.summary.score << ", final bonus "
      << review.summary.finalBonus << ")\n"
      << "腕 " << number(j.skill, "%.4f") << "  運 " << number(j.luck, "%+.4f") << "  正解率 "
      << number(100.0 * j.accuracy(), "%.1f") << "% (" << j.bestHolds << '/' << j.plays << ")\n"
      << "costly plays " << review.costlyPlays() << " (giving up " << number(100.0 * kCostlyPlayShare, "%g")
      << " % of the best expectation and " << number(kCostlyPlayFloor, "%g") << " point or more)\n";
}

}  // namespace

// First pass. The state defaults to 1 and the source to Seeded. A source may be named once, and
// only before the first click, close, quit or wait. Answers do not count as input here, so they
// may come before the seed. r and dump are refused wherever they appear.
std::variant<ScriptSession, ScriptError> scriptRecordings(const std::vector<ScriptCommand>& script) {
  using Kind = ScriptCommand::Kind;
  ScriptSession session;
  uint64_t state = 1;  // the replay's own seed when the script names none
  bool named = false;
  bool played = false;
  for (const ScriptCommand& c : script) {
    switch (c.kind) {
      case Kind::Randoms: return ScriptError{c.line, "r: scripted values are no input a game keeps"};
      case Kind::Dump: return ScriptError{c.line, "dump: no input a game keeps"};
      case Kind::Seed:
      case Kind::Reseeding:
        if (named || played)
          return ScriptError{c.line, "the source changed after the first input or a second time"};
        named = true;
        state = c.seed;
        session.source = c.kind == Kind::Reseeding ? SourceKind::Reseeding : SourceKind::Seeded;
        break;
      case Kind::Answers: break;
      case Kind::Click:
      case Kind::Quit:
      case Kind::Close:
      case Kind::Until: played = true; break;
    }
  }

  std::vector<GameRecording>& games = session.games;
  // Second pass. The recorder starts from the source's initial state, and the port gets the game
  // before load, so that any game that ends has a clock to read.
  RandomSource random = sessionSource(session.source, state);
  SessionRecorder recorder(random.state());
  SessionPort port(random, recorder, games);
  Game game(port, random);
  port.setGame(&game);
  game.load();
  for (const ScriptCommand& c : script) {
    if (port.exited()) break;
    if (c.kind == Kind::Answers) {
      for (const MessageAnswer a : c.answers) port.queueAnswer(a);
      continue;
    }
    // The source commands were already applied when the source was built.
    if (c.kind == Kind::Reseeding || c.kind == Kind::Seed) continue;
    // Every command left is timed, so the clock moves first. Timers firing during the wait may end
    // a game, which gameEnded then records.
    game.advanceTo(c.time);
    if (port.exited() || c.kind == Kind::Until) continue;
    // Closing the main window ends the session at once and is not recorded as an input.
    if (c.kind == Kind::Close && c.window == Window::Main) {
      game.closeMainWindow();
      break;
    }
    // value() holds here: r and dump were refused in the first pass, and answers, seeds, waits and
    // the main-window close have all been handled above.
    const InputKind kind = inputOf(c).value();
    // The time is read after advancing, so each input is stamped with the moment it was applied.
    // It is recorded only when applyInput reports that it reached the game.
    const int64_t at = game.scheduler().now();
    // A quit said yes to ends the session with its game unended; one declined is kept.
    if (applyInput(game, kind) && !port.exited()) recorder.input(at, kind);
  }
  if (games.empty()) return ScriptError{0, "no game ends in the script: nothing to review"};
  return session;
}

void printReview(const GameReview& review, bool json, std::ostream& out) {
  if (json) {
    printJson(review, out);
  } else {
    printText(review, out);
  }
}

// Same message format and exit status 2 as replayMain.
int reviewMain(std::string_view path, bool json, std::ostream& out, std::ostream& err) {
  const auto fail = [&](int64_t line, const std::string& message) {
    err << "ayaboshi-sim: " << printable(path);
    if (line > 0) err << ':' << line;
    err << ": " << message << '\n';
    return 2;
  };
  auto parsed = loadScript(std::string(path));
  if (const auto* error = std::get_if<ScriptError>(&parsed)) return fail(error->line, error->message);
  auto recordings = scriptRecordings(std::get<std::vector<ScriptCommand>>(parsed));
  if (const auto* error = std::get_if<ScriptError>(&recordings)) return fail(error->line, error->message);
  const ScriptSession& session = std::get<ScriptSession>(recordings);
  const auto review = reviewGame(session.games, nullptr, nullptr, session.source);
  // The recordings are played again by reviewGame. No review means they did not play out as the
  // script did.
  if (!review) return fail(0, "the games did not play again as the script played them");
  printReview(*review, json, out);
  return 0;
}

}  // namespace ayaboshi
