// How the game's own windows, its command line and the CSV write a finished game: numbers
// grouped the Japanese way, 腕 and 運 with their sign, hand names, the record and what the
// results file got of it. One unit, so that ゲーム結果, 成績 and the CSV say a game one way.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

#include "games.h"
#include "port.h"

namespace ayaboshi {

// What an unknown part of a game shows.
inline const QString kUnknown = QStringLiteral("—");

// 1,234,567 and −1,234,567 (a true minus sign)
QString number(qint64 n);
// A number, or 「—」 when it is not known.
QString number(const std::optional<qint64>& n);
// Expected points to a tenth: 1,234.5, and −1,234.5 with a true minus sign.
QString expectedPoints(double points);
// Points of 腕 or 運 to a tenth, with their sign (a plus where the cards gave).
QString signedPoints(double points);
// A share of plays as a whole percentage.
QString accuracyPercent(double accuracy);
// A hand's name as the game shows it; 役なし for none.
QString handName(HandRank rank);
// The record as the results file has it: 「B 12,345」, 「A 3」.
QString recordLine(const HistoryRow& game);
// The record and what the results file got of it, for the player.
QString recordText(const HistoryRow& game);
// 腕, 運 and the accuracy of a game; 「—」 for a game not judged.
QString skillText(const HistoryRow& game);
QString luckText(const HistoryRow& game);
QString accuracyText(const HistoryRow& game);
// 成績's figures, each a name and its value: the games, the best, lowest, mean and median of
// the known totals, and the records of each kind.
QList<std::pair<QString, QString>> figureLines(const HistoryFigures& figures);

// A text with a path in it that may break after each folder, dot and dash: a long file name
// wraps in a narrow window rather than widen it.
QString withPathBreaks(QString text);
// Why a file could not be written, in the player's words.
QString writeFailureText(WriteError error);
// Why a folder could not be made (an errno), in the player's words.
QString folderFailureText(int error);
// Why a kept game cannot be played again, in the player's words.
QString replayProblemText(ReplayProblem problem);
// A moment in the player's local time with its offset: 2026-12-14T15:04:05+09:00.
QString localTimeWithOffset(const QDateTime& at);

}  // namespace ayaboshi
