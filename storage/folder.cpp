#include "folder.h"
#include "file_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace ayaboshi::storage {

namespace {

constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
constexpr int kNameAttempts = 100;
constexpr int kLeftTemporarySeconds = 5;

WriteError fromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return WriteError::PermissionDenied;
    case ENOSPC:
    case EDQUOT: return WriteError::NoSpace;
    case EISDIR:
    case ENOTDIR: return WriteError::NotAFile;
    case ENOENT:  // only the folder itself can be missing: every name is relative to it
      return WriteError::FolderGone;
    default: return WriteError::Other;
  }
}

std::string temporaryName(std::string_view name) {
  unsigned char bytes[kSuffixLength] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // No random source: the clock and the process still make a name that O_EXCL checks.
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME, &now);
      const auto mix =
          static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(::getpid()) << 20U);
      for (std::size_t i = got; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(mix >> (8U * i));
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  // Appended piece by piece: GCC 12 at -O3 takes `"." + std::string(name)` for an overlapping
  // copy (-Wrestrict), a false alarm that would stop a build with warnings as errors.
  std::string out;
  out.reserve(name.size() + 2 + sizeof bytes);
  out += '.';
  out += name;
  out += '.';
  for (const unsigned char b : bytes) out += kNameLetters[b % kNameLetters.size()];
  return out;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Removes the temporaries that earlier writes left behind when they were killed: our name
// pattern (`ours` says which), regular files, untouched for `minAge` seconds, and held by no
// writer (a writer keeps its temporary locked until the rename).
template <typename Ours>
void removeTemporaries(int dirFd, Ours ours, int minAge) {
  const int scanFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return;
  DIR* dir = ::fdopendir(scanFd);
  if (dir == nullptr) {
    ::close(scanFd);
    return;
  }
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!ours(std::string_view(entry->d_name))) continue;
    struct stat listed {};
    if (::fstatat(dirFd, entry->d_name, &listed, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(listed.st_mode))
      continue;
    if (now - listed.st_mtime < minAge) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    struct stat again {};
    if (::fstat(fd, &held) == 0 && sameFile(held, listed) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(again, held)) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

void removeStaleTemporaries(int dirFd, std::string_view name) {
  removeTemporaries(
      dirFd, [&](std::string_view entry) { return isTemporaryName(entry, name); }, kStaleTemporarySeconds);
}

// The contents into fd, the mode of the replaced file if there is one, flushed to disk.
int fill(int fd, std::string_view contents, const mode_t* keepMode, bool durable) {
  if (!writeAll(fd, contents)) return errno;
  if (keepMode != nullptr && ::fchmod(fd, *keepMode) != 0) return errno;
  if (durable && ::fsync(fd) != 0) return errno;
  return 0;
}

// Gives the finished unnamed file fd a temporary name in the folder; 0, or the errno.
int linkUnnamed(int dirFd, int fd, std::string_view name, std::string& linkedAs) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = temporaryName(name);
    int rc = ::linkat(AT_FDCWD, self.c_str(), dirFd, temp.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno != EEXIST) rc = ::linkat(fd, "", dirFd, temp.c_str(), AT_EMPTY_PATH);
    if (rc == 0) {
      linkedAs = temp;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

WriteError finish(const Folder& folder, int fd, const std::string& temp, std::string_view name,
                  const ReplaceOptions& options) {
  int* keepLocked = options.keepLocked;
  int error = 0;
  if (::renameat(folder.fd(), temp.c_str(), folder.fd(), std::string(name).c_str()) != 0) {
    error = errno;
    ::unlinkat(folder.fd(), temp.c_str(), 0);
  } else {
    // The rename itself reaches the disk with the folder. The record is in place whatever
    // this returns, so a failure here is not reported as a lost record.
    if (options.durable) ::fsync(folder.fd());
  }
  if (error == 0 && keepLocked != nullptr) {
    *keepLocked = fd;
  } else {
    ::close(fd);
  }
  if (error == ENOENT && !folder.removed()) return WriteError::Other;
  return error == 0 ? WriteError::None : fromErrno(error);
}

}  // namespace

bool isTemporaryName(std::string_view entry, std::string_view name) {
  const std::size_t prefix = name.size() + 2;
  if (entry.size() != prefix + kSuffixLength || entry[0] != '.' || entry.substr(1, name.size()) != name ||
      entry[prefix - 1] != '.') {
    return false;
  }
  for (const char c : entry.substr(prefix)) {
    if (kNameLetters.find(c) == std::string_view::npos) return false;
  }
  return true;
}

void removeLeftTemporaries(const Folder& folder, std::string_view suffix) {
  if (!folder.valid()) return;
  // ".<name>.XXXXXX" for a name ending in the suffix.
  const auto ours = [&](std::string_view entry) {
    const std::size_t dot = entry.size() - kSuffixLength - 1;
    return entry.size() > suffix.size() + kSuffixLength + 2 && entry[0] == '.' &&
           isTemporaryName(entry, entry.substr(1, dot - 1)) && entry.substr(1, dot - 1).ends_with(suffix);
  };
  // A few seconds' age: where the file system has no unnamed temporaries, a writer makes its
  // temporary a moment before it locks it.
  removeTemporaries(folder.fd(), ours, kLeftTemporarySeconds);
}

Folder Folder::workingFolder() { return open("."); }

Folder Folder::open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder we may write into but not list: held all the same, without the listing's cleanup.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Folder(-1, errno);
  return Folder(fd, 0);
}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    openError_ = other.openError_;
    other.fd_ = -1;
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

bool Folder::removed() const {
  struct stat st {};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_nlink == 0;
}

bool Folder::holdsFile(std::string_view name) const {
  struct stat st {};
  const std::string entry(name);
  return fd_ >= 0 && ::fstatat(fd_, entry.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

WriteError replaceFileAtomically(const Folder& folder, std::string_view name, std::string_view contents,
                                 ReplaceOptions options) {
  if (options.keepLocked != nullptr) *options.keepLocked = -1;
  if (!folder.valid()) return fromErrno(folder.openError());
  if (folder.removed()) return WriteError::FolderGone;
  const int dirFd = folder.fd();
  const std::string target(name);

  struct stat existing {};
  mode_t mode = 0;
  const mode_t* keepMode = nullptr;
  if (::fstatat(dirFd, target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(existing.st_mode)) return WriteError::NotAFile;
    if (S_ISREG(existing.st_mode)) {
      mode = existing.st_mode & 0777;
      keepMode = &mode;
    }
  }
  removeStaleTemporaries(dirFd, name);

  if (options.unnamedTemporary) {
    const int fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Locked before it has a name, so that no cleanup ever sees it unheld.
      ::flock(fd, LOCK_EX);
      int error = fill(fd, contents, keepMode, options.durable);
      std::string temp;
      if (error == 0) error = linkUnnamed(dirFd, fd, name, temp);
      if (error == 0) return finish(folder, fd, temp, name, options);
      ::close(fd);
      if (folder.removed()) return WriteError::FolderGone;
      // Written but not linkable (no /proc, no privilege): the named way below instead.
      if (error != ENOENT && error != EPERM && error != EXDEV && error != EOPNOTSUPP) return fromErrno(error);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return fromErrno(errno);  // the folder refuses any new file: the named way would fail too
    }
  }

  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = temporaryName(name);
    const int fd = ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fromErrno(errno);
    }
    ::flock(fd, LOCK_EX);  // a cleanup skips it while this write runs
    const int error = fill(fd, contents, keepMode, options.durable);
    if (error != 0) {
      ::unlinkat(dirFd, temp.c_str(), 0);
      ::close(fd);
      return fromErrno(error);
    }
    return finish(folder, fd, temp, name, options);
  }
  return WriteError::Other;
}

WriteError replaceFileAtomically(const std::string& folderPath, std::string_view name,
                                 std::string_view contents, ReplaceOptions options) {
  return replaceFileAtomically(Folder::open(folderPath), name, contents, options);
}

WriteError replaceFileAtPath(const std::string& path, std::string_view contents) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return replaceFileAtomically(".", path, contents);
  return replaceFileAtomically(slash == 0 ? "/" : path.substr(0, slash),
                               std::string_view(path).substr(slash + 1), contents);
}

}  // namespace ayaboshi::storage
