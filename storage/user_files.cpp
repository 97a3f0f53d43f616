/*
 * Finds the user's base folders from the environment, makes folders, and reads a small file or
 * picks the place to replace one, each only after checking what stands at the name. dataHome and
 * configHome take an absolute XDG variable, or else a suffix under HOME or under the account's
 * home from the password database. readUserFile checks the type by name and checks it again on the
 * opened descriptor.
 */
#include "user_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace ayaboshi::storage {

namespace {

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  // No HOME: the account's own, as a login would have set it.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

std::string baseFolder(const char* variable, const char* underHome) {
  const char* set = std::getenv(variable);
  // Only a value starting with '/' is taken; an empty or relative one falls back to the home.
  if (set != nullptr && set[0] == '/') return set;
  const std::string home = homeFolder();
  return home.empty() ? std::string() : home + underHome;
}

}  // namespace

std::string dataHome() { return baseFolder("XDG_DATA_HOME", "/.local/share"); }

std::string configHome() { return baseFolder("XDG_CONFIG_HOME", "/.config"); }

int makeFolders(const std::string& path) {
  if (path.empty()) return ENOENT;
  std::size_t end = 0;
  while (end != std::string::npos) {
    // Each pass ends the prefix at the next slash after the previous one: for "/a/b" the prefixes
    // are "/a" and then "/a/b", where npos takes the whole path.
    end = path.find('/', end + 1);
    const std::string prefix = path.substr(0, end);
    // A prefix ending in a slash, from a doubled or trailing one, has been made already.
    if (prefix.empty() || prefix.back() == '/') continue;
    if (::mkdir(prefix.c_str(), 0700) == 0) continue;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // EEXIST on a name held by something other than a folder becomes ENOTDIR, so the caller can
    // tell the two apart.
    return error == EEXIST ? ENOTDIR : error;
  }
  return 0;
}

UserFile readUserFile(const std::string& path, std::size_t limit) {
  UserFile result;
  struct stat st {};
  // stat follows links, so a link to a regular file passes; the fstat below repeats the check on
  // what was opened.
  if (::stat(path.c_str(), &st) != 0) {
    result.error = errno;
    result.status = errno == ENOENT ? UserFile::Status::Missing : UserFile::Status::Unreadable;
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.status = UserFile::Status::NotRegular;
    return result;
  }
  // Non-blocking all the same: something else may take the name between the look and the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    result.status = UserFile::Status::Unreadable;
    return result;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.status = UserFile::Status::NotRegular;
    return result;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      result.status = UserFile::Status::Unreadable;
      result.contents.clear();
      break;
    }
    if (n == 0) {
      result.status = UserFile::Status::Read;
      break;
    }
    result.contents.append(buffer, static_cast<std::size_t>(n));
    if (result.contents.size() > limit) {
      result.status = UserFile::Status::TooLarge;
      result.contents.clear();
      break;
    }
  }
  ::close(fd);
  return result;
}

std::string replaceableTarget(const std::string& path) {
  struct stat st {};
  // A missing name is replaceable as it is; any other lstat failure gives empty.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : std::string();
  if (S_ISREG(st.st_mode)) return path;
  if (!S_ISLNK(st.st_mode) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string target(real);
  std::free(real);
  return target;
}

}  // namespace ayaboshi::storage
