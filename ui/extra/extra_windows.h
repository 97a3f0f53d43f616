// The player's windows beside the table: 遊び方 (F1), 成績 (F2), ヒント (H), ゲーム結果, 振り返り and
// バージョン情報,
// opened from the keys and a right-click menu of the main window, the history that 成績
// shows and every finished game goes to, and the game's 速度. Each window is its own, owned by
// the main window and made the first time it is asked for; nothing here runs at start-up but
// the keys and, once the first frame is out, the look whether this is the first start, which
// shows a tip, and the speed the player chose last time.
#pragma once

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <memory>
#include <vector>

#include "first_start_tip.h"
#include "hint_window.h"
#include "history_keeper.h"
#include "judge.h"
#include "learn_window.h"
#include "note_window.h"
#include "odds.h"
#include "recording.h"
#include "result_window.h"
#include "review_window.h"
#include "rules_window.h"
#include "stats_window.h"
#include "watch_window.h"

namespace ayaboshi::ui {

class MainWindow;

class ExtraWindows : public QObject {
  Q_OBJECT

 public:
  explicit ExtraWindows(MainWindow& window);
  ~ExtraWindows() override;

  void showRules();
  void showStats();
  void showAbout();
  void setHintWanted(bool wanted);
  bool hintWanted();
  // ゲーム結果 after each game, unless the player turned it off (remembered).
  void showResult();
  void setResultWanted(bool wanted);
  bool resultWanted();
  // 練習: before a Change whose holds give up a costly share of the best expectation, a note
  // asks whether to change anyway (remembered, off at first).
  void setPracticeWanted(bool wanted);
  bool practiceWanted();
  // 振り返り of the last game, played again from the session's games kept in memory.
  void showReview();
  // 振り返り of a game of the history, once its recordings are read.
  void showKeptReview(qint64 id, const QString& title);
  // ミスから学ぶ with the costly plays of a game reviewed.
  void showLearn(const GameReview& review, const QString& title);
  // ミスから学ぶ with the last game's costly plays, once it is reviewed off the GUI thread.
  void showLearnLastGame();
  // ミスから学ぶ with the costliest plays of the newest games of the history kept whole.
  void showLearnRecent();
  static constexpr int kRecentGames = 20;
  static constexpr int kRecentPlays = 20;
  // 速度: how many game ms pass in a real ms (1, 2 or 4), remembered, 標準 (1) at first.
  void setSpeed(int speed);
  int speed() const;

  // The right-click menu, made on first use.
  QMenu* contextMenu();
  // The same menu opened by the Menu key or Shift+F10, on its first entry.
  void popUpMenuFromKeys();
  QAction* rulesAction() const { return rules_; }
  QAction* statsAction() const { return stats_; }
  QAction* hintAction() const { return hint_; }
  QAction* aboutAction() const { return about_; }
  QAction* resultAction() const { return result_; }
  QAction* practiceAction() const { return practice_; }
  // 速度's submenu, in the menu bar's ゲーム and the right-click menu alike.
  QMenu* speedMenu() const { return speedMenu_; }

  RulesWindow* rulesWindow() const { return rulesWindow_; }
  StatsWindow* statsWindow() const { return statsWindow_; }
  HintWindow* hintWindow() const { return hintWindow_; }
  QWidget* aboutWindow() const { return aboutWindow_; }
  ResultWindow* resultWindow() const { return resultWindow_; }
  ReviewWindow* reviewWindow() const { return reviewWindow_; }
  LearnWindow* learnWindow() const { return learnWindow_; }
  // The last finished game, its record and its holds judged: what ゲーム結果 shows.
  const std::optional<GameResult>& lastResult() const { return lastResult_; }
  // The last game's recording, with its place in the session.
  const std::optional<SessionGame>& lastKept() const { return lastKept_; }
  // Every finished game of this session, in order: what plays any of them again.
  const std::vector<SessionGame>& sessionKept() const { return sessionKept_; }
  // 再生: `games` (a session's games up to the one to watch) played again in a window of its
  // own, which replaces the one open before. Null for no games.
  WatchWindow* watch(std::vector<GameRecording> games);
  // 再生 of the session's last finished game; null before the first game ends.
  WatchWindow* watchLastGame();
  WatchWindow* watchWindow() const { return watchWindow_; }
  // The first start's tip and the word that ヒント went on or off: null until shown.
  NoteWindow* tipWindow() const { return tip_ != nullptr ? tip_->note() : nullptr; }
  NoteWindow* hintNotice() const { return hintNotice_; }
  // 練習's note, while a costly Change waits on it: null until first shown.
  QDialog* practiceNote() const { return practiceNote_; }
  // The word that something happened to the history, when 成績 was not open: null until then.
  NoteWindow* historyNote() const { return historyNote_; }
  HistoryKeeper& history();

  static QString aboutText();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void gameEnded(const GameSummary& game, const SessionGame& kept);
  void updateHint();
  void tell(const QString& problem);
  void watchTheTable();
  void toggleHint();
  bool waitingForChange();
  // The table's gate before Change: true lets it through.
  bool changeAllowed();
  // Beside the main window rather than over it, narrowed by `narrowTo` where there is no room.
  void prepare(QWidget& extra, bool beside = false, const std::function<void(int)>& narrowTo = {});
  void showPlace();
  ReviewWindow& reviewWindow(const QString& title);
  LearnWindow& learnWindow(const QString& title);
  void learnFromRecent(const std::optional<std::vector<KeptReplay>>& replays);
  static QString recentTitle();
  void showSpeed();
  void takeSavedSpeed();

  MainWindow& window_;
  QAction* rules_;
  QAction* stats_;
  QAction* hint_;
  QAction* about_;
  QAction* result_;
  QAction* practice_;
  QMenu* speedMenu_;
  QPointer<QMenu> menu_;
  // Taken once: the filter sees events while the main window is being taken apart.
  QPointer<QWidget> table_;
  QPointer<RulesWindow> rulesWindow_;
  QPointer<StatsWindow> statsWindow_;
  QPointer<HintWindow> hintWindow_;
  QPointer<QWidget> aboutWindow_;
  QPointer<ResultWindow> resultWindow_;
  QPointer<ReviewWindow> reviewWindow_;
  QPointer<LearnWindow> learnWindow_;
  int recentAsk_ = 0;  // the ask of ミスから学ぶ waiting for the history's recent games
  int learnAsks_ = 0;  // reviews asked for ミスから学ぶ: a late answer to an earlier one is not shown
  QPointer<WatchWindow> watchWindow_;
  QPointer<FirstStartTip> tip_;
  QPointer<NoteWindow> hintNotice_;
  QPointer<NoteWindow> historyNote_;
  QPointer<QDialog> practiceNote_;
  std::unique_ptr<HistoryKeeper> history_;
  int hintSetting_ = -1;  // -1: not read yet
  int resultSetting_ = -1;
  int practiceSetting_ = -1;
  bool practiceGame_ = false;  // 練習 was on at a Change of the game under way
  // Every play's hold judged at Change, with the hint's own odds; the cache serves the
  // deals seen before.
  OddsCache odds_;
  GameJudge judge_{&odds_};
  std::optional<bool> recordWritten_;  // the last write of the results file
  std::optional<GameResult> lastResult_;
  std::optional<SessionGame> lastKept_;
  std::vector<SessionGame> sessionKept_;
  qint64 replayWanted_ = 0;  // the game of the history whose 振り返り waits for its recordings
  std::optional<HistoryPlaceRead> lastPlace_;
  bool resultDue_ = false;     // a game ended and its final-bonus window has not closed yet
  bool recordComing_ = false;  // a game's record is on its way to the results file
  bool told_ = false;
  QString resultNote_;        // what the history's keeper said as the last game ended, for ゲーム結果
  QString notedProblem_;      // what the history's note says
  bool speedChosen_ = false;  // the player chose a speed before the saved one was read
};

}  // namespace ayaboshi::ui
