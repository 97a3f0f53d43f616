// 振り返り: a finished game looked back on, play by play. On top the game's 腕, 運, 正解率 and
// total, and how many plays gave up expected points; below, one play at a time: the cards as
// dealt with the holds chosen and the best holds, every hold's expectation best first, what the
// choice cost, what the draw gave and what the play scored. The game is played again from its
// recordings off the GUI thread; the window says 読み込み中… until the review comes, and says
// plainly why when a game cannot be looked back on.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "games.h"
#include "recording.h"
#include "review.h"

namespace ayaboshi::ui {

// Which plays count as costly, in the player's words (the window's filter, 遊び方).
QString costlyPlayWords();

// A review worked out, or why there is none.
struct Reviewed {
  std::optional<GameReview> review;
  ReviewProblem problem = ReviewProblem::None;
};
// Reviews the last of `games` (its session's games from the first) on a thread of its own
// and hands the result to `done` on `context`'s thread; nothing if `context` is gone by then.
void reviewOffThread(QObject* context, std::vector<GameRecording> games,
                     std::function<void(const Reviewed&)> done);
// The same for several games, each with its session's games before it, in one go: a review
// each, in the order given.
void reviewOffThread(QObject* context, std::vector<std::vector<GameRecording>> games,
                     std::function<void(const std::vector<Reviewed>&)> done);

class ReviewWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ReviewWindow(QWidget* owner);

  // Says 読み込み中… under this title until showGame or showProblem.
  void showLoading(const QString& title);
  // Reviews the last of these games (its session's games from the first, in order) on a
  // thread of its own, and shows the review when it comes.
  void showGame(std::vector<GameRecording> games, const QString& title);
  // Says why the game cannot be looked back on.
  void showProblem(ReplayProblem problem);

  // Writes the game reviewed (with its session's games before it) as a script that
  // `ayaboshi-sim replay` plays, replacing `path` whole or leaving it as it was; false with
  // the reason, in the player's words, when it could not.
  bool writeReplay(const QString& path, QString* problem) const;

  // What the window shows, for the player and for tests.
  bool loading() const { return loading_; }
  const QString& title() const { return title_; }
  const std::optional<GameReview>& review() const { return review_; }
  // The plays one steps through now: all, or the costly ones only.
  int shownPlays() const { return static_cast<int>(shown_.size()); }
  // The play shown, as its place among the game's plays; -1 for none.
  int playIndex() const;
  QString summaryText() const { return summary_->text(); }
  // 「3 / 12 プレイ」
  QString positionText() const { return position_->text(); }
  QString costText() const { return cost_->text(); }
  // 読み込み中…, or why there is no review; empty while a review shows.
  QString statusText() const { return status_->isHidden() ? QString() : status_->text(); }
  QCheckBox* costlyOnly() const { return costlyOnly_; }
  QTableWidget* holdsTable() const { return holds_; }
  // The play shown, in words: what a screen reader hears as it comes.
  QString playWords() const;

  // The next or earlier play shown, the first or the last.
  void step(int by);
  void toFirst();
  void toLast();

  static QString problemText(ReplayProblem problem);
  static QString problemText(ReviewProblem problem);

 signals:
  // 再生 of the game reviewed: its session's games up to it.
  void watchWanted(const std::vector<GameRecording>& games);
  // ミスから学ぶ with the game reviewed.
  void learnWanted(const GameReview& review, const QString& title);

 private:
  void reviewed(const Reviewed& result);
  void showStatus(const QString& text);
  void choosePlays();
  void showPlay();
  void fillPlay();
  void describe(bool tell);
  void exportReplay();

  int asks_ = 0;  // reviews asked for: a late answer to an earlier one is not shown
  bool loading_ = false;
  std::optional<GameReview> review_;
  std::vector<int> shown_;  // the plays to step through, as places in review_->plays
  int at_ = 0;              // the play shown, as a place in shown_
  QString title_;
  std::vector<GameRecording> games_;  // what the review plays again

  QLabel* summary_;
  QLabel* status_;
  QWidget* play_;
  QLabel* position_;
  QLabel* kind_;
  std::array<QLabel*, 3> dealt_{};
  std::array<QLabel*, 3> chosen_{};
  std::array<QLabel*, 3> best_{};
  std::array<QLabel*, 3> drawn_{};
  QLabel* cost_;
  QLabel* points_;
  QTableWidget* holds_;
  QPushButton* previous_;
  QPushButton* next_;
  QPushButton* watch_;
  QPushButton* export_;
  QPushButton* learn_;
  QCheckBox* costlyOnly_;
};

}  // namespace ayaboshi::ui
