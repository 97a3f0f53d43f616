// The player's settings: the INI file QSettings would keep, $XDG_CONFIG_HOME/ayaboshi/ayaboshi.conf
// (or ~/.config/…), reached by the bytes of its name. It is read and replaced only while it is
// a regular file (a symbolic link to one is followed, and stays); anything else at its name is
// left alone, with a warning once, and the settings live only as long as the game. A setting
// written changes its own value or adds its own line and nothing else: the file is the
// player's, and other versions may have left lines, comments, line endings and bytes that are
// not UTF-8 in it.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace ayaboshi::ui {

class SettingsFile {
 public:
  static std::string defaultPath();
  explicit SettingsFile(std::string path = defaultPath()) : path_(std::move(path)) {}

  std::optional<bool> boolValue(const QString& group, const QString& key) const;
  // A whole decimal number, or nothing when the value is anything else.
  std::optional<int> intValue(const QString& group, const QString& key) const;
  // False when the file was left as it was (something other than a file at its name, or a
  // write that failed).
  bool setBoolValue(const QString& group, const QString& key, bool value) const;
  bool setIntValue(const QString& group, const QString& key, int value) const;

 private:
  // The value's bytes as written, between the blanks around it.
  std::optional<std::string> value(const QString& group, const QString& key) const;
  bool setValue(const QString& group, const QString& key, std::string_view word) const;
  // The file's bytes, or nothing when it must not be used.
  std::optional<std::string> text() const;
  void warn(const QString& why) const;

  std::string path_;
};

}  // namespace ayaboshi::ui
