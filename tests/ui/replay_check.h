// The one check that a game played on the window plays again exactly: its session's
// recordings reviewed on the headless core give the game the window gave, with the same
// judgement, and their script run by the replay runner writes the same record and, with the
// live trace taken, the same trace.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "extra_windows.h"
#include "main_window.h"
#include "recording.h"
#include "replay.h"
#include "review.h"
#include "trace_port.h"

namespace ayaboshi::testing {

// The trace of the live game, as `ayaboshi-sim replay` prints it, from the window's port
// (its tap) and the game's clock. Made right after the window, before any input.
class LiveTrace {
 public:
  explicit LiveTrace(ui::MainWindow& window) : window_(window) {
    trace_.sendRecordsTo([](std::string_view) { return WriteError::None; });
    trace_.attach(window.game().screen(), window.game().scheduler());
    trace_.printSnapshot();
    snapshotEnd_ = out_.str().size();
    window.port().setTap(&trace_, [this](MessageAnswer answer) { trace_.queueAnswer(answer); });
    window.game().observeClock(&trace_);
  }
  ~LiveTrace() {
    window_.port().setTap(nullptr);
    window_.game().observeClock(nullptr);
  }
  LiveTrace(const LiveTrace&) = delete;
  LiveTrace& operator=(const LiveTrace&) = delete;

  // The trace's ear on the game's clock, for a test that has its own clock observer to pass
  // the clock on to it.
  ClockObserver& clock() { return trace_; }
  // Every line after the load's snapshot.
  std::string lines() const { return out_.str().substr(snapshotEnd_); }

 private:
  ui::MainWindow& window_;
  std::ostringstream out_;
  TracePort trace_{out_, ""};
  std::size_t snapshotEnd_ = 0;
};

// What the window's working folder holds as kekka.txt ("" when none).
inline std::string liveResultsFile() {
  QFile file(QDir::current().filePath(QStringLiteral("kekka.txt")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// The lines of a trace up to this game time.
inline std::string traceUpTo(const std::string& trace, int64_t time) {
  std::istringstream in(trace);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (std::stoll(line.substr(0, line.find(' '))) > time) break;
    out += line + '\n';
  }
  return out;
}

// Empty when the session's last game plays again as the window played it; else what differs.
// `kept` is every game of the session so far (ExtraWindows::sessionKept), `game` and
// `judged` what ゲーム結果 was given for the last, `resultsFile` the live kekka.txt.
inline std::string checkPlaysAgain(const std::vector<SessionGame>& kept, SourceKind source,
                                   const GameSummary& game, const GameJudgement& judged,
                                   const std::string& resultsFile, const LiveTrace* live = nullptr) {
  if (kept.empty()) return "no game was kept";
  std::vector<GameRecording> games;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].session != kept.front().session || kept[i].index != static_cast<int32_t>(i))
      return "the kept games are not one session in order";
    games.push_back(kept[i].recording);
  }
  ReviewProblem problem = ReviewProblem::None;
  const auto review = reviewGame(games, &problem, nullptr, source);
  if (!review) return "the recordings do not play again";
  std::ostringstream differs;
  const GameSummary& again = review->summary;
  if (again.record.text != game.record.text || again.score != game.score ||
      again.finalBonus != game.finalBonus || again.total() != game.total())
    differs << "summary: record " << again.record.text << " score " << again.score << " final bonus "
            << again.finalBonus << ", live " << game.record.text << ' ' << game.score << ' '
            << game.finalBonus << '\n';
  const GameJudgement& j = review->judged;
  if (j.plays != judged.plays || j.bestHolds != judged.bestHolds || j.points != judged.points ||
      std::abs(j.skill - judged.skill) > 1e-9 || std::abs(j.luck - judged.luck) > 1e-9)
    differs << "judgement: plays " << j.plays << '/' << judged.plays << " best " << j.bestHolds << '/'
            << judged.bestHolds << " points " << j.points << '/' << judged.points << " skill " << j.skill
            << '/' << judged.skill << " luck " << j.luck << '/' << judged.luck << '\n';

  // The script of the games, run as `ayaboshi-sim replay` runs it, in a folder of its own.
  const auto parsed = parseScript(recordingScript(games, source));
  if (!std::holds_alternative<std::vector<ScriptCommand>>(parsed)) return "the script does not parse";
  std::string folder = (std::filesystem::temp_directory_path() / "ayaboshi-replay-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return "no folder for the replay";
  std::ostringstream trace;
  std::size_t snapshotEnd = 0;
  {
    ReplaySession session(trace, folder);
    snapshotEnd = trace.str().size();
    for (const ScriptCommand& c : std::get<std::vector<ScriptCommand>>(parsed))
      if (!session.run(c)) break;
  }
  std::string replayed;
  if (QFile file(QString::fromStdString(folder + "/kekka.txt")); file.open(QIODevice::ReadOnly))
    replayed = file.readAll().toStdString();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (replayed != resultsFile)
    differs << "kekka.txt: replayed " << replayed << ", live " << resultsFile << '\n';
  if (live != nullptr) {
    const std::string replayLines = trace.str().substr(snapshotEnd);
    const std::string liveLines = traceUpTo(live->lines(), games.back().end);
    if (replayLines != liveLines) {
      std::istringstream a(replayLines);
      std::istringstream b(liveLines);
      std::string x;
      std::string y;
      for (int n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, x));
        const bool moreB = static_cast<bool>(std::getline(b, y));
        if (!moreA && !moreB) break;
        if (!moreA || !moreB || x != y) {
          differs << "trace line " << n << ": replayed \"" << (moreA ? x : "(end)") << "\", live \""
                  << (moreB ? y : "(end)") << "\"\n";
          break;
        }
      }
    }
  }
  return differs.str();
}

// The same for the last game the window's extra windows heard of.
inline std::string checkPlaysAgain(const ui::ExtraWindows& extras, SourceKind source,
                                   const LiveTrace* live = nullptr) {
  const auto& result = extras.lastResult();
  if (!result || !result->judged) return "no game has ended";
  return checkPlaysAgain(extras.sessionKept(), source, result->game, *result->judged, liveResultsFile(),
                         live);
}

}  // namespace ayaboshi::testing

// In a Qt test: fails it, saying what differs, unless the last game plays again exactly.
#define VERIFY_PLAYS_AGAIN(...)                                                            \
  do {                                                                                     \
    const std::string playsAgainProblem = ayaboshi::testing::checkPlaysAgain(__VA_ARGS__); \
    QVERIFY2(playsAgainProblem.empty(), playsAgainProblem.c_str());                        \
  } while (false)
