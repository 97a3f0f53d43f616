// The history file's tables: each version's step from the one before, as data. A file made by
// an older game is brought forward when it is opened, all its steps in one transaction, so that
// it is either wholly of this version or exactly as it was.
#pragma once

#include <QStringList>

namespace ayaboshi {

inline constexpr int kSchemaVersion = 7;

// The statements that take a file from `version` (0: a new file) to kSchemaVersion, in order.
QStringList schemaStepsFrom(int version);

// Every column of a game, as the reads name them.
inline constexpr char kGameColumns[] =
    "id, game_key, ended_at, record_kind, record_value, record_written, score, final_bonus, plays, "
    "bonus_plays,"
    " best_hand, judged_plays, best_holds, judged_points, best_expectation, skill, luck, practice";

}  // namespace ayaboshi
