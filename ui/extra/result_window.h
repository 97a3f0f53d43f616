// ゲーム結果: opened beside the main window when the final-bonus window closes, it says what the
// game came to as the files keep it: the total the results file got (or that it got none), the
// record's kind, the plays and the best hand, the total's place in the history, and what the
// holds cost and the cards gave. It takes the keys only when no play runs.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <optional>

#include "history_keeper.h"
#include "judge.h"
#include "port.h"

namespace ayaboshi::ui {

// A finished game as the window shows it.
struct GameResult {
  GameSummary game;
  std::optional<bool> recordWritten;  // none: no write was heard of
  std::optional<GameJudgement> judged;
  bool practice = false;  // played with 練習 on
};

class ResultWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ResultWindow(QWidget* owner);

  void setResult(const GameResult& result);
  // The total's place in the history, once read; the line waits until then.
  void setPlace(const HistoryPlaceRead& read);

  // What went wrong with the history meanwhile, shown under the lines (empty: nothing).
  void setNote(const QString& note);
  // Laid out `width` wide, the lines wrapped and the buttons in two rows; at its own size for
  // width <= 0.
  void narrowTo(int width);

  // The lines as shown, for the player and for tests.
  QString headlineText() const { return headline_->text(); }
  QString totalText() const { return total_->text(); }
  QString recordText() const { return record_->text(); }
  QString playsText() const { return plays_->text(); }
  QString placeText() const { return place_->text(); }
  QString judgedText() const { return judged_->text(); }
  // What 腕 and 運 come to for this game, in one sentence; empty for a game not judged.
  QString readingText() const { return reading_->text(); }
  QString noteText() const { return note_->isHidden() ? QString() : note_->text(); }
  // Every line shown, in one text: what a screen reader reads as the window opens.
  QString summaryText() const;

 signals:
  // 振り返り of this game.
  void reviewWanted();
  // ミスから学ぶ with this game's costly plays.
  void learnWanted();
  void rulesWanted();
  void statsWanted();
  // 「次のゲーム」: the window has closed, and the table's START is to be pressed.
  void nextGameWanted();

 protected:
  // The keys go back to the main window with the window.
  void closeEvent(QCloseEvent* event) override;

 private:
  void describe();
  QPushButton* learn_ = nullptr;
  QLabel* headline_;
  QLabel* total_;
  QLabel* record_;
  QLabel* plays_;
  QLabel* place_;
  QLabel* judged_;
  QLabel* reading_;
  QLabel* note_;
  QGridLayout* buttons_;
};

}  // namespace ayaboshi::ui
