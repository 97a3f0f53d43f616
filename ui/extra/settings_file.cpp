#include "settings_file.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <QtGlobal>
#include <cstring>

#include "folder.h"
#include "user_files.h"

namespace ayaboshi::ui {

namespace {

constexpr std::size_t kSettingsLimit = 64 * 1024;

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

QString lineKey(const QString& line) { return line.section(QLatin1Char('='), 0, 0).trimmed(); }

}  // namespace

std::string SettingsFile::defaultPath() {
  const std::string config = storage::configHome();
  return config.empty() ? std::string() : config + "/ayaboshi/ayaboshi.conf";
}

void SettingsFile::warn(const QString& why) const {
  // Once per file and reason: the setting is asked for at every play.
  static QSet<QString> told;
  const QString text =
      QStringLiteral("設定ファイル %1 %2").arg(QFile::decodeName(QByteArray::fromStdString(path_)), why);
  if (told.contains(text)) return;
  told.insert(text);
  qWarning("%s", qUtf8Printable(text));
}

std::optional<std::string> SettingsFile::text() const {
  if (path_.empty()) return std::nullopt;
  const storage::UserFile file = storage::readUserFile(path_, kSettingsLimit);
  switch (file.status) {
    case storage::UserFile::Status::Read: return file.contents;
    case storage::UserFile::Status::Missing: return std::string();
    case storage::UserFile::Status::NotRegular:
      warn(QStringLiteral("は通常のファイルではないため、読みも書きもしません。"));
      break;
    case storage::UserFile::Status::TooLarge:
      warn(QStringLiteral("が大きすぎるため、読みも書きもしません。"));
      break;
    case storage::UserFile::Status::Unreadable:
      warn(QStringLiteral("を読めません（%1）。").arg(QString::fromLocal8Bit(std::strerror(file.error))));
      break;
  }
  return std::nullopt;
}

std::optional<bool> SettingsFile::boolValue(const QString& group, const QString& key) const {
  const auto contents = text();
  if (!contents) return std::nullopt;
  QString current;
  const QStringList lines =
      QString::fromUtf8(contents->data(), static_cast<qsizetype>(contents->size())).split(QLatin1Char('\n'));
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      current = line.mid(1, line.size() - 2);
    } else if (current == group && line.contains(QLatin1Char('=')) && lineKey(line) == key) {
      const QString value = line.section(QLatin1Char('='), 1).trimmed().toLower();
      return value == QLatin1String("true") || value == QLatin1String("1");
    }
  }
  return std::nullopt;
}

bool SettingsFile::setBoolValue(const QString& group, const QString& key, bool value) const {
  const auto contents = text();
  if (!contents) return false;
  const std::string target = storage::replaceableTarget(path_);
  if (target.empty()) {
    warn(QStringLiteral("は通常のファイルではないため、書き換えません。"));
    return false;
  }
  // Every other line stays as it was: only this key's line changes or comes.
  QStringList lines =
      QString::fromUtf8(contents->data(), static_cast<qsizetype>(contents->size())).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  const QString entry = key + QLatin1Char('=') + (value ? QStringLiteral("true") : QStringLiteral("false"));
  QString current;
  qsizetype groupEnd = -1;
  bool done = false;
  for (qsizetype i = 0; i < lines.size() && !done; ++i) {
    const QString line = lines[i].trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      current = line.mid(1, line.size() - 2);
    } else if (current == group) {
      if (line.contains(QLatin1Char('=')) && lineKey(line) == key) {
        lines[i] = entry;
        done = true;
      } else if (!line.isEmpty()) {
        groupEnd = i;
      }
    }
    if (current == group && groupEnd < 0) groupEnd = i;
  }
  if (!done) {
    if (groupEnd >= 0) {
      lines.insert(groupEnd + 1, entry);
    } else {
      if (!lines.isEmpty()) lines << QString();
      lines << QLatin1Char('[') + group + QLatin1Char(']') << entry;
    }
  }
  const QByteArray out = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  const std::string folder = folderOf(target);
  if (storage::makeFolders(folder) != 0) return false;
  const std::string name = target.substr(target.rfind('/') + 1);
  return storage::replaceFileAtomically(
             storage::Folder::open(folder), name,
             std::string_view(out.constData(), static_cast<std::size_t>(out.size()))) == WriteError::None;
}

}  // namespace ayaboshi::ui
