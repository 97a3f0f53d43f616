// The history as CSV, for the player's own sheets and scripts.
#pragma once

#include <QString>
#include <QVector>

#include "games.h"

namespace ayaboshi {

// The games as CSV, a header line first: the columns of the first exports in their order
// (the time in UTC), then the time in local time with its offset, the best hand's name, 腕, 運
// and the hold accuracy. A part not known is an empty field.
QString csvOf(const QVector<HistoryRow>& rows);

}  // namespace ayaboshi
