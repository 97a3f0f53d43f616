/*
 * Keeps each game on its way into the history as one line of compact JSON in a file of its own,
 * and reads such files back. coming() only builds the game and its name; keep() writes the file
 * atomically and keeps it locked through the shared HeldFile; landed() removes it once the game is
 * in the history. orphans() is the other side: it takes the files whose lock is free, turns each
 * back into a game with entryOf(), and settles from the results file whether the record reached
 * it. entryText() and entryOf() must agree field by field, since one writes exactly what the other
 * reads.
 */
#include "pending.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <cstdio>
#include <string>

#include "texts.h"
#include "user_files.h"

namespace ayaboshi {

namespace {

// A game's file holds its recording, a few bytes a click: far more than any game's clicks.
constexpr std::size_t kEntryLimit = 16 * 1024 * 1024;
// Only a results file read whole within this many bytes (status Read) can settle a record in
// settleRecord().
constexpr std::size_t kResultsFileLimit = 4096;

// Numbers as text: a JSON number would not keep every 64-bit value.
QJsonValue text(const std::optional<qint64>& n) { return n ? QJsonValue(QString::number(*n)) : QJsonValue(); }

// Reads a number written by text(): "42" gives 42, while a missing field, a JSON number or text
// that is no whole number gives nothing, because toString() of a non-string is empty.
std::optional<qint64> numberIn(const QJsonObject& o, const QString& name) {
  bool ok = false;
  const qint64 n = o.value(name).toString().toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Byte strings go in as Latin-1 text, one character a byte, and entryOf() turns them back with
// toLatin1(). The results file's path is also percent-encoded, all but '/', so any file system
// bytes survive the JSON.
QByteArray entryText(const PendingGame& game) {
  const HistoryRow& row = game.row;
  QJsonObject o;
  o[QStringLiteral("key")] = row.key;
  o[QStringLiteral("ended_at")] = row.endedAt.toUTC().toString(Qt::ISODateWithMs);
  o[QStringLiteral("record_kind")] = QString(QChar::fromLatin1(row.recordKind));
  o[QStringLiteral("record_value")] = text(row.recordValue);
  o[QStringLiteral("record_text")] = QString::fromLatin1(game.recordText);
  o[QStringLiteral("results_file")] = QString::fromLatin1(game.resultsFile.toPercentEncoding("/"));
  // Null while the write's outcome is unknown; entryOf() then leaves recordWritten empty and
  // settleRecord() may decide it.
  o[QStringLiteral("record_written")] = row.recordWritten ? QJsonValue(*row.recordWritten) : QJsonValue();
  o[QStringLiteral("score")] = text(row.score);
  o[QStringLiteral("final_bonus")] = text(row.finalBonus);
  o[QStringLiteral("plays")] = text(row.plays);
  o[QStringLiteral("bonus_plays")] = text(row.bonusPlays);
  o[QStringLiteral("best_hand")] = row.bestHand ? QJsonValue(rankNumber(*row.bestHand)) : QJsonValue();
  // The judgement's points go as text, like every 64-bit figure; the others fit a JSON number.
  if (const auto& j = row.judged) {
    o[QStringLiteral("judged")] = QJsonObject{{QStringLiteral("plays"), j->plays},
                                              {QStringLiteral("best_holds"), j->bestHolds},
                                              {QStringLiteral("points"), QString::number(j->points)},
                                              {QStringLiteral("best_expectation"), j->bestExpectation},
                                              {QStringLiteral("skill"), j->skill},
                                              {QStringLiteral("luck"), j->luck}};
  }
  if (row.practice) o[QStringLiteral("practice")] = *row.practice;
  // The recording's bytes go as base64; its session is text for the same 64-bit reason.
  if (const auto& kept = game.recording) {
    const std::string bytes = encodeRecording(kept->recording);
    o[QStringLiteral("recording")] = QJsonObject{
        {QStringLiteral("session"), QString::number(kept->session)},
        {QStringLiteral("index"), kept->index},
        {QStringLiteral("data"),
         QString::fromLatin1(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64())}};
  }
  // The trailing newline ends the one line; QJsonDocument::fromJson accepts it when reading back.
  return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// The recording in a game's file; none when the file has none (one written before games were
// recorded) or it does not read: the game lands all the same, as a game kept without one.
std::optional<SessionGame> recordingIn(const QJsonObject& o) {
  // Any flaw here (a session that is not numeric text, a negative or missing index, bad base64, a
  // recording that does not decode) gives no recording rather than failing the whole game.
  const QJsonValue value = o.value(QStringLiteral("recording"));
  if (!value.isObject()) return std::nullopt;
  const QJsonObject r = value.toObject();
  bool ok = false;
  const quint64 session = r.value(QStringLiteral("session")).toString().toULongLong(&ok);
  const QJsonValue index = r.value(QStringLiteral("index"));
  const auto data = QByteArray::fromBase64Encoding(r.value(QStringLiteral("data")).toString().toLatin1(),
                                                   QByteArray::AbortOnBase64DecodingErrors);
  if (!ok || !index.isDouble() || index.toInt(-1) < 0 || !data) return std::nullopt;
  auto recording = decodeRecording(
      std::string_view(data.decoded.constData(), static_cast<std::size_t>(data.decoded.size())));
  if (!recording) return std::nullopt;
  return SessionGame{session, index.toInt(), std::move(*recording)};
}

// Only the key, a valid end time, a kind of A or B and a record value are required; without any of
// them the file is no game and orphans() moves it aside. Every other field is kept only when it
// reads.
std::optional<PendingGame> entryOf(const QByteArray& bytes) {
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  PendingGame game;
  HistoryRow& row = game.row;
  row.key = o.value(QStringLiteral("key")).toString();
  row.endedAt = QDateTime::fromString(o.value(QStringLiteral("ended_at")).toString(), Qt::ISODateWithMs);
  const QString kind = o.value(QStringLiteral("record_kind")).toString();
  row.recordValue = numberIn(o, QStringLiteral("record_value"));
  if (row.key.isEmpty() || !row.endedAt.isValid() ||
      (kind != QLatin1String("A") && kind != QLatin1String("B")) || !row.recordValue) {
    return std::nullopt;
  }
  // Stored as UTC whatever offset the text carried, matching coming().
  row.endedAt = row.endedAt.toUTC();
  row.recordKind = kind.at(0).toLatin1();
  game.recordText = o.value(QStringLiteral("record_text")).toString().toLatin1();
  game.resultsFile =
      QByteArray::fromPercentEncoding(o.value(QStringLiteral("results_file")).toString().toLatin1());
  const QJsonValue written = o.value(QStringLiteral("record_written"));
  if (written.isBool()) row.recordWritten = written.toBool();
  row.score = numberIn(o, QStringLiteral("score"));
  row.finalBonus = numberIn(o, QStringLiteral("final_bonus"));
  row.plays = numberIn(o, QStringLiteral("plays"));
  row.bonusPlays = numberIn(o, QStringLiteral("bonus_plays"));
  // A missing field reads as 0 and so sets no hand; only 1 up to NoHand's number is a rank.
  if (const int hand = o.value(QStringLiteral("best_hand")).toInt();
      hand > 0 && hand <= rankNumber(HandRank::NoHand))
    row.bestHand = static_cast<HandRank>(hand);
  if (const QJsonValue judged = o.value(QStringLiteral("judged")); judged.isObject()) {
    const QJsonObject j = judged.toObject();
    // Within a judgement a missing part reads as zero instead of dropping the judgement.
    GameJudgement& g = row.judged.emplace();
    g.plays = j.value(QStringLiteral("plays")).toInt();
    g.bestHolds = j.value(QStringLiteral("best_holds")).toInt();
    g.points = j.value(QStringLiteral("points")).toString().toLongLong();
    g.bestExpectation = j.value(QStringLiteral("best_expectation")).toDouble();
    g.skill = j.value(QStringLiteral("skill")).toDouble();
    g.luck = j.value(QStringLiteral("luck")).toDouble();
  }
  if (const QJsonValue practice = o.value(QStringLiteral("practice")); practice.isBool())
    row.practice = practice.toBool();
  game.recording = recordingIn(o);
  return game;
}

// Whether the results file got the record, for a game whose program ended before it heard:
// the file holding this very record says so; anything else leaves it unknown (a later game
// may have replaced it, or the write never came).
void settleRecord(PendingGame& game) {
  // Nothing to settle when the outcome is already known either way, or when there is no text or
  // file to compare.
  if (game.row.recordWritten || game.recordText.isEmpty() || game.resultsFile.isEmpty()) return;
  // Only a file holding exactly this record marks it written; differing contents leave it unknown,
  // never false.
  const storage::UserFile file = storage::readUserFile(game.resultsFile.toStdString(), kResultsFileLimit);
  if (file.status == storage::UserFile::Status::Read && file.contents == game.recordText.toStdString())
    game.row.recordWritten = true;
}

}  // namespace

// Builds the game in memory only; nothing reaches disk until keep().
PendingGame PendingFolder::coming(const GameRecord& record, const QByteArray& resultsFile) {
  PendingGame game;
  game.row.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
  game.row.endedAt = QDateTime::currentDateTimeUtc();
  game.row.recordKind = record.kind;
  game.row.recordValue = record.value;
  game.recordText = QByteArray::fromStdString(record.text);
  game.resultsFile = resultsFile;
  // Named by when the game ended first, so that the names sort in the games' order.
  game.name = QByteArray::number(game.row.endedAt.toMSecsSinceEpoch()).rightJustified(15, '0') + '-' +
              game.row.key.toLatin1() + kSuffix;
  return game;
}

// The folder is opened lazily and made again when it has been removed, so a deleted pending folder
// does not stop later games from being kept.
bool PendingFolder::keep(PendingGame& game, bool durable, QString* why) {
  if (!folder_.valid() || folder_.removed()) {
    if (const int made = storage::makeFolders(path_.toStdString()); made != 0) {
      if (why != nullptr) *why = folderFailureText(made);
      return false;
    }
    folder_ = storage::Folder::open(path_.toStdString());
  }
  // Receives the lock on the written file, which the HeldFile below then owns.
  int fd = -1;
  const QByteArray text = entryText(game);
  const WriteError error = storage::replaceFileAtomically(
      folder_, game.name.toStdString(),
      std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
      {.keepLocked = &fd, .durable = durable});
  if (error != WriteError::None) {
    if (why != nullptr) *why = writeFailureText(error);
    return false;
  }
  game.held = std::make_shared<storage::HeldFile>(fd);  // and the previous version's goes
  game.kept = true;
  return true;
}

// A file another running program still holds is skipped here, so each orphan is landed by one
// program only.
std::vector<PendingGame> PendingFolder::orphans(std::vector<QByteArray>& unreadable) {
  if (!cleaned_) {
    // What a write killed half way left: once a start, before the games are looked at.
    cleaned_ = true;
    // Runs once per PendingFolder, before any file is read, so half-written leftovers are never
    // taken for games.
    storage::removeLeftTemporaries(storage::Folder::open(path_.toStdString()), kSuffix);
  }
  std::vector<PendingGame> out;
  for (const std::string& name : storage::namesEndingWith(path_.toStdString(), kSuffix)) {
    const std::string file = path_.toStdString() + '/' + name;
    // Held: its program is alive and lands it itself. Replaced meanwhile: the next look sees it.
    auto held = std::make_shared<storage::HeldFile>(storage::HeldFile::takeUnheld(file));
    if (!held->valid()) continue;
    const auto text = held->readAll(kEntryLimit);
    auto game = text ? entryOf(QByteArray::fromStdString(*text)) : std::nullopt;
    if (!game) {
      // The new name no longer ends in kSuffix, so later looks pass it by.
      std::rename(file.c_str(), (file + ".damaged").c_str());
      unreadable.push_back(QByteArray::fromStdString(file));
      continue;
    }
    game->name = QByteArray::fromStdString(name);
    // The lock taken while reading stays with the game until landed(), keeping other programs from
    // landing it too.
    game->held = std::move(held);
    game->kept = true;
    settleRecord(*game);
    out.push_back(std::move(*game));
  }
  return out;
}

void PendingFolder::landed(const PendingGame& game) const {
  // A game whose file was never written, or is not held, has nothing here to remove;
  // removeIfStillAt leaves a file that has since been replaced.
  if (game.kept && game.held) game.held->removeIfStillAt((path_ + '/' + game.name).toStdString());
}

}  // namespace ayaboshi
