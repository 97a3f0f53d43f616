// The end of a play and of a game: the post-play step, the payout limit, the game over with
// its final bonus and window, and the results file.
#include <string>

#include "arithmetic.h"
#include "game.h"
#include "results_file.h"
#include "rules.h"

namespace ayaboshi {

namespace {

std::string_view writeFailureReason(WriteError error) {
  switch (error) {
    case WriteError::PermissionDenied: return "このフォルダーに書き込む権限がありません。";
    case WriteError::NoSpace: return "ディスクの空き容量が足りません。";
    case WriteError::NotAFile: return "同じ名前のフォルダーがあります。";
    case WriteError::FolderGone: return "ゲームを始めたフォルダーがなくなっています。";
    case WriteError::Other:
    case WriteError::None: break;
  }
  return "ファイルを作成できませんでした。";
}

}  // namespace

// ---- after every play ----

void Game::postPlayTick() {
  if (s_.postPlayTicks == 1) {
    showCardBacks();
    if (s_.bonusPlaysLeft < 2 && !s_.kaedeBonusWaiting()) --s_.playsLeft;
  }
  if (s_.playsLeft == 0) endGame();
  if (s_.postPlayTicks == 2) {
    if (!s_.heroineChance() && !s_.kaedeBonusWaiting()) reopenPlay();
    stop(TimerId::PostPlayTimer);
  }
  ++s_.postPlayTicks;
}

void Game::reopenPlay() {
  enableStart();
  if (s_.bonusPlaysLeft > 1 && s_.gameScore > kPayoutLimit) stopAtLimit();
}

void Game::stopAtLimit() {
  port_.messageBox(kPayoutLimitBox);
  port_.payoutLimitReached(s_.gameScore);
  writeLimitRecord();
  s_.gameRecordPending = 0;
  endGame();
}

// ---- game over ----

void Game::endGame() {
  gameUnderway_ = false;
  if (!screen_.exists(Window::FinalBonus)) {
    scheduler_.reset(TimerId::FinalBonusRevealTimer);
    revealStep_ = 0;
    screen_.createFinalBonusWindow();
  }
  s_.ringState = 0;
  s_.charmKinds[0] = kNoCharmMemory;
  port_.messageBox(kGameOverBox);
  stop(TimerId::PotAnimationTimer);
  s_.progressivePot = kProgressivePotStart;
  screen_.setNumber(Widget::ProgressivePot, s_.progressivePot);
  s_.bewitchedPot = kBewitchedPotStart;
  screen_.setNumber(Widget::BewitchedPot, s_.bewitchedPot);
  screen_.setFinalBonusWindowShown(true);
  int32_t total = 0;
  for (int i = 0; i < 3; ++i) {
    int16_t& count = s_.finalBonusCounts[static_cast<std::size_t>(i)];
    if (count > kFinalBonusCountCap) count = kFinalBonusCountCap;
    const int32_t value = finalBonusValue(count);
    summary_.finalBonusValues[static_cast<std::size_t>(i)] = value;
    screen_.setNumber(finalBonusValue(i), value);
    total += value;
  }
  screen_.setNumber(Widget::FinalBonusTotal, total);
  summary_.score = s_.gameScore;
  summary_.finalBonus = total;
  // A score near the top of its range stops there rather than wrapping into the negative.
  s_.gameScore = summary_.total();
  if (s_.gameRecordDue()) writeGameRecord();
  port_.gameEnded(summary_);
  summary_ = {};
  s_.gameRecordPending = 1;
  screen_.setText(Widget::GameScore, "0");
  s_.gameScore = 0;
  s_.repeatRank = HandRank::Unranked;
  s_.playsLeft = 1;
  s_.bonusPlaysLeft = 0;
  start(TimerId::FinalBonusRevealTimer);
  s_.finalBonusCounts.fill(0);
  screen_.setNumber(Widget::PlaysLeft, s_.playsLeft);
}

// ---- the results file ----

void Game::writeGameRecord() {
  writeRecord(finishedGameRecord(s_.gameScore), "記録できなかった得点：" + std::to_string(s_.gameScore));
}

void Game::writeLimitRecord() {
  const int bonusPlay = s_.bonusPlaysAwarded - s_.bonusPlaysLeft + 1;
  writeRecord(payoutLimitRecord(s_.bonusPlaysAwarded, s_.bonusPlaysLeft),
              "記録できなかった打ち止め：ボーナスプレイ " + std::to_string(bonusPlay) + " 回目");
}

void Game::writeRecord(const GameRecord& record, const std::string& what) {
  summary_.record = record;
  const WriteError error = port_.writeResultsFile(record);
  if (error == WriteError::None) return;
  // The game goes on; the player learns once where and why this record is missing, and
  // whether an older one is still there.
  std::string text = "結果ファイルに記録を書き込めませんでした。\n" + port_.resultsFilePath() + "\n" +
                     std::string(writeFailureReason(error)) + "\n" + what;
  if (port_.resultsFileExists()) text += "\n前の記録はそのまま残っています。";
  port_.messageBox(
      {MessageKind::RecordNotWritten, text, kAppTitle, MessageButtons::Ok, MessageIcon::Warning});
}

// ---- the final-bonus window ----

void Game::revealTick() {
  ++revealStep_;
  if (revealStep_ == kRevealSteps) {
    screen_.setVisible(Widget::FinalBonusTotal, true);
    revealStep_ = 0;
    stop(TimerId::FinalBonusRevealTimer);
  } else {
    screen_.setVisible(finalBonusValue(revealStep_ - 1), true);
  }
}

void Game::requestFinalBonusClose() {
  // Refused, silently, while the values are being revealed.
  if (!screen_.exists(Window::FinalBonus) || scheduler_.enabled(TimerId::FinalBonusRevealTimer)) return;
  screen_.destroyFinalBonusWindow();
}

void Game::hideFinalBonusValues() {
  for (const Widget w :
       {finalBonusValue(1), finalBonusValue(0), finalBonusValue(2), Widget::FinalBonusTotal}) {
    screen_.setVisible(w, false);
  }
}

}  // namespace ayaboshi
