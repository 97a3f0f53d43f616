// A Game on the virtual clock with a recording port, and helpers to script its chance and
// drive plays the way a player would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "card_catalogue.h"
#include "draw_rules.h"
#include "game.h"
#include "game_state.h"
#include "port.h"
#include "random_source.h"
#include "rules.h"
#include "scheduler.h"
#include "widgets.h"

namespace ayaboshi::testing {

using Time = Scheduler::Time;

// The r that makes randomInRange(lo, hi) return v: the middle of v's share of [0, 1).
inline float rFor(int lo, int hi, int v) {
  return (static_cast<float>(v - lo) + 0.5F) / static_cast<float>(hi - lo + 1);
}

// Remembers everything the game shows, answers message boxes from a queue (OK, or Yes for a
// Yes/No box, when none is queued) and keeps the results file in memory.
class RecordingPort final : public Port {
 public:
  struct Change {
    Time time;
    Widget widget;
    std::string property;  // text, visible, enabled, picture, value
    std::string value;
  };
  struct Box {
    Time time;
    std::string text;
    std::string title;
    MessageButtons buttons;
    MessageIcon icon;
    MessageAnswer answer;
  };
  struct Write {
    Time time;
    std::string contents;
  };

  void attach(const Scheduler& clock) { clock_ = &clock; }

  // --- what was seen ---
  std::vector<Change> changes;
  std::vector<Box> boxes;
  std::vector<Write> writes;        // successful writes only
  std::vector<GameSummary> games;   // reported game overs
  std::optional<std::string> file;  // the results file as it stands
  int writeAttempts = 0;
  std::string lastAttempt;                                 // what the latest write tried to put there
  std::vector<std::pair<Time, std::string>> windowEvents;  // "created", "destroyed", "open 1"...
  bool exited = false;

  // --- what to do ---
  std::deque<MessageAnswer> answers;
  WriteError failWith = WriteError::None;

  // Times at which widget w's property took the value.
  std::vector<Time> timesOf(Widget w, std::string_view property, std::string_view value) const {
    std::vector<Time> out;
    for (const Change& c : changes) {
      if (c.widget == w && c.property == property && c.value == value) out.push_back(c.time);
    }
    return out;
  }
  // Changes of widget w's property, in order, from time `from` on.
  std::vector<Change> changesOf(Widget w, std::string_view property, Time from = 0) const {
    std::vector<Change> out;
    for (const Change& c : changes) {
      if (c.widget == w && c.property == property && c.time >= from) out.push_back(c);
    }
    return out;
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const Box& b : boxes) out.push_back(b.text);
    return out;
  }

  void setText(Widget w, std::string_view text) override { record(w, "text", std::string(text)); }
  void setVisible(Widget w, bool visible) override { record(w, "visible", visible ? "1" : "0"); }
  void setEnabled(Widget w, bool enabled) override { record(w, "enabled", enabled ? "1" : "0"); }
  void setPicture(Widget w, Picture picture) override { record(w, "picture", pictureName(picture)); }
  void setValue(Widget w, bool lit) override { record(w, "value", lit ? "1" : "0"); }
  void gameEnded(const GameSummary& game) override { games.push_back(game); }
  void windowCreated(Window) override { windowEvents.emplace_back(now(), "created"); }
  void windowDestroyed(Window) override { windowEvents.emplace_back(now(), "destroyed"); }
  void setWindowOpen(Window, bool open) override {
    windowEvents.emplace_back(now(), open ? "open 1" : "open 0");
  }
  MessageAnswer messageBox(const MessageBox& box) override {
    MessageAnswer answer = box.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    boxes.push_back({now(), std::string(box.text), std::string(box.title), box.buttons, box.icon, answer});
    return answer;
  }
  std::string resultsFilePath() const override { return "/home/player/kekka.txt"; }
  bool resultsFileExists() const override { return file.has_value(); }
  WriteError writeResultsFile(const GameRecord& record) override {
    ++writeAttempts;
    lastAttempt = record.text;
    if (failWith != WriteError::None) return failWith;
    writes.push_back({now(), record.text});
    file = record.text;
    return WriteError::None;
  }
  void exitProgram() override { exited = true; }

 private:
  Time now() const { return clock_ != nullptr ? clock_->now() : 0; }
  void record(Widget w, std::string property, std::string value) {
    changes.push_back({now(), w, std::move(property), std::move(value)});
  }
  const Scheduler* clock_ = nullptr;
};

// Roll values of the draws, for readable scripts.
namespace roll {
// A deal roll (0..100, heroine from 86) that draws kind k on its own: the ordinary path for
// kinds 3..14, the heroine path for 0..2.
inline int dealFor(CardKind k) { return k >= 3 ? k - 3 : 87 + k; }
// The same for a redraw (heroine from 81).
inline int redrawFor(CardKind k) { return k >= 3 ? k - 3 : 81 + k; }
// A bonus play's card roll, category 0: the 楓 2 card and the 500 card.
constexpr int kFace2 = 1;
constexpr int kFace500 = 86;
}  // namespace roll

// A freshly loaded game with a seeded random source and a recording port.
class GameHarness {
 public:
  RecordingPort port;
  RandomSource random = RandomSource::seeded(1);
  Game game{port, random};

  GameHarness() {
    port.attach(game.scheduler());
    game.load();
  }

  // Scripts the next draw randomInRange(lo, hi) to give v.
  void roll(int lo, int hi, int v) { random.queue(rFor(lo, hi, v)); }
  void roll(RollRange range, int v) { roll(range.lo, range.hi, v); }
  // START's draws in an ordinary play: the progressive rate, then the three prizes.
  void startRolls(int rate = 1, int pie = 1, int pigeon = 1, int triple = 1) {
    roll(kRateRoll, rate);
    for (const int v : {pie, pigeon, triple}) roll(kPrizeRoll, v);
  }
  // START's draws in a bonus play: the above, then the bonus card's roll.
  void bonusStartRolls(int faceRoll, int rate = 1) {
    startRolls(rate);
    roll(kBonusFaceRoll, faceRoll);
  }
  // One draw roll per card; the fixed cards take their roll too.
  void dealRolls(int left, int middle, int right) {
    for (const int v : {left, middle, right}) roll(kDrawRoll, v);
  }
  void penaltyRoll(int v = 100) { roll(kPenaltyRoll, v); }

  void at(Time t) { game.advanceTo(t); }
  Time now() const { return game.scheduler().now(); }
  const GameState& s() const { return game.state(); }
  GameState& ms() { return game.mutableState(); }

  const Screen::WidgetState& w(Widget widget) const { return game.screen().state(widget); }
  const std::string& text(Widget widget) const { return w(widget).text; }
  bool visible(Widget widget) const { return w(widget).visible; }
  bool enabled(Widget widget) const { return w(widget).enabled; }
  std::string picture(Widget widget) const { return pictureName(w(widget).picture); }
  std::string slotPicture(int slot) const { return picture(cardSlot(slot)); }

  // A run of bonus plays as the roulette's payout leaves it: the next START is the first of
  // `awarded` bonus plays.
  void setUpBonusRun(int16_t awarded, int16_t category) {
    ms().bonusPlaysAwarded = awarded;
    ms().bonusPlaysLeft = static_cast<int16_t>(awarded + 1);
    ms().bonusCategory = category;
  }

  // START at t0 and the deal; returns the time Change becomes possible (t0 + 1500).
  Time startAndDeal(Time t0) {
    at(t0);
    EXPECT_TRUE(game.clickStart()) << "START at " << t0;
    at(t0 + 1500);
    return t0 + 1500;
  }
  // Holds every card and presses Change: the tally follows 1 ms later. Returns its time.
  Time holdAllAndChange() {
    for (int slot = 0; slot < kSlotCount; ++slot) game.clickCard(slot);
    EXPECT_TRUE(game.clickChange());
    return now() + 1;
  }
  // A whole play with the dealt cards kept: START at t0, Change at t0 + 1500, tally at
  // t0 + 1501; the clock stops right after the tally. The caller has scripted the rolls.
  Time playKeeping(Time t0) {
    startAndDeal(t0);
    const Time tally = holdAllAndChange();
    at(tally);
    return tally;
  }
  // One bonus play kept as dealt, START at t0: the bonus card chosen by `faceRoll`, the
  // left and right cards of the given kinds, a penalty of -100 if there is no hand. Returns
  // the time of its tally; START is back 2000 ms later unless a bonus feature runs.
  Time playBonus(Time t0, int faceRoll, CardKind left, CardKind right) {
    bonusStartRolls(faceRoll);
    dealRolls(roll::dealFor(left), 0, roll::dealFor(right));
    penaltyRoll(100);
    return playKeeping(t0);
  }
};

}  // namespace ayaboshi::testing
