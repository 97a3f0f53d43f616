/*
 * Keeps files open under an exclusive flock and looks at names by path. takeUnheld opens a name
 * without following a last link, locks it without waiting and then checks that the name still
 * leads to the locked file. readAll and removeIfStillAt then work through that descriptor, and
 * removeIfStillAt unlinks only while the name still leads there.
 */
#include "held_file.h"
#include "file_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ayaboshi::storage {

namespace {

// A failed fstat or lstat counts as a different file.
bool names(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named);
}

}  // namespace

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) ::close(fd_);
}

HeldFile HeldFile::takeUnheld(const std::string& path) {
  HeldFile file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  // The name is checked again after the lock, because a file renamed over the name between open
  // and flock would otherwise leave a different file locked.
  if (!file.valid() || ::fstat(file.fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::flock(file.fd_, LOCK_EX | LOCK_NB) != 0 || !names(file.fd_, path)) {
    return {};
  }
  return file;
}

std::optional<std::string> HeldFile::readAll(std::size_t limit) const {
  std::string text;
  char buffer[4096];
  // pread from offset 0 ignores the descriptor's position, so exactly limit bytes still come back
  // whole.
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
    if (text.size() > limit) return std::nullopt;
  }
}

bool HeldFile::removeIfStillAt(const std::string& path) const {
  return valid() && names(fd_, path) && ::unlink(path.c_str()) == 0;
}

std::vector<std::string> namesEndingWith(const std::string& folder, std::string_view suffix) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return out;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    // Dot names, . and .. among them, are skipped, and a name that is the suffix alone is too
    // short to count.
    if (name.size() > suffix.size() && name[0] != '.' && name.substr(name.size() - suffix.size()) == suffix)
      out.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end());
  return out;
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool mayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

}  // namespace ayaboshi::storage
