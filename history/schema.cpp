#include "schema.h"

#include <array>
#include <initializer_list>

namespace ayaboshi {

namespace {

// Step i takes a file of version i to version i + 1. A later version appends a step; a step
// never changes once a game has shipped it, except to stop making what a later step drops.
const std::array<std::initializer_list<const char*>, kSchemaVersion> kSteps{{
    // 1: the games.
    {"CREATE TABLE games ("
     " id INTEGER PRIMARY KEY,"
     " ended_at TEXT NOT NULL,"  // ISO 8601, UTC
     " record_kind TEXT NOT NULL CHECK (record_kind IN ('A', 'B')),"
     " record_value INTEGER NOT NULL,"  // the results file's first line
     " score INTEGER NOT NULL,"         // before the final bonus
     " final_bonus INTEGER NOT NULL,"
     " plays INTEGER NOT NULL,"
     " bonus_plays INTEGER NOT NULL,"
     " best_hand INTEGER NOT NULL)"},
    // 2: keys, whether the record reached the results file, and games known only by their
    // record (NULL score and the rest: the program ended before the game reported them).
    {"CREATE TABLE games_v2 ("
     " id INTEGER PRIMARY KEY,"
     " game_key TEXT UNIQUE,"  // NULL for the games kept before keys
     " ended_at TEXT NOT NULL,"
     " record_kind TEXT NOT NULL CHECK (record_kind IN ('A', 'B')),"
     " record_value INTEGER NOT NULL,"
     " record_written INTEGER CHECK (record_written IN (0, 1)),"  // NULL: not known
     " score INTEGER,"
     " final_bonus INTEGER,"
     " plays INTEGER,"
     " bonus_plays INTEGER,"
     " best_hand INTEGER)",
     "INSERT INTO games_v2 (id, ended_at, record_kind, record_value, score, final_bonus, plays, bonus_plays,"
     " best_hand) SELECT id, ended_at, record_kind, record_value, score, final_bonus, plays, bonus_plays,"
     " best_hand FROM games",
     "DROP TABLE games", "ALTER TABLE games_v2 RENAME TO games",
     "CREATE INDEX games_in_order ON games (ended_at, id)"},
    // 3: each game's judgement, NULL for the games kept before and for games no judge watched.
    // Added columns: the games already there are not rewritten.
    {"ALTER TABLE games ADD COLUMN judged_plays INTEGER", "ALTER TABLE games ADD COLUMN best_holds INTEGER",
     "ALTER TABLE games ADD COLUMN judged_points INTEGER",
     "ALTER TABLE games ADD COLUMN best_expectation REAL", "ALTER TABLE games ADD COLUMN skill REAL",
     "ALTER TABLE games ADD COLUMN luck REAL"},
    // 4: figures kept beside the games by triggers, which 5 drops: nothing to make.
    {},
    // 5: every figure is read from the games: the tables, triggers and index that kept copies
    // of them go, from the files that have them.
    {"DROP TRIGGER IF EXISTS games_counted", "DROP TRIGGER IF EXISTS games_ranged",
     "DROP TRIGGER IF EXISTS games_ranged_late", "DROP TRIGGER IF EXISTS games_scored",
     "DROP TABLE IF EXISTS games_totals", "DROP TABLE IF EXISTS games_ranges",
     "DROP TABLE IF EXISTS games_scores", "DROP INDEX IF EXISTS games_by_total"},
    // 6: each game's recording (encodeRecording's bytes), to play it again; a table of its own,
    // so that the games table and the CSV stay as they were and the games kept before have
    // none. A game plays again only from its session's earlier games: the session (the random
    // source's state at the load, its 64 bits as they are) and the game's place in it find them.
    {"CREATE TABLE replays ("
     " game INTEGER PRIMARY KEY REFERENCES games (id) ON DELETE CASCADE,"
     " session INTEGER NOT NULL,"
     " seq INTEGER NOT NULL,"
     " data BLOB NOT NULL)",
     "CREATE INDEX replays_in_session ON replays (session, seq)"},
    // 7: whether 練習 (the note before a costly Change) was on at a Change of the game: 1 or 0,
    // NULL for the games kept before.
    {"ALTER TABLE games ADD COLUMN practice INTEGER CHECK (practice IN (0, 1))"},
}};

}  // namespace

QStringList schemaStepsFrom(int version) {
  QStringList out;
  for (int step = version; step < kSchemaVersion; ++step) {
    for (const char* statement : kSteps[static_cast<std::size_t>(step)])
      out << QString::fromLatin1(statement);
  }
  return out;
}

}  // namespace ayaboshi
