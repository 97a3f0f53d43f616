// ミスから学ぶ: the player's costly plays of a game played again one at a time, the answer
// hidden until the player has chosen. Each play shows the cards as dealt with the pots and the
// multiplier that decided the holds' values; the player holds cards (a click, or 1, 2, 3) and
// confirms (Enter, C); then the window tells whether the holds are a best hold, with every
// hold's expectation. もう一度 tries the same play again, 次へ goes on; at the end, how many
// were found on the first try. It only reads reviews: no record of the game changes.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "review.h"

namespace ayaboshi::ui {

class LearnWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LearnWindow(QWidget* owner);

  // Says 読み込み中… under this title until showGame, showPlays or showProblem.
  void showLoading(const QString& title);
  // The costly plays of a game's review.
  void showGame(const GameReview& review, const QString& title);
  // These plays (costly ones; others are left out), from a game or from several.
  void showPlays(std::vector<PlayReview> plays, const QString& title);
  // Why there is nothing to learn from.
  void showProblem(const QString& text);

  // Whether `holds` are a best hold of `play`, by the judge's tie rule.
  static bool bestHold(const PlayReview& play, const std::array<bool, 3>& holds);

  // The plays in the order asked for: the costliest first, or as they were played.
  void setWorstFirst(bool worstFirst);
  bool worstFirst() const { return worstFirst_->isChecked(); }
  // Holds or lets go the card at 0, 1 or 2 while choosing.
  void toggle(int slot);
  // The choice made: the answer shows.
  void confirm();
  // The same play again, the answer hidden.
  void again();
  // The next play, or after the last the summary.
  void next();

  // What the window shows, for the player and for tests.
  bool loading() const { return loading_; }
  int playCount() const { return static_cast<int>(order_.size()); }
  // The play shown as a place in the order; playCount() once finished.
  int at() const { return at_; }
  // The play shown; null when none is (loading, nothing to learn, the summary).
  const PlayReview* play() const;
  const std::array<bool, 3>& choice() const { return choice_; }
  bool answered() const { return answered_; }
  // Whether the choice confirmed last is a best hold.
  bool found() const { return found_; }
  bool finished() const { return !order_.empty() && at_ >= playCount(); }
  // Plays whose first confirmed choice was a best hold.
  int foundFirst() const;
  // 「2 / 5」
  QString counterText() const { return counter_->text(); }
  QString answerText() const { return answer_->isHidden() ? QString() : answer_->text(); }
  // 読み込み中…, why there is nothing, or the summary at the end.
  QString statusText() const { return status_->isHidden() ? QString() : status_->text(); }
  QTableWidget* holdsTable() const { return holds_; }
  QCheckBox* card(int slot) const { return cards_[static_cast<std::size_t>(slot)]; }
  QCheckBox* worstFirstBox() const { return worstFirst_; }
  // The play shown and, once confirmed, the answer, in words.
  QString playWords() const;

  static QString nothingText();

 private:
  void order();
  void showPlay();
  void showStatus(const QString& text);
  void describe(bool tell);

  bool loading_ = false;
  std::vector<PlayReview> plays_;  // as given, in play order
  std::vector<int> order_;         // places in plays_, in the order shown
  // Each play's first confirmed choice, by its place in plays_: found or not.
  std::vector<std::optional<bool>> firstTry_;
  int at_ = 0;
  std::array<bool, 3> choice_{};
  bool answered_ = false;
  bool found_ = false;

  QLabel* status_;
  QWidget* play_;
  QLabel* counter_;
  QLabel* conditions_;
  std::array<QCheckBox*, 3> cards_{};
  std::array<QLabel*, 3> holdMarks_{};
  QLabel* answer_;
  QTableWidget* holds_;
  QCheckBox* worstFirst_;
  QPushButton* confirm_;
  QPushButton* again_;
  QPushButton* next_;
};

}  // namespace ayaboshi::ui
