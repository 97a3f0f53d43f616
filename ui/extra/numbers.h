// How the player's extra windows write numbers: grouped the Japanese way, points of 腕 and 運
// with their sign, a share of plays as a percentage.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ayaboshi::ui {

// 1,234,567
QString number(qint64 n);
// Points of 腕 or 運 to a tenth, with their sign (a plus where the cards gave).
QString signedPoints(double points);
// A share of plays as a whole percentage.
QString accuracyPercent(double accuracy);

}  // namespace ayaboshi::ui
