// What the game needs of a screen: widgets by name, the final-bonus window's life, modal
// message boxes, the results file and the end of the program. The window adapter and the
// replay trace implement it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "arithmetic.h"
#include "results_file.h"
#include "widgets.h"

namespace ayaboshi {

struct GameState;

enum class MessageButtons : uint8_t { Ok, YesNo };
enum class MessageIcon : uint8_t { None, Warning };
enum class MessageAnswer : uint8_t { Ok, Yes, No };

// What a box is about, so that a port can tell boxes apart without reading their text.
enum class MessageKind : uint8_t { ConfirmQuit, PayoutLimit, GameOver, RecordNotWritten };

struct MessageBox {
  MessageKind kind;
  std::string_view text;
  std::string_view title;
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
};

inline constexpr std::string_view kAppTitle = "綾星カードゲーム";

inline constexpr MessageBox kConfirmQuitBox{MessageKind::ConfirmQuit, "終了しますか？", "終了確認",
                                            MessageButtons::YesNo, MessageIcon::Warning};
inline constexpr MessageBox kPayoutLimitBox{MessageKind::PayoutLimit, "打ち止め！", kAppTitle};
inline constexpr MessageBox kGameOverBox{MessageKind::GameOver, "おわりです", kAppTitle};

// The answer of a box closed without a choice: OK, or Yes for a Yes/No box.
constexpr MessageAnswer defaultAnswer(MessageButtons buttons) {
  return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
}

// What a finished game leaves for the player's history, reported after its record is written.
struct GameSummary {
  GameRecord record{};
  int32_t score = 0;  // the game score before the final bonus
  int32_t finalBonus = 0;
  int32_t plays = 0;  // every START, bonus plays included
  int32_t bonusPlays = 0;
  HandRank bestHand = HandRank::NoHand;  // the smallest rank that came
  // What each hand of the final-bonus window paid, in the window's order.
  std::array<int32_t, 3> finalBonusValues{};
  // The game's total, its score after the final bonus: a B record's value.
  int32_t total() const { return gameTotal(score, finalBonus); }
};

// FolderGone: the working folder was removed while the game ran.
enum class WriteError : uint8_t { None, PermissionDenied, NoSpace, NotAFile, FolderGone, Other };

class Port {
 public:
  virtual ~Port() = default;

  virtual void setText(Widget w, std::string_view text) = 0;
  // False for a port that shows no numbers (a port for measuring or counting): the game
  // then does not format them for it and never sends it a number's text.
  virtual bool showsNumbers() const { return true; }
  virtual void setVisible(Widget w, bool visible) = 0;
  virtual void setEnabled(Widget w, bool enabled) = 0;
  virtual void setPicture(Widget w, Picture picture) = 0;
  virtual void setValue(Widget w, bool lit) = 0;  // a roulette light

  // The final-bonus window comes into being hidden, every widget at its creation value.
  virtual void windowCreated(Window window) = 0;
  virtual void windowDestroyed(Window window) = 0;
  virtual void setWindowOpen(Window window, bool open) = 0;

  // Modal: game time stands still and no click reaches the game until it returns.
  virtual MessageAnswer messageBox(const MessageBox& box) = 0;
  // Replaces the results file whole with the record's text, or leaves the previous one untouched.
  virtual WriteError writeResultsFile(const GameRecord& record) = 0;
  // For the player, when a write failed: where the file is, and whether it holds a record.
  virtual std::string resultsFilePath() const { return "kekka.txt"; }
  virtual bool resultsFileExists() const { return false; }
  virtual void exitProgram() = 0;
  // A game is over and its record written. Screens that keep no history ignore it.
  virtual void gameEnded(const GameSummary& /*summary*/) {}

  // Events of a play as the game meets them, for a port that counts them (the statistics);
  // the screen already shows each. `ordinaryPlay`: neither a bonus play nor a hand dealt by
  // the ヒロインチャンス.
  virtual void handEvaluated(HandRank /*rank*/, bool /*ordinaryPlay*/) {}
  // The roulette's award is paid for this stop (0..8, left to right).
  virtual void rouletteStopped(int16_t /*stop*/) {}
  // One number card of the ３カードチャンス turned up, showing this factor.
  virtual void threeCardRevealed(int32_t /*factor*/) {}
  // The game stops at the payout limit with this score, before its final bonus.
  virtual void payoutLimitReached(int32_t /*score*/) {}
  // Change was pressed with these holds (left to right) on the play in `state`: its cards as
  // dealt, its rules, prizes and pots, what the hint's odds read (judge.h judges the holds).
  virtual void changePressed(const GameState& /*state*/, const std::array<bool, 3>& /*holds*/) {}
  // The play is settled with these points: the window's points beside the multiplier, the
  // play's part of the score.
  virtual void playSettled(int32_t /*points*/) {}
};

}  // namespace ayaboshi
