/*
 * Turns a kept game, its figures and the failures around it into the text the player reads.
 * Numbers are grouped the Japanese way, the locale's hyphen becomes the true minus sign U+2212,
 * and points are rounded to tenths before their sign is chosen. Any part a HistoryRow lacks shows
 * as kUnknown, or as a plainer line. Write, folder and replay failures map to fixed sentences,
 * with the C library's own text for any other errno.
 */
#include "texts.h"

#include <QLocale>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "hand_table.h"

namespace ayaboshi {

QString number(qint64 n) {
  // The true minus sign, as 腕 and 運 have it: one sign throughout a window.
  QString text = QLocale(QLocale::Japanese).toString(n);
  // The locale puts its sign first, so swapping the first character is enough: −1234 becomes
  // "-1,234", then "−1,234".
  if (n < 0) text.replace(0, 1, QChar(0x2212));
  return text;
}

QString number(const std::optional<qint64>& n) { return n ? number(*n) : kUnknown; }

QString expectedPoints(double points) {
  // The sign is tested after rounding: −0.04 rounds to −0.0 tenths, which is not below zero, so it
  // shows as "0.0" with no minus.
  const double tenths = std::round(points * 10.0);
  const QString text = QLocale(QLocale::Japanese).toString(std::abs(tenths) / 10.0, 'f', 1);
  return tenths < 0 ? QChar(0x2212) + text : text;
}

QString signedPoints(double points) {
  const QLocale jp(QLocale::Japanese);
  const double tenths = std::round(points * 10.0);
  // Both +0.04 and −0.04 round to zero tenths and show as an unsigned "0.0"; 1.26 gives 13 tenths,
  // shown as "+1.3".
  if (tenths == 0.0) return jp.toString(0.0, 'f', 1);
  // The true minus sign: a hyphen reads as a dash beside Japanese text.
  return (tenths > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
         jp.toString(std::abs(tenths) / 10.0, 'f', 1);
}

// Rounded half away from zero: 0.875 gives 87.5, which shows as "88%".
QString accuracyPercent(double accuracy) { return QStringLiteral("%1%").arg(std::lround(accuracy * 100.0)); }

QString handName(HandRank rank) {
  // Ranks from NoHand onward never reach the hand table lookup below.
  if (rank >= HandRank::NoHand) return QStringLiteral("役なし");
  const std::string_view text = handRow(rank).text;
  // The size is passed explicitly, so the view's text needs no terminating null.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString recordLine(const HistoryRow& game) {
  return QStringLiteral("%1 %2").arg(QChar::fromLatin1(game.recordKind), number(game.recordValue));
}

QString recordText(const HistoryRow& game) {
  const QString record = recordLine(game);
  // No value means it is not known whether kekka.txt got the record, so only the record is named.
  if (!game.recordWritten) return QStringLiteral("記録 %1").arg(record);
  return *game.recordWritten ? QStringLiteral("kekka.txt の記録 %1").arg(record)
                             : QStringLiteral("記録 %1 は kekka.txt に書き込めませんでした").arg(record);
}

QString skillText(const HistoryRow& game) {
  return game.judged ? signedPoints(game.judged->skill) : kUnknown;
}

QString luckText(const HistoryRow& game) { return game.judged ? signedPoints(game.judged->luck) : kUnknown; }

QString accuracyText(const HistoryRow& game) {
  return game.judged ? accuracyPercent(game.judged->accuracy()) : kUnknown;
}

QList<std::pair<QString, QString>> figureLines(const HistoryFigures& f) {
  const QLocale jp(QLocale::Japanese);
  // The best, lowest, mean and median are shown only when at least one total is known. The game
  // count and record counts are always shown.
  const bool any = f.known > 0;
  return {{QStringLiteral("ゲーム数"), number(f.games)},
          {QStringLiteral("最高"), any ? number(f.best) : kUnknown},
          {QStringLiteral("最低"), any ? number(f.lowest) : kUnknown},
          {QStringLiteral("平均"), any ? jp.toString(f.mean(), 'f', 0) : kUnknown},
          {QStringLiteral("中央値"), any ? jp.toString(f.median, 'f', 0) : kUnknown},
          {QStringLiteral("記録 B（終了）"), number(f.bRecords)},
          {QStringLiteral("A（打ち止め）"), number(f.aRecords)}};
}

QString localTimeWithOffset(const QDateTime& at) {
  const QDateTime local = at.toLocalTime();
  // Fixing the offset makes the ISO text end with it, as in +09:00.
  return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QString withPathBreaks(QString text) {
  static const QRegularExpression breaksAfter(QStringLiteral("([/.\\-_])"));
  return text.replace(breaksAfter, QStringLiteral("\\1\u200B"));
}

QString writeFailureText(WriteError error) {
  switch (error) {
    case WriteError::PermissionDenied: return QStringLiteral("書き込む権限がありません。");
    case WriteError::NoSpace: return QStringLiteral("ディスクの空き容量が足りません。");
    case WriteError::NotAFile: return QStringLiteral("同じ名前のフォルダーがあります。");
    case WriteError::FolderGone: return QStringLiteral("フォルダーがありません。");
    // Other and None share the general sentence below the switch.
    case WriteError::Other:
    case WriteError::None: break;
  }
  return QStringLiteral("ファイルを書けませんでした。");
}

QString folderFailureText(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("書き込む権限がありません。");
    case ENOSPC: return QStringLiteral("ディスクの空き容量が足りません。");
    case EROFS: return QStringLiteral("読み取り専用のディスクです。");
    case ENOTDIR:
    case EEXIST: return QStringLiteral("同じ名前のファイルがあります。");
    // Any other errno uses the C library's message, read in the local 8-bit encoding.
    default: return QString::fromLocal8Bit(std::strerror(error));
  }
}

QString replayProblemText(ReplayProblem problem) {
  switch (problem) {
    case ReplayProblem::None: return {};
    case ReplayProblem::NoReplay: return QStringLiteral("操作を記録する前の版で遊んだゲームです。");
    case ReplayProblem::Damaged: return QStringLiteral("記録が壊れています。");
    case ReplayProblem::NewerFormat: return QStringLiteral("新しい版のゲームが記録したゲームです。");
    case ReplayProblem::EarlierGameMissing:
      return QStringLiteral(
          "同じ起動で先に遊んだゲームが成績にありません（続けて遊んだゲームは、その前のゲームから再生します）"
          "。");
    case ReplayProblem::Unreadable: return QStringLiteral("成績のファイルを読めません。");
  }
  // A value outside the enum gives empty text, the same as None.
  return {};
}

}  // namespace ayaboshi
