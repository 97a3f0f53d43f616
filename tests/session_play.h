// A session played headless on the window's own source, as a quick player clicks, each game's
// recording kept as the window keeps it: what the tests of kept games play again.
#pragma once

#include <string>
#include <vector>

#include "game.h"
#include "judging_port.h"
#include "random_source.h"
#include "recording.h"

namespace ayaboshi::testing {

// A port that declines every quit, as a kept game's player did, and keeps each game's
// summary, judgement and last record.
struct KeepingPort : JudgingPort {
  MessageAnswer messageBox(const MessageBox& box) override {
    return box.kind == MessageKind::ConfirmQuit ? MessageAnswer::No : defaultAnswer(box.buttons);
  }
  WriteError writeResultsFile(const GameRecord& record) override {
    lastRecord = record.text;
    return WriteError::None;
  }
  void gameEnded(const GameSummary& summary) override {
    JudgingPort::gameEnded(summary);
    summaries.push_back(summary);
    judgements.push_back(judged);
  }
  std::vector<GameSummary> summaries;
  std::vector<GameJudgement> judgements;
  std::string lastRecord;
};

struct PlayedSession {
  std::vector<GameRecording> games;
  std::vector<GameSummary> summaries;
  std::vector<GameJudgement> judgements;
  std::string lastRecord;  // what kekka.txt holds at the end
};

// Plays `games` games of a session on the source from this state (the window's own unless
// said), clicking as a quick player does: now and then a quit, declined, and a card pressed
// while the deal runs.
inline PlayedSession playSession(uint64_t state, int games, SourceKind source = SourceKind::Reseeding) {
  KeepingPort port;
  RandomSource random = sessionSource(source, state);
  Game game(port, random);
  SessionRecorder recorder(random.state());
  PlayedSession played;
  game.load();
  int step = 0;
  const auto press = [&](InputKind kind) {
    if (applyInput(game, kind)) recorder.input(game.scheduler().now(), kind);
  };
  game.advanceTo(1'234);
  while (static_cast<int>(port.summaries.size()) < games) {
    ++step;
    if (game.screen().clickable(Widget::StartButton)) {
      press(InputKind::Start);
      if (step % 7 == 0) press(InputKind::Quit);
      press(InputKind::Card0);
    }
    if (game.screen().clickable(Widget::ChangeButton)) {
      press(cardInput(step % 3));
      if (step % 4 == 0) press(cardInput((step + 1) % 3));
      press(InputKind::Change);
    }
    if (game.screen().clickable(Widget::FinalBonusClose) && step % 2 == 0) press(InputKind::FinalBonusClose);
    if (game.screen().clickable(Widget::FinalBonusClose) && step % 5 == 0)
      press(InputKind::FinalBonusWindowClose);
    const std::size_t ended = port.summaries.size();
    if (!game.advanceToNextMoment()) game.advanceTo(game.scheduler().now() + 1 + step % 700);
    if (port.summaries.size() > ended)
      played.games.push_back(recorder.gameEnded(game.scheduler().now(), random.state()).recording);
  }
  played.summaries = port.summaries;
  played.judgements = port.judgements;
  played.lastRecord = port.lastRecord;
  return played;
}

inline bool sameGame(const GameSummary& a, const GameSummary& b) {
  return a.record.text == b.record.text && a.score == b.score && a.finalBonus == b.finalBonus &&
         a.plays == b.plays && a.bonusPlays == b.bonusPlays;
}

}  // namespace ayaboshi::testing
