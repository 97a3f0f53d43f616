// ayaboshi-sim review: a kept game looked back on play by play, from the script of its
// session (the script a kept game is written out as: its source, then the player's inputs).
#pragma once

#include <iosfwd>
#include <string_view>
#include <variant>
#include <vector>

#include "recording.h"
#include "replay.h"
#include "review.h"

namespace ayaboshi {

struct ScriptSession {
  SourceKind source = SourceKind::Seeded;
  std::vector<GameRecording> games;
};

// The session the script plays, as the window would have kept it: each game that ends, its
// start state and the inputs that reached it. Only a script of the player's inputs turns
// into recordings: its source (`reseeding N`, or `seed N`, or the replay's seed 1) before the
// first input, then clicks, closes, quits, answers and waits; `r` and `dump`, a source
// named after an input or twice, and a script in which no game ends are refused. A quit
// answered Yes, or the main window closed, ends the session there.
std::variant<ScriptSession, ScriptError> scriptRecordings(const std::vector<ScriptCommand>& script);

// The review as `ayaboshi-sim review` prints it, as text or as JSON.
void printReview(const GameReview& review, bool json, std::ostream& out);

// The command: exit status 0, or 2 for a script that cannot be read, turned into
// recordings or played again.
int reviewMain(std::string_view path, bool json, std::ostream& out, std::ostream& err);

}  // namespace ayaboshi
