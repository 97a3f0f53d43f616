/*
 * Command-line actions that read or export the player's history without opening the window. Each
 * one builds a HistoryKeeper on the default folder and connects lambdas to its result signals. It
 * then starts the request and runs a local QEventLoop until a lambda quits it, and returns an exit
 * status: 0 on success, 1 on a read or write failure, 2 for an unusable target or a game that is
 * not there, and kOutputFailed for unwritable output. printHistory renders the overview as text or
 * indented JSON. exportKeptReplay chains look, a one-row page read and a replay read, then writes
 * the recording script to the target it checked at the start.
 */
#include "history_command.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "command_line.h"
#include "folder.h"
#include "history_keeper.h"
#include "recording.h"
#include "texts.h"
#include "user_files.h"

namespace ayaboshi::ui {

namespace {

// An absent value becomes JSON null rather than 0; the cast is needed because QJsonValue holds
// numbers as doubles.
QJsonValue json(const std::optional<qint64>& n) {
  return n ? QJsonValue(static_cast<double>(*n)) : QJsonValue();
}

// 成績's read: the waiting games land first, as when the window opens.
HistoryRead readHistory() {
  HistoryKeeper keeper(History::defaultFolder());
  HistoryRead read;
  QEventLoop loop;
  // The lambda is connected before the request starts, and it quits the loop that readHistory
  // blocks on.
  QObject::connect(&keeper, &HistoryKeeper::overviewRead, &loop, [&](const HistoryRead& r) {
    read = r;
    loop.quit();
  });
  keeper.readOverview(0, 1);
  loop.exec();
  return read;
}

QString asText(const HistoryOverview& o) {
  QString out;
  for (const auto& [name, value] : figureLines(o.figures)) out += QStringLiteral("%1: %2\n").arg(name, value);
  // With no newest game, only the figure lines are printed.
  if (o.newest.isEmpty()) return out;
  const HistoryRow& last = o.newest.first();
  out += QStringLiteral("前回のゲーム: %1 合計 %2 腕 %3 運 %4 正解率 %5（%6）\n")
             .arg(localTimeWithOffset(last.endedAt), number(last.total()), skillText(last), luckText(last),
                  accuracyText(last), recordText(last));
  return out;
}

QString asJson(const HistoryOverview& o) {
  const HistoryFigures& f = o.figures;
  // With no known totals, best, lowest, mean and median are null instead of numbers taken from an
  // empty set.
  const bool any = f.known > 0;
  QJsonObject out{{QStringLiteral("games"), f.games},
                  {QStringLiteral("b_records"), f.bRecords},
                  {QStringLiteral("a_records"), f.aRecords},
                  {QStringLiteral("known_totals"), f.known},
                  {QStringLiteral("best"), any ? QJsonValue(static_cast<double>(f.best)) : QJsonValue()},
                  {QStringLiteral("lowest"), any ? QJsonValue(static_cast<double>(f.lowest)) : QJsonValue()},
                  {QStringLiteral("mean"), any ? QJsonValue(f.mean()) : QJsonValue()},
                  {QStringLiteral("median"), any ? QJsonValue(f.median) : QJsonValue()}};
  QJsonValue lastGame;
  if (!o.newest.isEmpty()) {
    const HistoryRow& last = o.newest.first();
    const auto& j = last.judged;
    // The JSON time is UTC with milliseconds in ISO form, while the text form uses local time with
    // its offset.
    lastGame = QJsonObject{{QStringLiteral("ended_at"), last.endedAt.toUTC().toString(Qt::ISODateWithMs)},
                           {QStringLiteral("record_kind"), QString(QChar::fromLatin1(last.recordKind))},
                           {QStringLiteral("record_value"), json(last.recordValue)},
                           {QStringLiteral("record_written"),
                            last.recordWritten ? QJsonValue(*last.recordWritten) : QJsonValue()},
                           {QStringLiteral("total"), json(last.total())},
                           {QStringLiteral("skill"), j ? QJsonValue(j->skill) : QJsonValue()},
                           {QStringLiteral("luck"), j ? QJsonValue(j->luck) : QJsonValue()},
                           {QStringLiteral("accuracy"), j ? QJsonValue(j->accuracy()) : QJsonValue()}};
  }
  out[QStringLiteral("last_game")] = lastGame;
  return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented));
}

}  // namespace

int printHistory(bool json) {
  const HistoryRead read = readHistory();
  if (!read.overview) {
    print(stderr, QStringLiteral("ayaboshi: 成績を読めません。\n%1\n").arg(read.problem));
    return 1;
  }
  // When stdout cannot be written, the exit status is kOutputFailed, which keeps it apart from a
  // history that could not be read.
  if (!print(stdout, json ? asJson(*read.overview) : asText(*read.overview))) {
    print(stderr, QStringLiteral("ayaboshi: the output could not be written\n"));
    return kOutputFailed;
  }
  return 0;
}

int exportHistoryCsv(const QString& file) {
  // An unusable target is refused with status 2 before any history is read.
  if (storage::replaceableTarget(QFile::encodeName(file).toStdString()).empty()) {
    print(stderr, QStringLiteral("ayaboshi: %1 は通常のファイルではないため、書き出しません。\n").arg(file));
    return 2;
  }
  HistoryKeeper keeper(History::defaultFolder());
  int status = 1;
  QEventLoop loop;
  QObject::connect(
      &keeper, &HistoryKeeper::exported, &loop, [&](const QString&, bool ok, const QString& why) {
        if (!ok) print(stderr, QStringLiteral("ayaboshi: %1 に書き出せませんでした。\n%2\n").arg(file, why));
        // The loop ends on the keeper's single exported signal, and ok alone decides the status.
        status = ok ? 0 : 1;
        loop.quit();
      });
  keeper.exportCsv(file);
  loop.exec();
  return status;
}

int exportKeptReplay(int back, const QString& file) {
  const std::string target = storage::replaceableTarget(QFile::encodeName(file).toStdString());
  if (target.empty()) {
    print(stderr, QStringLiteral("ayaboshi: %1 は通常のファイルではないため、書き出しません。\n").arg(file));
    return 2;
  }
  HistoryKeeper keeper(History::defaultFolder());
  QEventLoop loop;
  int status = 1;
  QString problem;
  // The last problem the keeper reported is kept, so a later failed page or unreadable replay can
  // show why; it stays empty if none came.
  QObject::connect(&keeper, &HistoryKeeper::problem, &loop, [&](const QString& text) { problem = text; });
  // The games that programs ended before theirs landed land first (look), then the game's
  // place among the newest is read, then its replay.
  QObject::connect(
      &keeper, &HistoryKeeper::pageRead, &loop,
      [&](const HistoryPageAsk&, const std::optional<HistoryPage>& page) {
        if (!page) {
          print(stderr, QStringLiteral("ayaboshi: 成績を読めません。\n%1\n").arg(problem));
          loop.quit();
        } else if (page->rows.isEmpty()) {
          print(stderr,
                QStringLiteral(
                    "ayaboshi: 成績にあるゲームは %1 ゲームで、最後から %2 番目のゲームはありません。\n")
                    .arg(page->games)
                    .arg(back));
          status = 2;
          loop.quit();
        } else {
          // The loop keeps running after this call and is quit only by the replayRead handler.
          keeper.readReplay(page->rows.constFirst().id);
        }
      });
  QObject::connect(&keeper, &HistoryKeeper::replayRead, &loop, [&](const KeptReplay& replay) {
    if (replay.problem != ReplayProblem::None) {
      QString why = replayProblemText(replay.problem);
      // The keeper's problem text is added only for an unreadable replay, and only when there is
      // one.
      if (replay.problem == ReplayProblem::Unreadable && !problem.isEmpty()) why += '\n' + problem;
      print(stderr, QStringLiteral("ayaboshi: 最後から %1 番目のゲームは再生できません。\n理由：%2\n")
                        .arg(back)
                        .arg(why));
    } else {
      const std::string script = recordingScript(replay.games);
      // The file is written at the target resolved before the history was opened, not at the path
      // as given.
      const WriteError error = storage::replaceFileAtPath(target, script);
      if (error == WriteError::None) {
        status = 0;
      } else {
        print(stderr, QStringLiteral("ayaboshi: %1 に書き出せませんでした（%2）。\n")
                          .arg(file, writeFailureText(error)));
      }
    }
    loop.quit();
  });
  keeper.look();
  // back counts from the newest game starting at 1, so back - 1 is passed to the page request
  // along with one row.
  keeper.readPage(HistoryPageAsk{HistorySort{}, back - 1, 1, 0});
  loop.exec();
  return status;
}

}  // namespace ayaboshi::ui
