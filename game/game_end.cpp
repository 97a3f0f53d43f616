// The end of a play and of a game: the post-play step, the payout limit, the game over with
// its final bonus and window, and the results file.
#include <string>

#include "arithmetic.h"
#include "final_bonus.h"
#include "game.h"
#include "results_file.h"

namespace ayaboshi {

namespace {

constexpr std::string_view kAppTitle = "綾星カードゲーム";
constexpr int32_t kPayoutLimit = 1500000000;
std::string_view writeFailureReason(WriteError error) {
  switch (error) {
    case WriteError::PermissionDenied: return "このフォルダーに書き込む権限がありません。";
    case WriteError::NoSpace: return "ディスクの空き容量が足りません。";
    case WriteError::NotAFile: return "同じ名前のフォルダーがあります。";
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
    if (s_.bonusPlaysLeft < 2 && s_.kaedeBonusPending == 0) --s_.playsLeft;
  }
  if (s_.playsLeft == 0) endGame();
  if (s_.postPlayTicks == 2) {
    if (s_.heroineChanceActive != 1 && s_.kaedeBonusPending != 1) reopenPlay();
    stop(TimerId::Timer14);
  }
  ++s_.postPlayTicks;
}

void Game::reopenPlay() {
  enableStart();
  if (s_.bonusPlaysLeft > 1 && s_.gameScore > kPayoutLimit) stopAtLimit();
}

void Game::stopAtLimit() {
  port_.messageBox({"打ち止め！", kAppTitle, MessageButtons::Ok, MessageIcon::None});
  writeLimitRecord();
  s_.gameRecordPending = 0;
  endGame();
}

// ---- game over ----

void Game::endGame() {
  if (!screen_.exists(Window::Form2)) {
    scheduler_.reset(TimerId::Form2Timer1);
    revealStep_ = 0;
    screen_.createFinalBonusWindow();
  }
  s_.ringState = 0;
  s_.charmKinds[0] = kNoCharmMemory;
  port_.messageBox({"おわりです", kAppTitle, MessageButtons::Ok, MessageIcon::None});
  stop(TimerId::Timer19);
  s_.progressivePot = 10000;
  screen_.setNumber(Widget::Label43, s_.progressivePot);
  s_.bewitchedPot = -1000;
  screen_.setNumber(Widget::Label45, s_.bewitchedPot);
  screen_.setFinalBonusWindowShown(true);
  int32_t total = 0;
  for (int i = 0; i < 3; ++i) {
    int16_t& count = s_.finalBonusCounts[static_cast<std::size_t>(i)];
    if (count > kFinalBonusCountCap) count = kFinalBonusCountCap;
    const int32_t value = finalBonusValue(count);
    screen_.setNumber(form2Label2(i), value);
    total += value;
  }
  screen_.setNumber(Widget::Form2Label3, total);
  // A score near the top of its range stops there rather than wrapping into the negative.
  s_.gameScore = saturatingAdd(s_.gameScore, total);
  if (s_.gameRecordPending == 1) writeGameRecord();
  s_.gameRecordPending = 1;
  screen_.setText(Widget::Label11, "0");
  s_.gameScore = 0;
  s_.repeatRank = 0;
  s_.playsLeft = 1;
  s_.bonusPlaysLeft = 0;
  start(TimerId::Form2Timer1);
  s_.finalBonusCounts.fill(0);
  screen_.setNumber(Widget::Label19, s_.playsLeft);
}

// ---- the results file ----

void Game::writeGameRecord() { writeRecord(gameRecord(s_.gameScore)); }

void Game::writeLimitRecord() { writeRecord(limitRecord(s_.bonusPlaysAwarded, s_.bonusPlaysLeft)); }

void Game::writeRecord(const std::string& record) {
  const WriteError error = port_.writeResultsFile(record);
  if (error == WriteError::None) return;
  // The game goes on; the player learns once that this record is missing, and why.
  const std::string text = "結果ファイル kekka.txt に記録を書き込めませんでした。\n" +
                           std::string(writeFailureReason(error)) +
                           "\n前の記録があれば、そのまま残っています。";
  port_.messageBox({text, kAppTitle, MessageButtons::Ok, MessageIcon::Warning});
}

// ---- the final-bonus window ----

void Game::revealTick() {
  ++revealStep_;
  if (revealStep_ == 4) {
    screen_.setVisible(Widget::Form2Label3, true);
    revealStep_ = 0;
    stop(TimerId::Form2Timer1);
  } else {
    screen_.setVisible(form2Label2(revealStep_ - 1), true);
  }
}

void Game::requestFinalBonusClose() {
  // Refused, silently, while the values are being revealed.
  if (!screen_.exists(Window::Form2) || scheduler_.enabled(TimerId::Form2Timer1)) return;
  screen_.destroyFinalBonusWindow();
}

void Game::hideFinalBonusValues() {
  for (const Widget w : {form2Label2(1), form2Label2(0), form2Label2(2), Widget::Form2Label3}) {
    screen_.setVisible(w, false);
  }
}

}  // namespace ayaboshi
