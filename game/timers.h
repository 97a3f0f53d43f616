// The game's timers by name, and the durations and step counts of what they animate. The
// table that gives each timer its trace name, interval and tick handler is Game::kTimerTable
// (game.h): read it to follow the chain of a play.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ayaboshi {

// The START lock is a flag of the game, not a timer: it costs nothing while idle.
enum class TimerId : uint8_t {
  DealTimer,
  TurnDownTimer,
  RedrawTimer,
  ChangeWaitTimer,
  TallyTimer,
  ResultPauseTimer,
  EndOfPauseTimer,
  HeroineBannerTimer,
  SettlementTimer,
  ThreeCardBannerTimer,
  ThreeCardRevealTimer,
  ThreeCardPauseTimer,
  PostPlayTimer,
  KaedeBannerTimer,
  RouletteLightTimer,
  RouletteCountdownTimer,
  PotAnimationTimer,
  FinalBonusRevealTimer,
  Count,
};

inline constexpr std::size_t kTimerCount = static_cast<std::size_t>(TimerId::Count);

// Durations (ms) that a tick sets on a timer, beside the design intervals of the table.
inline constexpr int32_t kChangeWaitPerCard = 350;     // ChangeWaitTimer, per card to change
inline constexpr int32_t kRouletteFastLight = 20;      // RouletteLightTimer: the first moves,
inline constexpr int32_t kRouletteSlowLight = 100;     // after the first slowdown,
inline constexpr int32_t kRouletteSlowestLight = 300;  // after the second,
inline constexpr int32_t kRouletteTeaseRest = 1500;    // and the pause before a teased last move

// Ticks of the animations, counted by the handlers.
inline constexpr int16_t kBannerShownTick = 1;   // a banner appears on its first tick,
inline constexpr int16_t kBannerHiddenTick = 2;  // goes on its second,
inline constexpr int16_t kBannerDoneTick = 3;    // and hands on on its third
inline constexpr int16_t kPayoutCountdown = 3;   // RouletteCountdownTimer counts 3, 2 (pay), 1, 0 (reopen)
inline constexpr int16_t kPayoutTick = 2;
inline constexpr int16_t kPotTicks = 100;   // PotAnimationTimer: steps of the pot's count-up
inline constexpr int16_t kRevealSteps = 4;  // FinalBonusRevealTimer: three values, then the total

}  // namespace ayaboshi
