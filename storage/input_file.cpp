#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ayaboshi::storage {

namespace {

InputFile unreadable(std::string reason) {
  InputFile result;
  result.reason = std::move(reason);
  return result;
}

}  // namespace

InputFile readInputFile(const std::string& path, std::size_t limit) {
  // Non-blocking only for the open: a FIFO with no writer would otherwise wait here for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return unreadable(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return unreadable(std::strerror(error));
  }
  const bool pipe = S_ISFIFO(st.st_mode);
  if (!S_ISREG(st.st_mode) && !pipe) {
    ::close(fd);
    return unreadable(S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
  }
  // Blocking reads from here: a pipe whose writers are all gone reads as its end at once.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  InputFile result;
  const std::size_t want = limit + 1;  // one byte more tells an oversize input
  char buffer[65536];
  while (result.contents.size() < want) {
    const std::size_t room = want - result.contents.size();
    const ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return unreadable(std::strerror(error));
    }
    if (n == 0) break;
    result.contents.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (result.contents.size() > limit) {
    result.contents.clear();
    result.status = InputFile::Status::TooLarge;
    return result;
  }
  if (pipe && result.contents.empty()) return unreadable("nothing came through the pipe (no writer)");
  result.status = InputFile::Status::Read;
  return result;
}

}  // namespace ayaboshi::storage
