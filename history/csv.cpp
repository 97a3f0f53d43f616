#include "csv.h"

#include <QFile>
#include <cstring>
#include <string>

#include "folder.h"
#include "history.h"
#include "texts.h"
#include "user_files.h"

namespace ayaboshi {

namespace {

// The first ten columns are those of the first exports, in their order, for the readers that
// rely on them; what came later follows them.
QString csvHeader() {
  return QStringLiteral(
      "ended_at_utc,record_kind,record_value,score,final_bonus,total,plays,bonus_plays,best_hand,"
      "record_written,ended_at,best_hand_name,skill,luck,accuracy,practice\r\n");
}

QString field(const std::optional<qint64>& value) { return value ? QString::number(*value) : QString(); }

QString csvLine(const HistoryRow& r) {
  const auto judged = [&](double GameJudgement::*part, int decimals) {
    return r.judged ? QString::number((*r.judged).*part, 'f', decimals) : QString();
  };
  const QString bestHand = r.bestHand ? QString::number(rankNumber(*r.bestHand)) : QString();
  // A hand name never holds a comma or a quote: no field needs quoting.
  return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,")
             .arg(r.endedAt.toUTC().toString(Qt::ISODateWithMs))
             .arg(QChar::fromLatin1(r.recordKind))
             .arg(field(r.recordValue), field(r.score), field(r.finalBonus), field(r.total()), field(r.plays),
                  field(r.bonusPlays), bestHand)
             .arg(r.recordWritten ? QString::number(*r.recordWritten ? 1 : 0) : QString()) +
         QStringLiteral("%1,%2,%3,%4,%5,%6\r\n")
             .arg(localTimeWithOffset(r.endedAt), r.bestHand ? handName(*r.bestHand) : QString(),
                  judged(&GameJudgement::skill, 2), judged(&GameJudgement::luck, 2),
                  r.judged ? QString::number(r.judged->accuracy(), 'f', 4) : QString(),
                  r.practice ? QString::number(*r.practice ? 1 : 0) : QString());
}

}  // namespace

QString csvOf(const QVector<HistoryRow>& rows) {
  QString csv = csvHeader();
  for (const HistoryRow& r : rows) csv += csvLine(r);
  return csv;
}

bool History::exportCsv(const QString& file) {
  const std::string name = QFile::encodeName(file).toStdString();
  // Only a regular file is replaced (a link to one is written through, and stays): a FIFO
  // would stop the export, a device would be replaced by a file.
  const std::string target = storage::replaceableTarget(name);
  if (target.empty()) {
    problem_ = QStringLiteral("%1 は通常のファイルではないため、書き出しません。").arg(file);
    return false;
  }
  const auto rows = read();
  if (!rows) return false;
  const QByteArray csv = csvOf(*rows).toUtf8();
  // Written whole to a temporary beside it and renamed over the name only then: a short write
  // or a full disk leaves the earlier file as it was.
  const WriteError error = storage::replaceFileAtPath(
      target, std::string_view(csv.constData(), static_cast<std::size_t>(csv.size())));
  if (error != WriteError::None) {
    problem_ = QStringLiteral("%1 に書き出せません（%2）").arg(file, writeFailureText(error));
    return false;
  }
  return true;
}

}  // namespace ayaboshi
