/*
 * Stores, reads and replays game recordings. encodeRecording writes a format byte, the random
 * state as eight little-endian bytes, then 7-bit variable-length numbers: the start time, the
 * input count, each input as its time since the one before shifted left by kKindBits with the kind
 * in the low bits, and finally the time left to the end. decodeRecording reverses this through
 * Reader and rejects any field that is non-canonical or out of range. rerunSession runs the kept
 * inputs through applyInput after a single load, checking each game's start, random state and end
 * in turn. SessionRecorder collects the inputs and hands over one recording per game, and
 * recordingScript turns recordings into replay script text.
 */
#include "recording.h"

#include <array>

#include "game.h"
#include "random_source.h"
#include "widgets.h"

namespace ayaboshi {

namespace {

// decodeRecording rejects a higher byte as NewerFormat and any lower one as Damaged.
constexpr uint8_t kFormat = 1;
// Three bits fit the eight kinds. The assert stops a new kind from spilling into the time bits.
constexpr int kKindBits = 3;
static_assert(kInputKindCount <= (1 << kKindBits));
// Far beyond any game, and far from int64's end: sums of deltas never overflow.
constexpr uint64_t kMaxTime = uint64_t{1} << 56U;

// Writes 7 bits per byte, lowest first, with the high bit set on every byte but the last. Example:
// 300 becomes 0xAC 0x02.
void putNumber(std::string& out, uint64_t n) {
  while (n >= 0x80U) {
    out.push_back(static_cast<char>((n & 0x7FU) | 0x80U));
    n >>= 7U;
  }
  out.push_back(static_cast<char>(n));
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  // Returns nothing when the bytes run out or ten bytes pass without an end byte.
  std::optional<uint64_t> number() {
    uint64_t n = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
      if (at_ >= bytes_.size()) return std::nullopt;
      const auto byte = static_cast<uint8_t>(bytes_[at_++]);
      n |= static_cast<uint64_t>(byte & 0x7FU) << shift;
      if ((byte & 0x80U) == 0) {
        // One way to write each number: no zero byte after the first, no bits past the 64th.
        if ((byte == 0 && shift > 0) || (shift == 63 && byte > 1)) return std::nullopt;
        return n;
      }
    }
    return std::nullopt;
  }
  std::optional<uint64_t> fixed64() {
    // at_ never passes the size, so the subtraction cannot wrap. The bytes are read little-endian,
    // as encodeRecording writes them.
    if (bytes_.size() - at_ < 8) return std::nullopt;
    uint64_t n = 0;
    for (unsigned i = 0; i < 8; ++i)
      n |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[at_++])) << (8 * i);
    return n;
  }
  std::size_t left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

bool applyInput(Game& game, InputKind kind) {
  switch (kind) {
    case InputKind::Start: return game.clickStart();
    case InputKind::Change: return game.clickChange();
    case InputKind::Card0:
    case InputKind::Card1:
    // Card kinds are consecutive, so the offset from Card0 is the slot: Card2 gives 2.
    case InputKind::Card2: return game.clickCard(static_cast<int>(kind) - static_cast<int>(InputKind::Card0));
    case InputKind::FinalBonusClose: return game.clickFinalBonusClose();
    case InputKind::FinalBonusWindowClose: return game.closeFinalBonusWindow();
    case InputKind::Quit: return game.chooseQuit();
  }
  return false;
}

std::string encodeRecording(const GameRecording& recording) {
  std::string out;
  out.reserve(16 + 2 * recording.inputs.size());
  out.push_back(static_cast<char>(kFormat));
  for (unsigned i = 0; i < 8; ++i)
    out.push_back(static_cast<char>((recording.randomState >> (8 * i)) & 0xFFU));
  putNumber(out, static_cast<uint64_t>(recording.start));
  putNumber(out, recording.inputs.size());
  int64_t last = recording.start;
  for (const PlayerInput& input : recording.inputs) {
    // Example: an input 1500 ms after the one before, of kind Change (1), packs as (1500 << 3) | 1
    // = 12001, which takes two bytes.
    putNumber(out,
              (static_cast<uint64_t>(input.time - last) << kKindBits) | static_cast<uint64_t>(input.kind));
    last = input.time;
  }
  // Time from the last input (or from the start, with no inputs) to the game's end.
  putNumber(out, static_cast<uint64_t>(recording.end - last));
  return out;
}

std::optional<GameRecording> decodeRecording(std::string_view bytes, RecordingError* error) {
  const auto fail = [&](RecordingError why) -> std::optional<GameRecording> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  if (error != nullptr) *error = RecordingError::None;
  if (bytes.empty()) return fail(RecordingError::Damaged);
  const auto format = static_cast<uint8_t>(bytes.front());
  if (format > kFormat) return fail(RecordingError::NewerFormat);
  if (format != kFormat) return fail(RecordingError::Damaged);
  Reader in(bytes.substr(1));
  GameRecording recording;
  const auto state = in.fixed64();
  const auto start = in.number();
  const auto count = in.number();
  // Each input takes a byte at least: a count beyond the bytes left is damage, not a size.
  if (!state || !start || *start > kMaxTime || !count || *count > in.left())
    return fail(RecordingError::Damaged);
  recording.randomState = *state;
  recording.start = static_cast<int64_t>(*start);
  recording.inputs.reserve(*count);
  uint64_t time = *start;
  for (uint64_t i = 0; i < *count; ++i) {
    const auto packed = in.number();
    if (!packed) return fail(RecordingError::Damaged);
    const uint64_t kind = *packed & ((1U << kKindBits) - 1U);
    const uint64_t delta = *packed >> kKindBits;
    // The bound is written as kMaxTime - time so the check itself cannot overflow, and time never
    // passes kMaxTime.
    if (kind >= kInputKindCount || delta > kMaxTime - time) return fail(RecordingError::Damaged);
    time += delta;
    recording.inputs.push_back({static_cast<int64_t>(time), static_cast<InputKind>(kind)});
  }
  const auto tail = in.number();
  // Bytes left after the tail are damage too: the whole buffer must be used.
  if (!tail || *tail > kMaxTime - time || in.left() != 0) return fail(RecordingError::Damaged);
  recording.end = static_cast<int64_t>(time + *tail);
  return recording;
}

// The next game starts at this game's end time with the given state, which is the chain
// rerunSession checks through expectedStart.
SessionGame SessionRecorder::gameEnded(int64_t time, uint64_t randomState) {
  SessionGame ended{session_, games_++, std::move(current_)};
  ended.recording.end = time;
  current_ = GameRecording{randomState, time, {}, 0};
  return ended;
}

RandomSource sessionSource(SourceKind kind, uint64_t state) {
  return kind == SourceKind::Reseeding ? RandomSource::reseeding(state) : RandomSource::seeded(state);
}

std::string recordingScript(std::span<const GameRecording> games, SourceKind source) {
  std::string out = "# A kept session of 綾星カードゲーム, " + std::to_string(games.size()) +
                    (games.size() == 1 ? " game" : " games") + ", as `ayaboshi-sim replay` plays it again\n";
  if (games.empty()) return out;
  out += source == SourceKind::Reseeding ? "reseeding " : "seed ";
  // Only the first game's state is written, because replaying reaches each later state by itself.
  out += std::to_string(games.front().randomState) + '\n';
  const auto click = [&out](int64_t time, Widget widget) {
    out += "at " + std::to_string(time) + " click ";
    out += widgetInfo(widget).name;
    out += '\n';
  };
  for (const GameRecording& game : games) {
    for (const PlayerInput& input : game.inputs) {
      const std::string at = std::to_string(input.time);
      switch (input.kind) {
        case InputKind::Start: click(input.time, Widget::StartButton); break;
        case InputKind::Change: click(input.time, Widget::ChangeButton); break;
        case InputKind::Card0:
        case InputKind::Card1:
        case InputKind::Card2:
          click(input.time, cardSlot(static_cast<int>(input.kind) - static_cast<int>(InputKind::Card0)));
          break;
        case InputKind::FinalBonusClose: click(input.time, Widget::FinalBonusClose); break;
        case InputKind::FinalBonusWindowClose:
          out += "at " + at + " close ";
          out += windowName(Window::FinalBonus);
          out += '\n';
          break;
        case InputKind::Quit:
          // The clock first, so that a box it brings cannot take the quit's answer.
          out += "until " + at + "\nanswer no\nat " + at + " menu syur\n";
          break;
      }
    }
  }
  // The clock is run to the last game's end, so that game finishes too.
  out += "until " + std::to_string(games.back().end) + '\n';
  return out;
}

RerunOutcome rerunSession(Game& game, RandomSource& random, std::span<const GameRecording> games) {
  RerunOutcome outcome;
  // Load runs once for the whole session, because games carry state from one to the next.
  game.load();
  int64_t expectedStart = 0;
  for (const GameRecording& kept : games) {
    // Each kept game must begin where the last ended (0 for the first) and with the kept random
    // state.
    if (kept.start != expectedStart || random.state() != kept.randomState) return outcome;
    for (const PlayerInput& input : kept.inputs) {
      // An input earlier than the current game time cannot be placed, so the rerun stops there.
      if (input.time < game.scheduler().now()) return outcome;
      game.advanceTo(input.time);
      // An accepted quit ends the program, and the rerun stops as not exact.
      if (!applyInput(game, input.kind) || game.ended()) return outcome;
    }
    // After its last input the game ends by its own clock, exactly at its kept end.
    if (!game.gameUnderway() || !game.advanceUntil([&game] { return !game.gameUnderway(); }) ||
        game.scheduler().now() != kept.end || game.ended())
      return outcome;
    ++outcome.gamesPlayed;
    expectedStart = kept.end;
  }
  // Set only when every game passed; any early return keeps exact false, with gamesPlayed counting
  // the games up to then.
  outcome.exact = true;
  return outcome;
}

}  // namespace ayaboshi
