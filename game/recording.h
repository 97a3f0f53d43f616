// A game kept whole: every input of the player that reached the game, at its game time, and
// the random source's state where the game began. A session (from the main window's load to
// the program's end) is its games' recordings one after another; a game plays again exactly
// from the load, its session's earlier games first, because the game carries state from one
// game to the next and the chance it draws depends only on the start state and the game
// times of its reseeds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ayaboshi {

class Game;
class RandomSource;

// What reached the game, one of its input entries. A quit kept in a recording was declined:
// one said yes to ends the program, and its game never ends.
enum class InputKind : uint8_t {
  Start,
  Change,
  Card0,
  Card1,
  Card2,
  FinalBonusClose,
  FinalBonusWindowClose,
  Quit
};
inline constexpr int kInputKindCount = 8;
// The click on the card in this slot (0..2).
constexpr InputKind cardInput(int slot) {
  return static_cast<InputKind>(static_cast<int>(InputKind::Card0) + slot);
}

// Runs the input's entry on the game; false when the game refused it (and nothing ran).
bool applyInput(Game& game, InputKind kind);

struct PlayerInput {
  int64_t time = 0;  // game ms since the load
  InputKind kind = InputKind::Start;
  bool operator==(const PlayerInput&) const = default;
};

// One game of a session: from the end of the game before it (the load, for the first) to
// its own end, which the game reached at `end` by its own clock.
struct GameRecording {
  uint64_t randomState = 0;  // the random source's state at `start`
  int64_t start = 0;         // game ms: the game before's end, 0 for the first
  std::vector<PlayerInput> inputs;
  int64_t end = 0;
  bool operator==(const GameRecording&) const = default;
};

// A recording as bytes: a format byte, the state, then variable-length numbers (each input
// its time since the one before and its kind in one), a few bytes a play.
std::string encodeRecording(const GameRecording& recording);

enum class RecordingError : uint8_t { None, Damaged, NewerFormat };
// Reads bytes encodeRecording wrote; nothing for bytes that are damaged (cut short, times
// that go back, an unknown kind) or of a newer format.
std::optional<GameRecording> decodeRecording(std::string_view bytes, RecordingError* error = nullptr);

// A game's recording with its place: which session, and which game of it (0 the first).
// The session is named by the random source's state at the load.
struct SessionGame {
  uint64_t session = 0;
  int32_t index = 0;
  GameRecording recording;
};

// Keeps a session's inputs and hands each game over when it ends.
class SessionRecorder {
 public:
  explicit SessionRecorder(uint64_t randomState) : session_(randomState) {
    current_.randomState = randomState;
  }

  // An input that reached the game at this game time.
  void input(int64_t time, InputKind kind) { current_.inputs.push_back({time, kind}); }
  // The game ended at this game time, the random source now in this state: its recording,
  // and the next game's begins.
  SessionGame gameEnded(int64_t time, uint64_t randomState);

 private:
  uint64_t session_;
  int32_t games_ = 0;
  GameRecording current_;
};

// The source a session was played on: the window's own, whose reseeds mix in the game time,
// or a seeded one, whose reseeds do nothing (a script's `seed N`, the tests' windows).
enum class SourceKind : uint8_t { Reseeding, Seeded };
// That source, at the state a session's first game starts from.
RandomSource sessionSource(SourceKind kind, uint64_t state);

// The games as a script that `ayaboshi-sim replay` runs: the source's start state, each
// input at its time (a quit with its No), and the clock run to the last game's end.
std::string recordingScript(std::span<const GameRecording> games, SourceKind source = SourceKind::Reseeding);

// Plays a session's games again on a fresh game (its load not yet run) with its random
// source: the load, then each game's inputs at their times and the clock to its end. The
// game's port must answer No to the quit box. Stops at the first game that does not go as
// kept (a random state or an end not met, an input refused): the count of games played
// again exactly is returned either way.
struct RerunOutcome {
  std::size_t gamesPlayed = 0;
  bool exact = false;  // every game went as kept
};
RerunOutcome rerunSession(Game& game, RandomSource& random, std::span<const GameRecording> games);

}  // namespace ayaboshi
