// What is read of the history: every figure from the games themselves, when it is asked for.
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "hand_table.h"
#include "history.h"

namespace ayaboshi {

namespace {

// A whole number as the file holds it; anything else (a real number, text, nothing) is unknown.
std::optional<qint64> wholeNumber(const QVariant& v) {
  if (v.isNull() || v.typeId() != QMetaType::LongLong) return std::nullopt;
  return v.toLongLong();
}

std::optional<int32_t> smallWholeNumber(const QVariant& v) {
  const auto n = wholeNumber(v);
  if (!n || *n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*n);
}

std::optional<double> anyNumber(const QVariant& v) {
  if (v.isNull() || (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::LongLong))
    return std::nullopt;
  return v.toDouble();
}

// The judgement in the six columns from `at`: known only when every part reads as its kind.
std::optional<GameJudgement> judgementAt(const QSqlQuery& q, int at) {
  const auto plays = smallWholeNumber(q.value(at));
  const auto bestHolds = smallWholeNumber(q.value(at + 1));
  const auto points = wholeNumber(q.value(at + 2));
  const auto bestExpectation = anyNumber(q.value(at + 3));
  const auto skill = anyNumber(q.value(at + 4));
  const auto luck = anyNumber(q.value(at + 5));
  if (!plays || !bestHolds || !points || !bestExpectation || !skill || !luck) return std::nullopt;
  return GameJudgement{*plays, *bestHolds, *points, *bestExpectation, *skill, *luck};
}

// A game, its columns in kGameColumns' order.
HistoryRow rowAt(const QSqlQuery& q) {
  HistoryRow row;
  row.id = q.value(0).toLongLong();
  row.key = q.value(1).toString();
  if (!q.value(2).isNull())
    row.endedAt = QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs).toUTC();
  const QString kind = q.value(3).toString();
  row.recordKind = kind.size() == 1 ? kind.at(0).toLatin1() : '?';
  row.recordValue = wholeNumber(q.value(4));
  if (const auto written = wholeNumber(q.value(5)); written == 0 || written == 1)
    row.recordWritten = written == 1;
  row.score = wholeNumber(q.value(6));
  row.finalBonus = wholeNumber(q.value(7));
  row.plays = wholeNumber(q.value(8));
  row.bonusPlays = wholeNumber(q.value(9));
  if (const auto rank = wholeNumber(q.value(10)); rank && *rank > 0 && *rank <= rankNumber(HandRank::NoHand))
    row.bestHand = static_cast<HandRank>(*rank);
  row.judged = judgementAt(q, 11);
  if (const auto practice = wholeNumber(q.value(17)); practice == 0 || practice == 1)
    row.practice = practice == 1;
  return row;
}

// The games a read looks at: every one, or those played without 練習 (the games kept before
// it was there count as played without).
QString gamesWhere(bool withoutPractice) {
  return withoutPractice ? QStringLiteral("games WHERE practice IS NOT 1") : QStringLiteral("games");
}

// Runs a query that only reads; false when it failed, also half way through its rows (a page
// found damaged), which is then a failed read, not fewer games.
bool select(QSqlQuery& q, const QString& sql, const QVariantList& values = {}) {
  q.setForwardOnly(true);
  if (!q.prepare(sql)) return false;
  for (const QVariant& v : values) q.addBindValue(v);
  return q.exec();
}

// Every game in the order they ended, `take` given each as it is read. What a figure needs
// leaves out the games' keys and times: reading a time takes longer than all the rest.
enum class Parts { Whole, ForFigures };
template <typename Take>
bool eachGame(QSqlQuery& q, Parts parts, Take take, bool withoutPractice = false) {
  const QString columns = parts == Parts::Whole ? QString::fromLatin1(kGameColumns)
                                                : QString::fromLatin1(kGameColumns)
                                                      .replace(QStringLiteral("id, game_key, ended_at,"),
                                                               QStringLiteral("id, NULL, NULL,"));
  if (!select(q, QStringLiteral("SELECT %1 FROM %2 ORDER BY ended_at, id")
                     .arg(columns, gamesWhere(withoutPractice))))
    return false;
  while (q.next()) take(rowAt(q));
  const bool ok = !q.lastError().isValid();
  q.finish();
  return ok;
}

// What the games are ordered by, as SQL that gives them exactly the order of HistoryRow's own
// values as rowAt() reads them: by the value, the games whose value is not known last
// whichever the way, then by id.
QString orderBy(const HistorySort& sort) {
  const auto whole = [](const char* column) {
    return QStringLiteral("typeof(%1) = 'integer'").arg(QLatin1String(column));
  };
  const auto small = [&](const char* column) {
    return QStringLiteral("%1 AND %2 BETWEEN %3 AND %4")
        .arg(whole(column), QLatin1String(column))
        .arg(std::numeric_limits<int32_t>::min())
        .arg(std::numeric_limits<int32_t>::max());
  };
  const auto number = [](const char* column) {
    return QStringLiteral("typeof(%1) IN ('integer', 'real')").arg(QLatin1String(column));
  };
  // judgementAt's six columns, each of its kind.
  const QStringList judged{small("judged_plays"),      small("best_holds"), whole("judged_points"),
                           number("best_expectation"), number("skill"),     number("luck")};
  QStringList known;
  QStringList by;
  switch (sort.by) {
    case HistoryOrder::Ended: by = QStringList{QStringLiteral("ended_at")}; break;
    case HistoryOrder::Record:
      known = QStringList{whole("record_value")};
      by = QStringList{QStringLiteral("record_kind"), QStringLiteral("record_value")};
      break;
    case HistoryOrder::Score:
      known = QStringList{whole("score")};
      by = QStringList{QStringLiteral("score")};
      break;
    case HistoryOrder::FinalBonus:
      known = QStringList{whole("final_bonus")};
      by = QStringList{QStringLiteral("final_bonus")};
      break;
    case HistoryOrder::Total:
      known = QStringList{whole("score"), whole("final_bonus")};
      // gameTotal: SQLite turns a sum past 64 bits into a real number, which the ends hold too.
      by = QStringList{QStringLiteral("max(%1, min(%2, score + final_bonus))")
                           .arg(std::numeric_limits<int32_t>::min())
                           .arg(std::numeric_limits<int32_t>::max())};
      break;
    case HistoryOrder::Plays:
      known = QStringList{whole("plays"), whole("bonus_plays")};
      by = QStringList{QStringLiteral("plays"), QStringLiteral("bonus_plays")};
      break;
    case HistoryOrder::Skill:
      known = judged;
      by = QStringList{QStringLiteral("skill")};
      break;
    case HistoryOrder::Luck:
      known = judged;
      by = QStringList{QStringLiteral("luck")};
      break;
    case HistoryOrder::Accuracy:
      known = judged;
      // GameJudgement::accuracy(), in the same double arithmetic.
      by = QStringList{QStringLiteral(
          "CASE judged_plays WHEN 0 THEN 1.0 ELSE CAST(best_holds AS REAL) / judged_plays END")};
      break;
    case HistoryOrder::BestHand:
      known = QStringList{QStringLiteral("%1 AND best_hand BETWEEN 1 AND %2")
                              .arg(whole("best_hand"))
                              .arg(rankNumber(HandRank::NoHand))};
      by = QStringList{QStringLiteral("-best_hand")};  // the better hand has the lower number
      break;
  }
  const QString way = sort.descending ? QStringLiteral(" DESC") : QString();
  QStringList terms;
  // An unknown value is none at all: such games come after the rest, by id alone, whatever
  // their columns hold.
  for (const QString& b : by) {
    terms << (known.isEmpty() ? b + way
                              : QStringLiteral("CASE WHEN %1 THEN %2 END%3 NULLS LAST")
                                    .arg(known.join(QStringLiteral(" AND ")), b, way));
  }
  terms << QStringLiteral("id") + way;
  return terms.join(QStringLiteral(", "));
}

bool newestInto(QSqlQuery& q, int count, QVector<HistoryRow>& rows, bool withoutPractice) {
  if (!select(q,
              QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT ?")
                  .arg(QLatin1String(kGameColumns), gamesWhere(withoutPractice), orderBy(HistorySort{})),
              {count}))
    return false;
  while (q.next()) rows.push_back(rowAt(q));
  if (q.lastError().isValid()) return false;
  q.finish();
  return true;
}

// The games of these ids, in this order.
bool gamesInto(QSqlQuery& q, const std::vector<qint64>& ids, QVector<HistoryRow>& rows) {
  if (ids.empty()) return true;
  QStringList list;
  for (const qint64 id : ids) list << QString::number(id);
  if (!select(q, QStringLiteral("SELECT %1 FROM games WHERE id IN (%2)")
                     .arg(QLatin1String(kGameColumns), list.join(QLatin1Char(',')))))
    return false;
  QHash<qint64, HistoryRow> byId;
  while (q.next()) {
    HistoryRow row = rowAt(q);
    byId.insert(row.id, row);
  }
  if (q.lastError().isValid()) return false;
  q.finish();
  for (const qint64 id : ids) {
    const auto row = byId.constFind(id);
    if (row == byId.cend()) return false;
    rows.push_back(*row);
  }
  return true;
}

// The figures of every game read in the order they ended.
bool figuresInto(QSqlQuery& q, int columns, HistoryFigures& f, bool withoutPractice) {
  // The count first, of the same moment: each game's column comes from its place among them.
  if (!select(q, QStringLiteral("SELECT COUNT(*) FROM %1").arg(gamesWhere(withoutPractice))) || !q.next())
    return false;
  const qint64 n = q.value(0).toLongLong();
  q.finish();
  // Each game's place in the order they ended, scaled to the columns: every column holds a
  // game, and a column of many games is their lowest and highest.
  const qint64 w = std::min<qint64>(columns, n);
  f.columns = QVector<HistoryColumn>(static_cast<qsizetype>(w));
  std::vector<qint64> totals;
  // The best games: the highest totals, of two equal the one that came first.
  struct Ranked {
    qint64 total;
    qint64 place;
    qint64 id;
  };
  std::vector<Ranked> ranked;
  qint64 place = 0;
  if (!eachGame(
          q, Parts::ForFigures,
          [&](const HistoryRow& row) {
            ++(row.recordKind == 'A' ? f.aRecords : f.bRecords);
            if (const auto total = row.total()) {
              totals.push_back(*total);
              ranked.push_back({*total, place, row.id});
            }
            if (place < n && w > 0) f.columns[static_cast<qsizetype>(place * w / n)].add(row);
            ++place;
          },
          withoutPractice))
    return false;
  if (place != n) return false;
  f.games = static_cast<int>(n);
  f.known = static_cast<int>(totals.size());
  for (const qint64 t : totals) f.sum += t;
  const auto better = [](const Ranked& a, const Ranked& b) {
    return a.total != b.total ? a.total > b.total : a.place < b.place;
  };
  const auto top = ranked.begin() + std::min<std::ptrdiff_t>(kBestGames, std::ssize(ranked));
  std::partial_sort(ranked.begin(), top, ranked.end(), better);
  std::vector<qint64> bestIds;
  for (auto r = ranked.begin(); r != top; ++r) bestIds.push_back(r->id);
  if (!gamesInto(q, bestIds, f.bestGames)) return false;
  if (totals.empty()) return true;
  const auto [lowest, best] = std::minmax_element(totals.begin(), totals.end());
  f.lowest = *lowest;
  f.best = *best;
  for (const qint64 t : totals) ++f.bands.at(static_cast<std::size_t>(bandOf(t, f.bandLow(), f.bandWidth())));
  // The middle one, or the mean of the two middle ones.
  const auto middle = totals.begin() + static_cast<std::ptrdiff_t>(totals.size() / 2);
  std::nth_element(totals.begin(), middle, totals.end());
  f.median = static_cast<double>(*middle);
  if (totals.size() % 2 == 0)
    f.median = (f.median + static_cast<double>(*std::max_element(totals.begin(), middle))) / 2;
  return true;
}

}  // namespace

void HistoryColumn::add(const HistoryRow& game) {
  if (const auto total = game.total()) {
    lowest = known == 0 ? *total : std::min(lowest, *total);
    highest = known == 0 ? *total : std::max(highest, *total);
    ++known;
  }
  if (const auto& j = game.judged) {
    luckLowest = judged == 0 ? j->luck : std::min(luckLowest, j->luck);
    luckHighest = judged == 0 ? j->luck : std::max(luckHighest, j->luck);
    ++judged;
    plays += j->plays;
    bestHolds += j->bestHolds;
  }
}

int bandOf(qint64 total, qint64 low, double width) {
  int band = 0;
  while (band < 9 && static_cast<double>(total) >= static_cast<double>(low) + (band + 1) * width) ++band;
  return band;
}

HistoryRow HistoryRow::of(const GameSummary& game, const QDateTime& endedAt) {
  HistoryRow row;
  row.endedAt = endedAt;
  row.recordKind = game.record.kind;
  row.recordValue = game.record.value;
  row.score = game.score;
  row.finalBonus = game.finalBonus;
  row.plays = game.plays;
  row.bonusPlays = game.bonusPlays;
  row.bestHand = game.bestHand;
  return row;
}

template <typename Work>
auto History::withFile(Work work) -> decltype(work()) {
  busy_ = false;
  if (!open()) return std::nullopt;
  if (auto result = work()) return result;
  // Damage found only now: what is asked comes from a fresh file, the damaged one aside.
  if (damaged_ && startAfresh()) return work();
  return std::nullopt;
}

template <typename T, typename Read>
std::optional<T> History::inOneRead(Read read) {
  return withFile([&]() -> std::optional<T> {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // One read transaction: every figure is of the same games, whatever lands meanwhile.
    T out{};
    const bool ok = q.exec(QStringLiteral("BEGIN")) && read(q, out);
    const QSqlError error = q.lastError();
    q.finish();
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    if (!ok) {
      failed(QStringLiteral("%1 を読めません").arg(path()), error);
      return std::nullopt;
    }
    return out;
  });
}

std::optional<QVector<HistoryRow>> History::read() {
  return inOneRead<QVector<HistoryRow>>([](QSqlQuery& q, QVector<HistoryRow>& out) {
    return eachGame(q, Parts::Whole, [&](HistoryRow&& row) { out.push_back(std::move(row)); });
  });
}

std::optional<HistoryOverview> History::overview(int columns, int newest, bool withoutPractice) {
  return inOneRead<HistoryOverview>([&](QSqlQuery& q, HistoryOverview& o) {
    return figuresInto(q, columns, o.figures, withoutPractice) &&
           newestInto(q, newest, o.newest, withoutPractice);
  });
}

bool History::holdOrder(QSqlQuery& q, const HistorySort& sort) {
  // The state of the file this read sees (it starts the read): the order held is of it, or is
  // read again.
  if (!select(q, QStringLiteral("PRAGMA data_version")) || !q.next()) return false;
  const qint64 version = q.value(0).toLongLong();
  q.finish();
  if (order_ && order_->sort == sort && order_->version == version) return true;
  order_.reset();
  HeldOrder held{sort, version, {}};
  if (!select(q, QStringLiteral("SELECT id FROM %1 ORDER BY %2")
                     .arg(gamesWhere(sort.withoutPractice), orderBy(sort))))
    return false;
  while (q.next()) held.ids.push_back(q.value(0).toLongLong());
  if (q.lastError().isValid()) return false;
  q.finish();
  order_ = std::move(held);
  return true;
}

std::optional<HistoryPage> History::page(const HistorySort& sort, int first, int count) {
  return inOneRead<HistoryPage>([&](QSqlQuery& q, HistoryPage& page) {
    if (!holdOrder(q, sort)) return false;
    const std::vector<qint64>& ids = order_->ids;
    page.games = static_cast<int>(ids.size());
    const auto from = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(first, 0)), 0, ids.size());
    const auto to = std::min(ids.size(), from + static_cast<std::size_t>(std::max(count, 0)));
    return gamesInto(q,
                     std::vector<qint64>(ids.begin() + static_cast<std::ptrdiff_t>(from),
                                         ids.begin() + static_cast<std::ptrdiff_t>(to)),
                     page.rows);
  });
}

std::optional<HistoryPlace> History::place(qint64 total) {
  return inOneRead<HistoryPlace>([&](QSqlQuery& q, HistoryPlace& p) {
    p.place = 1;
    return eachGame(q, Parts::ForFigures, [&](const HistoryRow& row) {
      const auto t = row.total();
      if (!t) return;
      ++p.games;
      if (*t > total) ++p.place;
      if (*t == total) ++p.equal;
    });
  });
}

std::optional<KeptReplay> History::replay(qint64 id) {
  return inOneRead<KeptReplay>([&](QSqlQuery& q, KeptReplay& out) {
    out.id = id;
    out.problem = ReplayProblem::None;
    if (!select(q, QStringLiteral("SELECT session, seq FROM replays WHERE game = ?"), {id})) return false;
    if (!q.next()) {
      q.finish();
      out.problem = ReplayProblem::NoReplay;
      return !q.lastError().isValid();
    }
    const qint64 session = q.value(0).toLongLong();
    const qint64 seq = q.value(1).toLongLong();
    q.finish();
    // The game plays again only after every game before it in its session: they must all be
    // here, each once, in their order.
    if (!select(q,
                QStringLiteral("SELECT seq, data FROM replays WHERE session = ? AND seq <= ? ORDER BY seq"),
                {session, seq}))
      return false;
    qint64 expected = 0;
    std::vector<std::string> kept;
    while (q.next()) {
      if (q.value(0).toLongLong() != expected++) out.problem = ReplayProblem::EarlierGameMissing;
      const QByteArray data = q.value(1).toByteArray();
      kept.emplace_back(data.constData(), static_cast<std::size_t>(data.size()));
    }
    if (q.lastError().isValid()) return false;
    q.finish();
    if (expected != seq + 1) out.problem = ReplayProblem::EarlierGameMissing;
    if (out.problem != ReplayProblem::None) return true;
    for (const std::string& bytes : kept) {
      RecordingError error = RecordingError::None;
      auto recording = decodeRecording(bytes, &error);
      if (!recording) {
        out.problem =
            error == RecordingError::NewerFormat ? ReplayProblem::NewerFormat : ReplayProblem::Damaged;
        out.games.clear();
        return true;
      }
      out.games.push_back(std::move(*recording));
    }
    return true;
  });
}

std::optional<std::vector<KeptReplay>> History::recentReplays(int count) {
  const auto ids = inOneRead<std::vector<qint64>>([&](QSqlQuery& q, std::vector<qint64>& out) {
    if (!select(q, QStringLiteral("SELECT game FROM replays ORDER BY game DESC LIMIT ?"), {count}))
      return false;
    while (q.next()) out.push_back(q.value(0).toLongLong());
    return !q.lastError().isValid();
  });
  if (!ids) return std::nullopt;
  std::vector<KeptReplay> out;
  for (auto id = ids->rbegin(); id != ids->rend(); ++id) {
    auto one = replay(*id);
    if (!one) return std::nullopt;
    out.push_back(std::move(*one));
  }
  return out;
}

}  // namespace ayaboshi
