// Files a live program holds: open under an exclusive flock for as long as it keeps them, so
// that others can tell a file whose writer is still at work from one left by a program that
// has ended (the lock goes with the process, however it ends).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ayaboshi::storage {

class HeldFile {
 public:
  HeldFile() = default;
  // Takes over fd, locked by the caller (replaceFileAtomically's keepLocked).
  explicit HeldFile(int fd) : fd_(fd) {}
  HeldFile(HeldFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile();

  // The regular file at path (a link is not followed) when no one holds it and the name
  // still leads to it once locked; an invalid HeldFile otherwise.
  static HeldFile takeUnheld(const std::string& path);

  bool valid() const { return fd_ >= 0; }
  // The whole file, or nothing when it is longer than limit or cannot be read.
  std::optional<std::string> readAll(std::size_t limit) const;
  // Removes path if it still names this file (and not one put in its place since).
  bool removeIfStillAt(const std::string& path) const;

 private:
  int fd_ = -1;
};

// The names in folder that end with suffix and do not start with a dot, sorted.
std::vector<std::string> namesEndingWith(const std::string& folder, std::string_view suffix);

// What stands at path, its last link not followed.
bool isRegularFile(const std::string& path);
bool exists(const std::string& path);
// This process may write the file at path.
bool mayWrite(const std::string& path);

}  // namespace ayaboshi::storage
