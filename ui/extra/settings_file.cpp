#include "settings_file.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QtGlobal>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "folder.h"
#include "user_files.h"

namespace ayaboshi::ui {

namespace {

constexpr std::size_t kSettingsLimit = 64 * 1024;
// Blanks around names and values, the line's own '\r' and '\n' among them.
constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// The file's lines, each with its own '\n' or "\r\n" (the last one without, when the file
// ends without a newline): joined again they are the file, byte for byte, whatever the bytes.
std::vector<std::string> splitLines(const std::string& contents) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < contents.size()) {
    const std::size_t newline = contents.find('\n', from);
    const std::size_t end = newline == std::string::npos ? contents.size() : newline + 1;
    lines.push_back(contents.substr(from, end - from));
    from = end;
  }
  return lines;
}

// "\r\n", "\n", or nothing for a last line without a newline.
std::string_view endingOf(const std::string& line) {
  if (line.empty() || line.back() != '\n') return {};
  return line.size() >= 2 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
}

// The ending of the file's first line: the lines it gets end as its own do.
std::string_view fileEndingOf(const std::vector<std::string>& lines) {
  const std::string_view first = lines.empty() ? std::string_view() : endingOf(lines.front());
  return first.empty() ? "\n" : first;
}

// Ends the file's last line, which had no newline; a lone '\r' there is the start of a CRLF.
void endLine(std::string& line, std::string_view ending) {
  line += !line.empty() && line.back() == '\r' ? std::string_view("\n") : ending;
}

std::string utf8(const QString& text) { return text.toStdString(); }

// Where key stands in group's section, or where a new one would go: after the section's last
// line that is not blank. A group named twice is one group, as QSettings reads it.
struct Place {
  std::size_t entry = std::string::npos;
  std::size_t groupEnd = std::string::npos;
};

Place placeOf(const std::vector<std::string>& lines, std::string_view group, std::string_view key) {
  Place place;
  bool inGroup = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = trimmed(lines[i]);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      inGroup = line.substr(1, line.size() - 2) == group;
      if (inGroup) place.groupEnd = i;
      continue;
    }
    if (!inGroup || line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos && trimmed(line.substr(0, equals)) == key) {
      place.entry = i;
      return place;
    }
    place.groupEnd = i;
  }
  return place;
}

// The value of an entry line, as positions in it: from after the blanks that follow '=' up to
// the blanks and line ending after it.
std::pair<std::size_t, std::size_t> valueSpan(const std::string& line) {
  const std::size_t equals = line.find('=');
  const std::size_t end = line.find_last_not_of(kBlanks) + 1;  // '=' itself at the least
  const std::size_t begin = line.find_first_not_of(kBlanks, equals + 1);
  return begin == std::string::npos ? std::pair{end, end} : std::pair{begin, end};
}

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

std::optional<std::string> SettingsFile::value(const QString& group, const QString& key) const {
  const auto contents = text();
  if (!contents) return std::nullopt;
  const std::vector<std::string> lines = splitLines(*contents);
  const Place place = placeOf(lines, utf8(group), utf8(key));
  if (place.entry == std::string::npos) return std::nullopt;
  const std::string& line = lines[place.entry];
  const auto [begin, end] = valueSpan(line);
  return line.substr(begin, end - begin);
}

std::optional<bool> SettingsFile::boolValue(const QString& group, const QString& key) const {
  auto word = value(group, key);
  if (!word) return std::nullopt;
  for (char& c : *word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return *word == "true" || *word == "1";
}

std::optional<int> SettingsFile::intValue(const QString& group, const QString& key) const {
  const auto word = value(group, key);
  if (!word) return std::nullopt;
  int number = 0;
  const char* end = word->data() + word->size();
  const auto [stop, error] = std::from_chars(word->data(), end, number);
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

bool SettingsFile::setBoolValue(const QString& group, const QString& key, bool value) const {
  return setValue(group, key, value ? "true" : "false");
}

bool SettingsFile::setIntValue(const QString& group, const QString& key, int value) const {
  return setValue(group, key, std::to_string(value));
}

bool SettingsFile::setValue(const QString& group, const QString& key, std::string_view word) const {
  const auto contents = text();
  if (!contents) return false;
  const std::string target = storage::replaceableTarget(path_);
  if (target.empty()) {
    warn(QStringLiteral("は通常のファイルではないため、書き換えません。"));
    return false;
  }
  // Only this key's value changes, or its one line comes: every other byte stays as the player
  // or another version left it, bytes that are not UTF-8 and the line endings among them.
  std::vector<std::string> lines = splitLines(*contents);
  const std::string entry = utf8(key) + '=' + std::string(word);
  const std::string_view ending = fileEndingOf(lines);
  const Place place = placeOf(lines, utf8(group), utf8(key));
  if (place.entry != std::string::npos) {
    std::string& line = lines[place.entry];
    const auto [begin, end] = valueSpan(line);
    line.replace(begin, end - begin, word);
  } else if (place.groupEnd != std::string::npos) {
    std::string& last = lines[place.groupEnd];
    const std::string_view lastEnding = endingOf(last);
    if (lastEnding.empty()) {
      // After the file's last line, which had no newline: the new line is the one without.
      endLine(last, ending);
      lines.push_back(entry);
    } else {
      // The new line ends as its neighbour does.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.groupEnd) + 1,
                   entry + std::string(lastEnding));
    }
  } else {
    const bool unended = !lines.empty() && endingOf(lines.back()).empty();
    if (unended) endLine(lines.back(), ending);
    // A blank line between the groups, unless one is there already.
    if (!lines.empty() && !trimmed(lines.back()).empty()) lines.emplace_back(ending);
    lines.push_back('[' + utf8(group) + ']' + std::string(ending));
    lines.push_back(unended ? entry : entry + std::string(ending));
  }
  std::string out;
  for (const std::string& line : lines) out += line;
  const std::string folder = folderOf(target);
  if (storage::makeFolders(folder) != 0) return false;
  const std::string name = target.substr(target.rfind('/') + 1);
  return storage::replaceFileAtomically(storage::Folder::open(folder), name, out) == WriteError::None;
}

}  // namespace ayaboshi::ui
