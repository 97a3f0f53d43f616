// The history from the command line, without a display: what 成績's figures say (as text or
// JSON) and its CSV export, through the same keeper and reads as 成績, for the player's scripts
// and backups.
#pragma once

#include <QString>

namespace ayaboshi::ui {

// Prints 成績's figures and the last game; 0, or 1 when the history cannot be read (the reason
// on standard error), 3 when the answer could not be written.
int printHistory(bool json);
// Writes the CSV as 成績 does; 0, 2 when the name leads to something that is not a regular file,
// 1 when the history cannot be read or the file not written.
int exportHistoryCsv(const QString& file);
// Writes the game `back` games from the newest (1: the last) with the games before it in its
// session as a replay script; 0, 2 when there is no such game or the name leads to something
// that is not a regular file, 1 when the game cannot be played again or the file not written.
int exportKeptReplay(int back, const QString& file);

}  // namespace ayaboshi::ui
