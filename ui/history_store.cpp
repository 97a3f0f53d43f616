/*
 * Finds the history module at run time and returns the store that the module's exported factory
 * makes for a path. When no store can be had, it returns a NoHistory, which records nothing and
 * carries the reason as its problem(). moduleCandidates gives the places to look, in order, and
 * loadHistory walks them.
 */
#include "history_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

namespace ayaboshi::ui {

namespace {

// What the game does without its module: keeps nothing and says why.
class NoHistory final : public HistoryStore {
 public:
  NoHistory(QString path, QString problem) : path_(std::move(path)), problem_(std::move(problem)) {}
  bool open() override { return false; }
  bool isOpen() const override { return false; }
  const QString& path() const override { return path_; }
  const QString& problem() const override { return problem_; }
  const QString& movedAside() const override { return none_; }
  bool add(const HistoryRow&) override { return false; }
  QVector<HistoryRow> rows() override { return {}; }
  bool exportCsv(const QString&) override { return false; }

 private:
  QString path_;
  QString problem_;
  // This is kept as an empty member because movedAside() returns a reference, which needs an
  // object that outlives the call.
  QString none_;
};

QStringList moduleCandidates() {
  const QString named = qEnvironmentVariable("AYABOSHI_HISTORY_MODULE");
  // A named module replaces both usual places, and no other place is tried when the named file is
  // missing.
  if (!named.isEmpty()) return {named};
  const QDir program(QCoreApplication::applicationDirPath());
  const QString file = QStringLiteral(AYABOSHI_HISTORY_MODULE_FILE);
  // cleanPath folds away any . or .. segments that the module folder name adds to the program's
  // folder.
  return {QDir::cleanPath(program.filePath(QStringLiteral(AYABOSHI_HISTORY_MODULE_DIR "/") + file)),
          program.filePath(file)};
}

}  // namespace

QString HistoryStore::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/history.sqlite");
}

std::unique_ptr<HistoryStore> loadHistory(const QString& path) {
  const QStringList candidates = moduleCandidates();
  QString why;
  for (const QString& candidate : candidates) {
    // Only a missing file moves on to the next candidate. The first candidate that exists decides,
    // and each failure below stops the search.
    if (!QFileInfo::exists(candidate)) continue;
    // Never unloaded: the store's code stays as long as the program.
    QLibrary module(candidate);
    if (!module.load()) {
      why = module.errorString();
      break;
    }
    const auto create = reinterpret_cast<HistoryFactory>(module.resolve(kHistoryFactoryName));
    if (create == nullptr) {
      // Some other library, or a module of another version of the game.
      why = QStringLiteral("%1 に %2 がありません").arg(candidate, QLatin1String(kHistoryFactoryName));
      break;
    }
    if (HistoryStore* store = create(path)) return std::unique_ptr<HistoryStore>(store);
    why = QStringLiteral("%1 が成績を作れません").arg(candidate);
    break;
  }
  // This is empty only when no candidate existed. The message then names the first one, which is
  // either the named module or the module folder's path.
  if (why.isEmpty())
    why = QStringLiteral("%1 がありません").arg(QDir::toNativeSeparators(candidates.front()));
  return std::make_unique<NoHistory>(
      path, QStringLiteral("成績の記録に使うモジュールを読み込めません（%1）。今回は成績を記録しません。")
                .arg(why));
}

}  // namespace ayaboshi::ui
