// A port with no screen that judges every play from the game's reports, as the window does
// beside a real game: for stats, tests and measurements that want a game's 腕 and 運 without
// a window.
#pragma once

#include <optional>

#include "judge.h"
#include "null_port.h"

namespace ayaboshi {

class JudgingPort : public NullPort {
 public:
  explicit JudgingPort(OddsCache* cache = nullptr) : judge(cache) {}

  void changePressed(const GameState& state, const std::array<bool, 3>& holds) override {
    judge.changePressed(state, holds);
  }
  void playSettled(int32_t points) override { judge.playSettled(points); }
  void gameEnded(const GameSummary& s) override {
    NullPort::gameEnded(s);
    summary = s;
    judged = judge.gameEnded();
  }

  GameJudge judge;
  std::optional<GameSummary> summary;  // the last game's, once it has ended
  GameJudgement judged;
};

}  // namespace ayaboshi
