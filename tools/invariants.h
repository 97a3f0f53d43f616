// What must hold between any two events of the game, whatever the player clicked and
// whenever: the random-sequence test, the fuzzer, the soak and the window's random clicks
// check the game with these. They need the game alone; a replay, the automatic player or the
// window tells them what reached the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game.h"

namespace ayaboshi {

// An input that reached the game.
enum class Input : uint8_t { Start, Change, Card, FinalBonusButton, FinalBonusCloseBox, Quit, MainClose };

// Follows the phases of a play from the inputs that reached the game and the records it
// wrote, which the game's state alone does not tell.
class InvariantTracker {
 public:
  void reached(Input input);
  // A record as the game had it written; an invalid one is a fault at the next check.
  void recordWritten(std::string_view contents);

  int64_t plays() const { return plays_; }
  int64_t records() const { return records_; }

 private:
  friend std::optional<std::string> checkInvariants(const Game& game, const InvariantTracker& tracker);

  bool playStarted_ = false;
  int changesThisPlay_ = 0;
  int64_t plays_ = 0;
  int64_t records_ = 0;
  std::string badRecord_;  // why the first invalid record is invalid
};

// The first invariant that does not hold, in words, or nothing.
std::optional<std::string> checkInvariants(const Game& game, const InvariantTracker& tracker);

// Checks the game whenever it is told to, and keeps the first fault.
class InvariantChecker {
 public:
  void reached(Input input) { tracker_.reached(input); }
  void recordWritten(std::string_view contents) { tracker_.recordWritten(contents); }
  void check(const Game& game);

  // "T: what went wrong", T the game time it was seen at.
  const std::optional<std::string>& fault() const { return fault_; }
  // What went wrong without the time, to tell one fault from another.
  const std::string& faultKind() const { return faultKind_; }
  int64_t events() const { return events_; }
  const InvariantTracker& tracker() const { return tracker_; }

 private:
  InvariantTracker tracker_;
  std::optional<std::string> fault_;
  std::string faultKind_;
  int64_t events_ = 0;
};

}  // namespace ayaboshi
